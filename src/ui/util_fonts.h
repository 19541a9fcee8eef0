// `Util`: fonts and captions.
#pragma once

#include <memory>
#include <string_view>

namespace torvane {

class Font;
class Text;
class TextMesh;
class Transform;

namespace Util {

// Gives the label the game's Chinese font, if the content has it and the label's own is a legacy font. Null is ignored.
void ApplyRuntimeChineseFont(Text* label);
void ApplyRuntimeChineseFont(TextMesh* label);
// No font, the built-in one, or one of the fonts that older screens were made with.
bool IsLegacyRuntimeUIFont(const Font* font);
// Null until it can be loaded; from then on it is kept.
std::shared_ptr<Font> GetRuntimeChineseFont();

// Hides the captions that a button was made with and gives it a label of its own, or one to each of its "normal" and
// "select" states. A later call reuses the labels. Null is ignored.
void SetRuntimeButtonLabel(Transform* buttonRoot, std::string_view caption, bool visible);

// The width of `message` on one line, in the label's font, size and style.
int GetTextWidth(const Text& text, std::string_view message);

}  // namespace Util
}  // namespace torvane

#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/canvas/text.h"

namespace torvane {

// An emoji's square in the atlas, in texture coordinates from the lower left.
struct EmojiInfo {
    float x = 0;
    float y = 0;
    float size = 0;
};
using EmojiTable = std::map<std::string, EmojiInfo, std::less<>>;

// After a header line, one emoji a line, in columns between tabs: anything, the token, anything, x, y, size.
// FormatException for a line that is not so, and for a token that comes twice.
EmojiTable ParseEmojiTable(std::string_view text);

// A label that draws each token of the packaged table "emoji", such as "[smile]", as a square as high as the bracket,
// and closes the line up behind it. Other bracketed words stay text, as do all of them when rich text is off or when a
// pixel-perfect canvas has to shift the label.
class EmojiText final : public Text {
private:
    void OnPopulateMesh(UIMesh& mesh) override;
    std::shared_ptr<Material> DefaultMaterial() const override;
};

}  // namespace torvane

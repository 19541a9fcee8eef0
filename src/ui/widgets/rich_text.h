#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/action.h"
#include "binding/lua_value.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"

namespace torvane {

// A label that lays a child image over the glyph of each quad tag, with the sprite of that name from a bundle:
//
//     <quad name=rose size=40 width=1 />          40 by 40
//     <quad name=rose|40|20 size=40 width=1 />    40 by 20
//
// A sprite that is missing leaves a gap and a line in the log. The names "p98" and "p99" are no pictures: they mark the
// start of an input box's text and its caret. Scripts are told of places, in the label's own space, whenever the mesh
// is built.
class RichText final : public Text {
public:
    // Further pictures in one text leave gaps, as each takes an object.
    static constexpr size_t MaxPictures = 128;
    // Added to the pictures in other players' bubbles at the table.
    static constexpr Vector2 OtherTablePopupImageOffset{10, -10};

    // The bundle that the sprites come from.
    std::string path = "ui/texture/app";
    LuaFunctionHandle OnChangeInputHight;  // (y) of "p98"
    LuaFunctionHandle ShowTextHightFun98;  // (x, y) of "p98", or of the start of a chat text without markers
    LuaFunctionHandle ShowTextHightFun99;  // (x, y) of "p99", or of the end of such a text
    // "chat" makes it a bubble, which reports its ends and scales its pictures to their glyphs.
    std::string fromFlag;

    // For the scripts' own use: the label neither reads nor raises these.
    Action<const std::string&> m_OnHrefClick;
    bool IsShowImage = true;
    LuaValue funLoadSprite;

    struct Endpoints {
        Vector2 start;  // the first glyph's lower left corner
        Vector2 end;    // the last glyph's lower right corner
    };
    static std::optional<Endpoints> TryGetTextEndpoints(std::span<const UIVertex> vertices);
    static bool IsLayoutMarker(std::string_view name) { return name == "p98" || name == "p99"; }

    void InputDataInit(LuaFunctionHandle onInputHeight, LuaFunctionHandle onCaret);
    void ShowDataInit(LuaFunctionHandle onStart, LuaFunctionHandle onEnd);
    void FromDataInit(std::string flag) { fromFlag = std::move(flag); }

    // Also matches the child images to the tags.
    void SetVerticesDirty() override;
    void Describe(Fields& fields) override;

private:
    struct ImageMatch {
        size_t offset;  // of the tag in the text
        std::string name;
        Vector2 size;
    };

    void OnPopulateMesh(UIMesh& mesh) override;
    void FindTags();
    Image& ImageAt(size_t index);
    void LoadPicture(Image& image, const std::string& name, std::vector<std::string>& missing) const;

    std::vector<ImageMatch> m_ImageMatches;
    // One for each match, and those left over from longer texts.
    std::vector<Ref<Image>> m_ImagesPool;
};

}  // namespace torvane

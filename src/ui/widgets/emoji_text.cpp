/*
 * Turns an emoji table into a lookup and swaps the bracketed tokens of a rich-text label for
 * squares cut from an atlas. `OnPopulateMesh` lets the base class draw the text, then builds the
 * vertices anew from the finished layout: at each glyph it looks up the bracketed word that starts
 * there, adds the glyph or the emoji, and pulls the rest of the line left. Table, texture and
 * material share one `EmojiAssets` slot.
 */
#include "ui/widgets/emoji_text.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "engine/packaged/packaged.h"
#include "engine/render/material.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

struct EmojiAssets {
    EmojiAssets() { material->SetTexture("_EmojiTex", Texture2D::Decode(AsBytes(Packaged::Text("emoji_atlas.png")))); }

    EmojiTable EmojiIndex = ParseEmojiTable(Packaged::Text("emoji.txt"));
    std::shared_ptr<Material> material = Material::Create("UI/Emoji");
};

// The "[", letters and "]" that `text` starts with; empty when it does not.
std::string_view BracketedWordAt(std::string_view text) {
    // For "[smile] hi" the result is "[smile]"; "[]", "[a1]" and an unclosed "[smile" all give an
    // empty view.
    if (!text.starts_with('[')) return {};
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto end = std::find_if_not(text.begin() + 1, text.end(), isLetter);
    if (end == text.begin() + 1 || end == text.end() || *end != ']') return {};
    return {text.begin(), end + 1};
}

// The emoji in the place of its token's opening bracket. The inset keeps its neighbours in the atlas out.
UIQuad EmojiQuad(std::span<const UIVertex, 4> bracket, const EmojiInfo& info) {
    const Rect box = BoundsOf(bracket);
    // With a size of 0.125 the inset is about 0.002, which leaves a square of about 0.121 a side.
    const float inset = info.size / 64;
    const Rect square{info.x + inset, info.y + inset, info.size - 2 * inset, info.size - 2 * inset};
    UIQuad quad = MakeQuad({box.x, box.y, box.height, box.height}, square, bracket[0].color);
    for (UIVertex& vertex : quad) std::swap(vertex.uv0, vertex.uv1);
    return quad;
}

}  // namespace

EmojiTable ParseEmojiTable(std::string_view text) {
    EmojiTable table;
    const auto lines = Split(text, "\n");
    // Index 0 is the header. Blank lines are passed over but still counted, so that a message
    // gives the line's true number.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (IsBlank(lines[i])) continue;
        const auto fail = [&](const char* why) {
            return FormatException("Line " + std::to_string(i + 1) + " of the emoji table " + why);
        };
        const auto columns = Split(lines[i], "\t");
        const auto number = [&](size_t column) {
            const auto value = column < columns.size() ? ParseNumber(columns[column]) : std::nullopt;
            if (!value) throw fail("lacks a number");
            return static_cast<float>(*value);
        };
        // Braces evaluate from left to right, and `number(5)` throws unless there are six columns,
        // so `columns[1]` exists below.
        const EmojiInfo info{number(3), number(4), number(5)};
        if (!table.emplace(columns[1], info).second) throw fail("repeats a token");
    }
    return table;
}

std::shared_ptr<Material> EmojiText::DefaultMaterial() const { return Slot<EmojiAssets>().material; }

void EmojiText::OnPopulateMesh(UIMesh& mesh) {
    Text::OnPopulateMesh(mesh);
    if (!SupportRichText() || RoundingOffset() != Vector2(0)) return;

    const EmojiTable& table = Slot<EmojiAssets>().EmojiIndex;
    const auto glyphs = Layout().Glyphs();
    const auto vertices = Layout().Vertices();
    mesh.vertices.clear();
    int line = 0;
    float closeUp = 0;  // how far the rest of this line moves left
    for (size_t i = 0; i < glyphs.size();) {
        if (glyphs[i].line != line) closeUp = 0;
        line = glyphs[i].line;
        const auto word = BracketedWordAt(std::string_view(GetText()).substr(glyphs[i].offset));
        const auto emoji = table.find(word);
        const auto own = QuadAt(vertices, i);
        UIQuad quad = emoji == table.end() ? UIQuad{own[0], own[1], own[2], own[3]} : EmojiQuad(own, emoji->second);
        // Taken before the shift, because the layout positions it is compared with below are
        // unshifted too.
        const float right = quad[1].position.x;
        for (UIVertex& vertex : quad) vertex.position.x -= closeUp;
        mesh.Add(quad);
        if (emoji == table.end()) {
            ++i;
            continue;
        }

        // Counts one glyph for each character of the token; the limit covers a layout that ends
        // inside it.
        i = std::min(i + word.size(), glyphs.size());
        const auto& last = glyphs[i - 1];
        if (last.line == line) {
            // If the emoji ends at 30 and the closing bracket at 70, the shift grows by 40: a
            // glyph laid out at 72 lands at 32.
            closeUp += BoundsOf(QuadAt(vertices, i - 1)).Max().x - right;
        } else {
            // The token was broken over lines: its wrapped part takes no room on the last of them.
            line = last.line;
            // As `line` is already the new one, the next glyph does not reset this shift.
            closeUp = last.right - Layout().Lines()[static_cast<size_t>(line)].left;
        }
    }
}

}  // namespace torvane

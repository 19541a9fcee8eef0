#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/graphic.h"
#include "engine/canvas/text_generator.h"

namespace torvane {

class Sprite;

// A label. See text_markup.h for its tags and text_settings.h for its settings.
class Text : public Graphic {
public:
    const std::string& GetText() const { return text; }
    void SetText(std::string value) { Change(text, std::move(value)); }
    // A new label has the built-in font. Without one it draws nothing.
    const std::shared_ptr<Font>& GetFont() const { return font; }
    void SetFont(std::shared_ptr<Font> value);

    const TextSettings& Settings() const { return settings; }
    int FontSize() const { return settings.fontSize; }
    void SetFontSize(int value) { Change(settings.fontSize, value); }
    FontStyle Style() const { return settings.style; }
    void SetStyle(FontStyle value) { Change(settings.style, value); }
    TextAnchor Alignment() const { return settings.alignment; }
    void SetAlignment(TextAnchor value) { Change(settings.alignment, value); }
    float LineSpacing() const { return settings.lineSpacing; }
    void SetLineSpacing(float value) { Change(settings.lineSpacing, value); }
    HorizontalWrap HorizontalOverflow() const { return settings.horizontalWrap; }
    void SetHorizontalOverflow(HorizontalWrap value) { Change(settings.horizontalWrap, value); }
    VerticalWrap VerticalOverflow() const { return settings.verticalWrap; }
    void SetVerticalOverflow(VerticalWrap value) { Change(settings.verticalWrap, value); }
    bool SupportRichText() const { return settings.richText; }
    void SetSupportRichText(bool value) { Change(settings.richText, value); }
    bool BestFit() const { return settings.bestFit; }
    void SetBestFit(bool value) { Change(settings.bestFit, value); }
    int BestFitMinSize() const { return settings.minSize; }
    void SetBestFitMinSize(int value) { Change(settings.minSize, value); }
    int BestFitMaxSize() const { return settings.maxSize; }
    void SetBestFitMaxSize(int value) { Change(settings.maxSize, value); }

    // Glyphs are made at this many pixels to a unit, so that they are sharp on every screen.
    float PixelsPerUnit() const;
    // The width of the text when no line is wrapped, and its height when wrapped in the rectangle.
    float PreferredWidth() const;
    float PreferredHeight() const;

    // What the label asks of a generator. InvalidOperationException without a font.
    TextGenerator::Request GenerationRequest() const;
    // The layout behind the mesh as last built.
    const TextGenerator& Layout() const { return generator; }

    std::shared_ptr<Texture> MainTexture() const override;
    void Describe(Fields& fields) override;

protected:
    // The mesh gets the layout's vertices, shifted by the rounding offset.
    void OnPopulateMesh(UIMesh& mesh) override;
    virtual bool ReadsSpriteTags() const { return false; }
    // From the point that the text is aligned to, to the nearest whole pixel. Zero unless the canvas is pixel perfect.
    Vector2 RoundingOffset() const;

private:
    friend class CanvasSystem;

    void OnAttach() override;
    void OnTransformMoved() override;

    std::string text;
    std::shared_ptr<Font> font;
    TextSettings settings;
    TextGenerator generator;
    uint32_t atlasVersion = 0;  // that the mesh was built for
    bool snapsToPixels = false;
};

// A label in which "<sprite=3>" shows the fourth of its sprites, as high as the line's letters. A sprite that it does
// not have leaves a gap.
class SpriteText final : public Text {
public:
    const std::vector<std::shared_ptr<Sprite>>& Sprites() const { return sprites; }
    void SetSprites(std::vector<std::shared_ptr<Sprite>> value) { Change(sprites, std::move(value)); }

    void Describe(Fields& fields) override;

private:
    void OnPopulateMesh(UIMesh& mesh) override;
    bool ReadsSpriteTags() const override { return true; }

    std::vector<std::shared_ptr<Sprite>> sprites;
};

// Draws the graphic on its object four more times behind itself, shifted towards each corner.
class Outline final : public MeshEffect {
public:
    Color EffectColor() const { return color; }
    void SetEffectColor(Color value);
    Vector2 EffectDistance() const { return distance; }
    void SetEffectDistance(Vector2 value);
    // Whether the outline fades with the graphic's colour.
    bool UseGraphicAlpha() const { return useGraphicAlpha; }
    void SetUseGraphicAlpha(bool value);

    void ModifyMesh(UIMesh& mesh) override;
    void Describe(Fields& fields) override;

private:
    Color color{0, 0, 0, 0.5f};
    Vector2 distance{1, -1};
    bool useGraphicAlpha = true;
};

}  // namespace torvane

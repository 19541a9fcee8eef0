/*
 * Registers the canvas side of the script surface: canvases with their scaler, group and mask,
 * then the graphics drawn on them, then text. BindPloxaCanvas runs three local helpers, and each
 * adds its enums and classes to the same Ploxa space. Graphic is the shared base: Image, RawImage
 * and Text derive from it, and SpriteText derives from Text. The code holds no state and only
 * hands names and member pointers to the class builders.
 */
#include "engine/canvas/canvas.h"

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"

namespace torvane {
namespace {

using Space = const ScriptSurface::Space&;

// Space is an alias that already includes the const reference, so passing it by value here copies
// nothing.
void BindCanvases(Space ploxa) {
    // Enum name tables are written by hand and the compiler does not compare them with the C++
    // enum. A new RenderMode value stays out of reach for scripts until it gets an entry here.
    ploxa.Enum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                          {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}});
    // ForceUpdateCanvases is static, so scripts call it on the class and not on one canvas.
    // ScaleFactor is bound with a getter alone, so scripts can read the scale but not assign it.
    ploxa.Class<Canvas, Component>("Canvas")
        .Static("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases)
        .Property("RenderMode", &Canvas::GetRenderMode, &Canvas::SetRenderMode)
        .Property("WorldCamera", &Canvas::WorldCamera, &Canvas::SetWorldCamera)
        .Property("PlaneDistance", &Canvas::PlaneDistance, &Canvas::SetPlaneDistance)
        .Property("SortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
        .Property("PixelPerfect", &Canvas::PixelPerfect, &Canvas::SetPixelPerfect)
        .Property("ScaleFactor", &Canvas::ScaleFactor);

    ploxa.Enum<ScreenMatchMode>("ScreenMatchMode", {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                                    {"Expand", ScreenMatchMode::Expand},
                                                    {"Shrink", ScreenMatchMode::Shrink}});
    ploxa.Class<CanvasScaler, Component>("CanvasScaler")
        .Property("ReferenceResolution", &CanvasScaler::ReferenceResolution, &CanvasScaler::SetReferenceResolution)
        .Property("MatchMode", &CanvasScaler::MatchMode, &CanvasScaler::SetMatchMode)
        .Property("Match", &CanvasScaler::Match, &CanvasScaler::SetMatch);

    ploxa.Class<CanvasGroup, Component>("CanvasGroup")
        .Property("Alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
        .Property("Interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
        .Property("BlocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts);
    // RectMask derives from Component and not from Graphic, so it has no Color or RaycastTarget of
    // its own.
    ploxa.Class<RectMask, Component>("RectMask")
        .Property("ShowMaskGraphic", &RectMask::ShowMaskGraphic, &RectMask::SetShowMaskGraphic);
}

// Registers Graphic ahead of Image and RawImage, which name it as their base; BindTexts relies on
// it too.
void BindImages(Space ploxa) {
    // Members shared by everything drawn on a canvas belong here, so that derived classes need not
    // repeat them. Canvas has no setter: a script can ask which canvas a graphic is on but cannot
    // assign one through this property.
    ploxa.Class<Graphic, Component>("Graphic")
        .Property("Color", &Graphic::GetColor, &Graphic::SetColor)
        .Property("Material", &Graphic::GetMaterial, &Graphic::SetMaterial)
        .Property("RaycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
        .Property("Canvas", &Graphic::GetCanvas)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty);

    ploxa.Enum<ImageType>("ImageType", {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}});
    ploxa.Class<Image, Graphic>("Image")
        .Property("Sprite", &Image::GetSprite, &Image::SetSprite)
        .Property("Type", &Image::Type, &Image::SetType)
        .Method("SetNativeSize", &Image::SetNativeSize);
    // RawImage takes a Texture where Image takes a Sprite. SetNativeSize is bound on both classes
    // separately, because each has its own member function and Graphic offers none here.
    ploxa.Class<RawImage, Graphic>("RawImage")
        .Property("Texture", &RawImage::GetTexture, &RawImage::SetTexture)
        .Property("UvRect", &RawImage::UvRect, &RawImage::SetUvRect)
        .Method("SetNativeSize", &RawImage::SetNativeSize);
}

// Needs Graphic to be registered by BindImages first, since Text names it as its base.
void BindTexts(Space ploxa) {
    ploxa.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                          {"UpperCenter", TextAnchor::UpperCenter},
                                          {"UpperRight", TextAnchor::UpperRight},
                                          {"MiddleLeft", TextAnchor::MiddleLeft},
                                          {"MiddleCenter", TextAnchor::MiddleCenter},
                                          {"MiddleRight", TextAnchor::MiddleRight},
                                          {"LowerLeft", TextAnchor::LowerLeft},
                                          {"LowerCenter", TextAnchor::LowerCenter},
                                          {"LowerRight", TextAnchor::LowerRight}});
    // Both wrap enums have an Overflow entry. They are separate types, one for the
    // HorizontalOverflow property of Text and one for VerticalOverflow, so the equal names do not
    // clash.
    ploxa.Enum<HorizontalWrap>("HorizontalWrap",
                               {{"Wrap", HorizontalWrap::Wrap}, {"Overflow", HorizontalWrap::Overflow}});
    ploxa.Enum<VerticalWrap>("VerticalWrap",
                             {{"Truncate", VerticalWrap::Truncate}, {"Overflow", VerticalWrap::Overflow}});
    // The class and its main property are both called Text; one name lives in the Ploxa space and
    // the other on the object. PreferredWidth and PreferredHeight have getters only, as they
    // report measurements and are not settings.
    ploxa.Class<Text, Graphic>("Text")
        .Property("Text", &Text::GetText, &Text::SetText)
        .Property("Font", &Text::GetFont, &Text::SetFont)
        .Property("FontSize", &Text::FontSize, &Text::SetFontSize)
        .Property("FontStyle", &Text::Style, &Text::SetStyle)
        .Property("Alignment", &Text::Alignment, &Text::SetAlignment)
        .Property("LineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
        .Property("HorizontalOverflow", &Text::HorizontalOverflow, &Text::SetHorizontalOverflow)
        .Property("VerticalOverflow", &Text::VerticalOverflow, &Text::SetVerticalOverflow)
        .Property("SupportRichText", &Text::SupportRichText, &Text::SetSupportRichText)
        .Property("BestFit", &Text::BestFit, &Text::SetBestFit)
        .Property("BestFitMinSize", &Text::BestFitMinSize, &Text::SetBestFitMinSize)
        .Property("BestFitMaxSize", &Text::BestFitMaxSize, &Text::SetBestFitMaxSize)
        .Property("PreferredWidth", &Text::PreferredWidth)
        .Property("PreferredHeight", &Text::PreferredHeight);
    // Sprites is the single addition; the other text properties come from the Text base.
    ploxa.Class<SpriteText, Text>("SpriteText").Property("Sprites", &SpriteText::Sprites, &SpriteText::SetSprites);
    // Outline is a Component beside a graphic and not a Graphic itself, so its colour is the
    // separate EffectColor property.
    ploxa.Class<Outline, Component>("Outline")
        .Property("EffectColor", &Outline::EffectColor, &Outline::SetEffectColor)
        .Property("EffectDistance", &Outline::EffectDistance, &Outline::SetEffectDistance)
        .Property("UseGraphicAlpha", &Outline::UseGraphicAlpha, &Outline::SetUseGraphicAlpha);
}

}  // namespace

// BindImages has to stay ahead of BindTexts, because it registers the Graphic base that Text
// derives from.
void BindPloxaCanvas(ScriptSurface& surface) {
    BindCanvases(surface.Ploxa());
    BindImages(surface.Ploxa());
    BindTexts(surface.Ploxa());
}

}  // namespace torvane

/*
 * Registers the drawing side of the script surface: textures and sprites, materials and fonts,
 * meshes and renderers, and cameras. BindPloxaRender fetches the Ploxa space once and passes it to
 * four local helpers. Types build on one another: a Sprite is made from a Texture2D, a Material
 * from a Shader, and renderers carry a material. Data members are bound as fields, and values that
 * need a function call are bound as properties or methods.
 */
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace torvane {
namespace {

// Registers the texture enums, then Texture ahead of Texture2D and RenderTexture, which derive
// from it.
void BindTextures(const ScriptSurface::Space& ploxa) {
    ploxa.Enum<FilterMode>("FilterMode", {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}});
    ploxa.Enum<TextureWrapMode>("TextureWrapMode",
                                {{"Repeat", TextureWrapMode::Repeat}, {"Clamp", TextureWrapMode::Clamp}});
    ploxa.Enum<TextureFormat>("TextureFormat", {{"RGBA32", TextureFormat::RGBA32}, {"RGB24", TextureFormat::RGB24}});

    // Width and Height have getters only, so a script fixes the size when it constructs a texture.
    // The base has no constructor here; scripts create one of the derived types.
    ploxa.Class<Texture, Object>("Texture")
        .Property("Width", &Texture::Width)
        .Property("Height", &Texture::Height)
        .Field("FilterMode", &Texture::filterMode)
        .Field("WrapMode", &Texture::wrapMode);
    // The two constructors differ in whether the format is given. EncodeToJPG is bound twice for a
    // similar reason: a member function pointer does not carry default arguments, so the lambda
    // makes the call without a quality and lets C++ fill it in, while the second form takes the
    // quality from the script.
    ploxa.Class<Texture2D, Texture>("Texture2D")
        .Constructor<int, int>({"width", "height"})
        .Constructor<int, int, TextureFormat>({"width", "height", "format"})
        .Method("GetPixel", &Texture2D::GetPixel, {"x", "y"})
        .Method("SetPixel", &Texture2D::SetPixel, {"x", "y", "color"})
        .Method("LoadImage", &Texture2D::LoadImage, {"data"})
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        .Method("EncodeToJPG", [](Texture2D& self) { return self.EncodeToJPG(); })
        .Method("EncodeToJPG", &Texture2D::EncodeToJPG, {"quality"})
        .Method("ReadPixels", &Texture2D::ReadPixels, {"area"});
    ploxa.Class<RenderTexture, Texture>("RenderTexture")
        .Constructor<int, int, int>({"width", "height", "depth"})
        .Property("Depth", &RenderTexture::Depth);
    // Each property has a getter only, so another rect, pivot or border means another Sprite.
    ploxa.Class<Sprite, Object>("Sprite")
        .Constructor<std::shared_ptr<Texture2D>>({"texture"})
        .Constructor(
            [](std::shared_ptr<Texture2D> texture, Rect rect, std::optional<Vector2> pivot,
               std::optional<Vector4> border) {
                // The pivot defaults to (0.5, 0.5), the one value 0.5 filling both components, and
                // a missing border becomes a default Vector4. They are filled in here because the
                // bound parameters are optionals, while Sprite receives plain values.
                return std::make_shared<Sprite>(texture, rect, pivot.value_or(Vector2(0.5f)),
                                                border.value_or(Vector4()));
            },
            {"texture", "rect", "pivot", "border"})
        .Property("Texture", &Sprite::GetTexture)
        .Property("Rect", &Sprite::GetRect)
        .Property("Pivot", &Sprite::Pivot)
        .Property("Border", &Sprite::Border);
}

// Registers shaders before the materials made from them, then fonts, which expose a material.
void BindMaterials(const ScriptSurface::Space& ploxa) {
    ploxa.Class<Shader, Object>("Shader").Static("Find", &Shader::Find, {"name"});
    // The shader is chosen in the constructor and has no setter. Other values are read and written
    // by name, with one pair of methods per value type, so the script picks the pair that fits the
    // property.
    ploxa.Class<Material, Object>("Material")
        .Constructor<std::shared_ptr<Shader>>({"shader"})
        .Property("Shader", &Material::GetShader)
        .Property("MainTexture", &Material::MainTexture, &Material::SetMainTexture)
        .Method("GetFloat", &Material::GetFloat, {"name"})
        .Method("SetFloat", &Material::SetFloat, {"name", "value"})
        .Method("GetColor", &Material::GetColor, {"name"})
        .Method("SetColor", &Material::SetColor, {"name", "value"})
        .Method("GetTexture", &Material::GetTexture, {"name"})
        .Method("SetTexture", &Material::SetTexture, {"name", "value"})
        .Method("GetTextureOffset", &Material::GetTextureOffset, {"name"})
        .Method("SetTextureOffset", &Material::SetTextureOffset, {"name", "value"});

    ploxa.Enum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                        {"Bold", FontStyle::Bold},
                                        {"Italic", FontStyle::Italic},
                                        {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // Has no constructor here; scripts obtain the built-in font from the class through Builtin.
    ploxa.Class<Font, Object>("Font")
        .StaticProperty("Builtin", &Font::Builtin)
        .Property("Material", &Font::GetMaterial);
}

// Registers Renderer ahead of MeshRenderer; ParticleSystemRenderer in motion.cpp needs it as well.
void BindRenderers(const ScriptSurface::Space& ploxa) {
    // There is no constructor, so scripts start from Quad or Cube. VertexCount reads the size of
    // the vertex container on each access and does not expose the vertices themselves.
    ploxa.Class<Mesh, Object>("Mesh")
        .Static("Quad", &Mesh::Quad)
        .Static("Cube", &Mesh::Cube)
        .Property("VertexCount", [](Mesh& self) { return self.Vertices().size(); });
    ploxa.Class<MeshFilter, Component>("MeshFilter").Field("Mesh", &MeshFilter::mesh);
    // SharedMaterial reads and writes the member directly, while Material goes through GetMaterial
    // and SetMaterial. The two are not interchangeable for a caller, since only the second runs
    // code of the class.
    ploxa.Class<Renderer, Component>("Renderer")
        .Field("SortingOrder", &Renderer::sortingOrder)
        .Field("SharedMaterial", &Renderer::sharedMaterial)
        .Property("Material", &Renderer::GetMaterial, &Renderer::SetMaterial);
    ploxa.Class<MeshRenderer, Renderer>("MeshRenderer");
    // TextMesh derives from Component and not from Renderer, so it has no SortingOrder or Material
    // here.
    ploxa.Class<TextMesh, Component>("TextMesh")
        .Field("Text", &TextMesh::text)
        .Field("Font", &TextMesh::font)
        .Field("FontSize", &TextMesh::fontSize)
        .Field("CharacterSize", &TextMesh::characterSize)
        .Field("Color", &TextMesh::color);
}

void BindCameras(const ScriptSurface::Space& ploxa) {
    ploxa.Enum<CameraClearFlags>("CameraClearFlags", {{"SolidColor", CameraClearFlags::SolidColor},
                                                      {"Depth", CameraClearFlags::Depth},
                                                      {"Nothing", CameraClearFlags::Nothing}});
    // Most settings are plain fields, but Aspect uses a getter and a setter, and ResetAspect is
    // its companion. PixelRect has no setter; scripts change the camera's area through Rect.
    ploxa.Class<Camera, Component>("Camera")
        .StaticProperty("Main", &Camera::Main)
        .Field("ClearFlags", &Camera::clearFlags)
        .Field("BackgroundColor", &Camera::backgroundColor)
        .Field("CullingMask", &Camera::cullingMask)
        .Field("Depth", &Camera::depth)
        .Field("Rect", &Camera::rect)
        .Field("TargetTexture", &Camera::targetTexture)
        .Field("Orthographic", &Camera::orthographic)
        .Field("OrthographicSize", &Camera::orthographicSize)
        .Field("FieldOfView", &Camera::fieldOfView)
        .Field("NearClipPlane", &Camera::nearClipPlane)
        .Field("FarClipPlane", &Camera::farClipPlane)
        .Property("Aspect", &Camera::Aspect, &Camera::SetAspect)
        .Property("PixelRect", &Camera::PixelRect)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint, {"point"})
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint, {"point"})
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay, {"point"});
    // Statics registers a name that holds functions only, with no object behind it, as Resources
    // does in bundles.cpp.
    ploxa.Statics("ScreenCapture").Static("CaptureScreenshot", &ScreenCapture::CaptureScreenshot, {"path"});
}

}  // namespace

void BindPloxaRender(ScriptSurface& surface) {
    const auto ploxa = surface.Ploxa();
    BindTextures(ploxa);
    BindMaterials(ploxa);
    BindRenderers(ploxa);
    BindCameras(ploxa);
}

}  // namespace torvane

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace torvane {
namespace {

void BindTextures(const ScriptSurface::Space& ploxa) {
    ploxa.Enum<FilterMode>("FilterMode", {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}});
    ploxa.Enum<TextureWrapMode>("TextureWrapMode",
                                {{"Repeat", TextureWrapMode::Repeat}, {"Clamp", TextureWrapMode::Clamp}});
    ploxa.Enum<TextureFormat>("TextureFormat", {{"RGBA32", TextureFormat::RGBA32}, {"RGB24", TextureFormat::RGB24}});

    ploxa.Class<Texture, Object>("Texture")
        .Property("Width", &Texture::Width)
        .Property("Height", &Texture::Height)
        .Field("FilterMode", &Texture::filterMode)
        .Field("WrapMode", &Texture::wrapMode);
    ploxa.Class<Texture2D, Texture>("Texture2D")
        .Constructor<int, int>()
        .Constructor<int, int, TextureFormat>()
        .Method("GetPixel", &Texture2D::GetPixel)
        .Method("SetPixel", &Texture2D::SetPixel)
        .Method("LoadImage", &Texture2D::LoadImage)
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        .Method("EncodeToJPG", [](Texture2D& self) { return self.EncodeToJPG(); })
        .Method("EncodeToJPG", &Texture2D::EncodeToJPG)
        .Method("ReadPixels", &Texture2D::ReadPixels);
    ploxa.Class<RenderTexture, Texture>("RenderTexture")
        .Constructor<int, int, int>()
        .Property("Depth", &RenderTexture::Depth);
    ploxa.Class<Sprite, Object>("Sprite")
        .Constructor<std::shared_ptr<Texture2D>>()
        .Constructor([](std::shared_ptr<Texture2D> texture, Rect rect, std::optional<Vector2> pivot,
                        std::optional<Vector4> border) {
            return std::make_shared<Sprite>(texture, rect, pivot.value_or(Vector2(0.5f)), border.value_or(Vector4()));
        })
        .Property("Texture", &Sprite::GetTexture)
        .Property("Rect", &Sprite::GetRect)
        .Property("Pivot", &Sprite::Pivot)
        .Property("Border", &Sprite::Border);
}

void BindMaterials(const ScriptSurface::Space& ploxa) {
    ploxa.Class<Shader, Object>("Shader").Static("Find", &Shader::Find);
    ploxa.Class<Material, Object>("Material")
        .Constructor<std::shared_ptr<Shader>>()
        .Property("Shader", &Material::GetShader)
        .Property("MainTexture", &Material::MainTexture, &Material::SetMainTexture)
        .Method("GetFloat", &Material::GetFloat)
        .Method("SetFloat", &Material::SetFloat)
        .Method("GetColor", &Material::GetColor)
        .Method("SetColor", &Material::SetColor)
        .Method("GetTexture", &Material::GetTexture)
        .Method("SetTexture", &Material::SetTexture)
        .Method("GetTextureOffset", &Material::GetTextureOffset)
        .Method("SetTextureOffset", &Material::SetTextureOffset);

    ploxa.Enum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                        {"Bold", FontStyle::Bold},
                                        {"Italic", FontStyle::Italic},
                                        {"BoldAndItalic", FontStyle::BoldAndItalic}});
    ploxa.Class<Font, Object>("Font")
        .StaticProperty("Builtin", &Font::Builtin)
        .Property("Material", &Font::GetMaterial);
}

void BindRenderers(const ScriptSurface::Space& ploxa) {
    ploxa.Class<Mesh, Object>("Mesh")
        .Static("Quad", &Mesh::Quad)
        .Static("Cube", &Mesh::Cube)
        .Property("VertexCount", [](Mesh& self) { return self.Vertices().size(); });
    ploxa.Class<MeshFilter, Component>("MeshFilter").Field("Mesh", &MeshFilter::mesh);
    ploxa.Class<Renderer, Component>("Renderer")
        .Field("SortingOrder", &Renderer::sortingOrder)
        .Field("SharedMaterial", &Renderer::sharedMaterial)
        .Property("Material", &Renderer::GetMaterial, &Renderer::SetMaterial);
    ploxa.Class<MeshRenderer, Renderer>("MeshRenderer");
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
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay);
    ploxa.Statics("ScreenCapture").Static("CaptureScreenshot", &ScreenCapture::CaptureScreenshot);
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

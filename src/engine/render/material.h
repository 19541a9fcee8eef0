#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace torvane {

// A program from resources/shaders. docs/drawing.md lists the shaders and their properties.
class Shader final : public Asset {
public:
    // Null when there is none of that name.
    static std::shared_ptr<Shader> Find(std::string_view name);

    Shader(std::string_view name, std::string_view source, bool opaque, bool tinted);

    std::string_view Source() const { return source; }
    // An opaque shader hides what is drawn behind it later. None culls faces.
    bool IsOpaque() const { return opaque; }
    // A tinted shader's colour, alpha and all, is its main texture's times the tint.
    bool IsTinted() const { return tinted; }

private:
    std::string_view source;
    bool opaque;
    bool tinted;
};

// A shader with values for its properties. Any name may be set and read back; the shader takes those it knows. A
// number that was never set is 0, a colour white, and a texture null, which draws as white.
class Material final : public Asset {
public:
    static constexpr std::string_view MainTex = "_MainTex";

    // ArgumentNullException without a shader.
    explicit Material(std::shared_ptr<Shader> shader);
    // ArgumentException when there is no shader of that name.
    static std::shared_ptr<Material> Create(std::string_view shaderName);
    // "UI/Default" with nothing set, shared by all: the texture times the vertex colour, blended.
    static const std::shared_ptr<Material>& Default();

    const std::shared_ptr<Shader>& GetShader() const { return shader; }
    std::shared_ptr<Material> Clone() const;

    float GetFloat(std::string_view name) const { return GetVector(name, {}).x; }
    void SetFloat(std::string_view name, float value) { SetVector(name, {value, 0, 0, 0}); }
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value) { SetVector(name, {value.r, value.g, value.b, value.a}); }
    Vector4 GetVector(std::string_view name, Vector4 unset) const;
    void SetVector(std::string_view name, Vector4 value);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value);
    // What is added to the texture coordinates: the property `name` + "_Offset".
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vector2 value);

    std::shared_ptr<Texture> MainTexture() const { return GetTexture(MainTex); }
    void SetMainTexture(std::shared_ptr<Texture> value) { SetTexture(MainTex, std::move(value)); }

private:
    void OnDestroy() override { textures.clear(); }

    std::shared_ptr<Shader> shader;
    std::map<std::string, Vector4, std::less<>> numbers;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
};

}  // namespace torvane

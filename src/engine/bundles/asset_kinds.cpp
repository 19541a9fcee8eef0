/*
 * Maps file extensions and asset types to the functions that decode them, and supplies the
 * built-in meshes. An `AssetStore` walks the table for the type it wants and calls the decoder of
 * the first file it finds. Only the material decoder uses the store it is given, to load the
 * textures its document names.
 */
#include "engine/bundles/asset_kinds.h"

#include "base/json.h"
#include "engine/bundles/json_fields.h"
#include "engine/devices/audio.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace torvane {
namespace {

using AssetPointer = std::shared_ptr<Asset>;

// The bytes are kept as they came and are decoded only when `TextAsset::Text` is called.
AssetPointer DecodeText(Bytes file, AssetStore&) { return std::make_shared<TextAsset>(std::move(file)); }
AssetPointer DecodeTexture(Bytes file, AssetStore&) { return Texture2D::Decode(file); }
AssetPointer DecodeFont(Bytes file, AssetStore&) { return std::make_shared<Font>(std::move(file)); }
AssetPointer DecodeWav(Bytes file, AssetStore&) { return AudioClip::DecodeWav(file); }
AssetPointer DecodeMp3(Bytes file, AssetStore&) { return AudioClip::DecodeMp3(file); }

template <class T>
struct NamedValue {
    // Gives one item of a material's lists its JSON form, a "name" beside a "value" of type T.
    void Describe(Fields& fields) {
        fields("name", name);
        fields("value", value);
    }

    std::string name;
    T value{};
};

AssetPointer DecodeMaterial(Bytes file, AssetStore& store) {
    std::string shader;
    std::vector<NamedValue<float>> floats;
    std::vector<NamedValue<Color>> colors;
    std::vector<NamedValue<Vector4>> vectors;
    std::vector<NamedValue<std::shared_ptr<Texture>>> textures;
    // The whole document is read before the material is created, so a faulty field or missing
    // texture leaves no half-filled material. The store passed here is where the texture
    // references are resolved.
    ReadFields(ParseJson(AsText(file)), "", {store}, [&](Fields& fields) {
        fields("shader", shader);
        fields("floats", floats);
        fields("colors", colors);
        fields("vectors", vectors);
        fields("textures", textures);
    });

    const auto material = Material::Create(shader);
    for (const auto& [name, value] : floats) material->SetFloat(name, value);
    for (const auto& [name, value] : colors) material->SetColor(name, value);
    for (const auto& [name, value] : vectors) material->SetVector(name, value);
    for (const auto& [name, value] : textures) material->SetTexture(name, value);
    return material;
}

// Order matters where files share a name and a type: with both "icon.png" and "icon.jpg" present,
// the picture comes from the first. For text, ".txt" goes before ".bytes" and ".json".
constexpr AssetKind Kinds[] = {
    {".png", &typeid(Texture2D), DecodeTexture},      {".jpg", &typeid(Texture2D), DecodeTexture},
    {".txt", &typeid(TextAsset), DecodeText},         {".bytes", &typeid(TextAsset), DecodeText},
    {".json", &typeid(TextAsset), DecodeText},        {".ttf", &typeid(Font), DecodeFont},
    {".wav", &typeid(AudioClip), DecodeWav},          {".mp3", &typeid(AudioClip), DecodeMp3},
    {".material", &typeid(Material), DecodeMaterial},
};

}  // namespace

std::span<const AssetKind> AssetKinds() { return Kinds; }

std::shared_ptr<Asset> BuiltinAsset(std::string_view reference, const std::type_info& type) {
    // The type must match as well as the name. Null lets `AssetStore::Resolve` go on to treat the
    // reference as an ordinary one.
    if (type == typeid(Mesh) && reference == "builtin:Quad") return Mesh::Quad();
    if (type == typeid(Mesh) && reference == "builtin:Cube") return Mesh::Cube();
    return nullptr;
}

}  // namespace torvane

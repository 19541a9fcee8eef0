/*
 * Looks shaders up in a fixed table and keeps the property values that materials draw with.
 * `Shader::Find` makes a shader when it is first asked for and then hands out the same one from an
 * engine slot, where the default material lives too. A material holds floats, vectors, colours and
 * texture offsets in one map and its textures in another, so the number accessors end in
 * `GetVector` and `SetVector`.
 */
#include "engine/render/material.h"

#include "base/errors.h"
#include "engine/packaged/packaged.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

struct ShaderEntry {
    std::string_view name;
    std::string_view file;
    bool opaque;
    bool tinted = false;
};

constexpr ShaderEntry Shaders[] = {
    {"UI/Default", "shaders/plain.glsl", false, true},
    {"UI/Emoji", "shaders/emoji.glsl", false},
    {"UI/Flowlight", "shaders/flowlight.glsl", false},
    {"UI/FlowTexture", "shaders/flow_texture.glsl", false},
    {"Particles/Additive", "shaders/additive.glsl", false},
    {"Plane/RubCard", "shaders/rub_card.glsl", true},
    {"Legacy Shaders/Bumped Specular", "shaders/lit.glsl", true},
};

struct SharedMaterials {
    std::map<std::string_view, std::shared_ptr<Shader>> shaders;
    std::shared_ptr<Material> plain;
};

template <class Map>
void Put(Map& map, std::string_view name, typename Map::mapped_type value) {
    // Setting a property again, as effects do in every frame, makes no string.
    if (const auto found = map.find(name); found != map.end()) {
        found->second = std::move(value);
    } else {
        map.emplace(name, std::move(value));
    }
}

std::string OffsetOf(std::string_view texture) { return std::string(texture) + "_Offset"; }

}  // namespace

// The source is kept as a view, so its text must outlive the shader.
Shader::Shader(std::string_view name, std::string_view source, bool opaque, bool tinted)
    : source(source), opaque(opaque), tinted(tinted) {
    SetName(std::string(name));
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    for (const ShaderEntry& entry : Shaders) {
        if (entry.name != name) continue;
        // The map's keys are views too. The table's name is used, not the caller's, whose text may
        // be gone after the call.
        auto& shader = Slot<SharedMaterials>().shaders[entry.name];
        if (!IsAlive(shader))
            shader = std::make_shared<Shader>(entry.name, Packaged::Text(entry.file), entry.opaque, entry.tinted);
        return shader;
    }
    return nullptr;
}

Material::Material(std::shared_ptr<Shader> program) : shader(std::move(program)) {
    // `program` has been moved from by now, so the check reads the member.
    if (!shader) throw ArgumentNullException("shader");
    SetName(shader->Name());
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    auto shader = Shader::Find(shaderName);
    if (!shader) throw ArgumentException("There is no shader named " + std::string(shaderName));
    return std::make_shared<Material>(std::move(shader));
}

const std::shared_ptr<Material>& Material::Default() {
    auto& material = Slot<SharedMaterials>().plain;
    if (!IsAlive(material)) material = Create("UI/Default");
    return material;
}

// The copy shares the shader and the textures but has maps of its own, so setting a property on
// one leaves the other as it was.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shader);
    copy->SetName(Name());
    copy->numbers = numbers;
    copy->textures = textures;
    return copy;
}

// Floats and colours share a map: after `SetFloat(name, 0.5f)` the colour of that name reads (0.5,
// 0, 0, 0), not white.
Color Material::GetColor(std::string_view name) const {
    const Vector4 value = GetVector(name, Vector4(1));
    return {value.x, value.y, value.z, value.w};
}

Vector4 Material::GetVector(std::string_view name, Vector4 unset) const {
    const auto found = numbers.find(name);
    return found == numbers.end() ? unset : found->second;
}

void Material::SetVector(std::string_view name, Vector4 value) { Put(numbers, name, value); }

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const auto found = textures.find(name);
    return found == textures.end() ? nullptr : found->second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
    Put(textures, name, std::move(value));
}

Vector2 Material::GetTextureOffset(std::string_view name) const { return GetVector(OffsetOf(name), {}); }

// For "_MainTex" this sets the number "_MainTex_Offset", with z and w at 0. It stays when another
// texture is set.
void Material::SetTextureOffset(std::string_view name, Vector2 value) { SetVector(OffsetOf(name), {value, 0, 0}); }

}  // namespace torvane

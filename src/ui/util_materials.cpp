/*
 * Builds new materials for images and renderers and plays clips on scene objects. The two renderer
 * functions each create a material, set their own properties and pass it to `Dress`, which carries
 * the present texture over and installs the result. The sound functions keep their state in the
 * object's `AudioSource`.
 */
#include "ui/util_materials.h"

#include "base/errors.h"
#include "engine/canvas/graphic.h"
#include "engine/devices/audio.h"
#include "engine/render/renderer.h"

namespace torvane::Util {
namespace {

const Material& PresentMaterial(const Renderer& renderer) {
    if (!IsAlive(renderer.sharedMaterial)) throw InvalidOperationException("The renderer has no material");
    return *renderer.sharedMaterial;
}

std::shared_ptr<Material> Dress(Renderer& renderer, std::shared_ptr<Material> material, float uvx, float uvy) {
    // The texture must be read before `SetMaterial` below replaces the material that holds it. A
    // renderer without a material raises here and stays unchanged.
    material->SetMainTexture(PresentMaterial(renderer).MainTexture());
    SetMaterialUV(uvx, uvy, *material);
    renderer.SetMaterial(material);
    return material;
}

}  // namespace

std::shared_ptr<Material> SetImageMaterial(std::shared_ptr<Texture> texture) {
    auto material = Material::Create("UI/Default");
    material->SetMainTexture(std::move(texture));
    return material;
}

std::shared_ptr<Material> SetMaterialTest(Graphic& image, std::shared_ptr<Texture> texture) {
    image.SetMaterial(SetImageMaterial(std::move(texture)));
    return image.GetMaterial();
}

std::shared_ptr<Material> ChangeColor1(float uvx, float uvy, Renderer& meshRenderer, float r, float g, float b,
                                       float a) {
    const auto material = Material::Create("Legacy Shaders/Bumped Specular");
    material->SetColor("_Color", {r, g, b, a});
    return Dress(meshRenderer, material, uvx, uvy);
}

std::shared_ptr<Material> OffsetMaterial(float uvx, float uvy, float metallic, float smoothness,
                                         Renderer& meshRenderer) {
    // Built from the shader alone: apart from the texture, which `Dress` copies, the old
    // material's property values are not carried over.
    const auto material = std::make_shared<Material>(PresentMaterial(meshRenderer).GetShader());
    material->SetFloat("_Metallic", metallic);
    material->SetFloat("_Glossiness", smoothness);
    return Dress(meshRenderer, material, uvx, uvy);
}

void SetMaterialUV(float uvx, float uvy, Material& material) {
    material.SetTextureOffset(Material::MainTex, {uvx, uvy});
}

SceneObject& PlaySound(SceneObject* go, std::shared_ptr<AudioClip> audioClip, bool loop, float delty, float volume) {
    // Each call with null makes another object. It is not destroyed when the clip ends, so the
    // caller has to keep the result to stop or remove it.
    SceneObject& player = go ? *go : SceneObject::Create();
    AudioSource& source = player.GetOrAddComponent<AudioSource>();
    // Ends whatever the source was playing, so that a reused object starts over with the new
    // settings.
    source.Stop();
    source.SetVolume(volume);
    source.SetLoop(loop);
    // The clip comes after the activation, which would otherwise start it at once.
    source.SetClip(nullptr);
    // Must come before `PlayDelayed`, since a source on an inactive object cannot play.
    player.SetActive(true);
    source.SetClip(std::move(audioClip));
    source.PlayDelayed(delty);
    return player;
}

void StopSound(SceneObject& go) {
    // An object without a source is left as it is; none is added.
    if (AudioSource* source = go.GetComponent<AudioSource>()) source->Stop();
}

}  // namespace torvane::Util

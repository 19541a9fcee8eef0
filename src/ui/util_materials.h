// `Util`: materials and sound.
#pragma once

#include <memory>

namespace torvane {

class AudioClip;
class Graphic;
class Material;
class Renderer;
class SceneObject;
class Texture;

namespace Util {

// A new UI material that shows the texture; the second also sets it on the image.
std::shared_ptr<Material> SetImageMaterial(std::shared_ptr<Texture> texture);
std::shared_ptr<Material> SetMaterialTest(Graphic& image, std::shared_ptr<Texture> texture);

// Each gives the renderer a new material with its present texture, offset by (uvx, uvy): a glossy one of that colour,
// or one of its present shader.
std::shared_ptr<Material> ChangeColor1(float uvx, float uvy, Renderer& meshRenderer, float r, float g, float b,
                                       float a);
std::shared_ptr<Material> OffsetMaterial(float uvx, float uvy, float metallic, float smoothness,
                                         Renderer& meshRenderer);
void SetMaterialUV(float uvx, float uvy, Material& material);

// Plays the clip after `delty` seconds on the object, or on a new one, and returns that object.
SceneObject& PlaySound(SceneObject* go, std::shared_ptr<AudioClip> audioClip, bool loop, float delty, float volume);
void StopSound(SceneObject& go);

}  // namespace Util
}  // namespace torvane

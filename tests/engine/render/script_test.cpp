/*
 * Uses rendering from Lua: one script builds a textured tile in front of a camera and reads a
 * drawn pixel back, the other passes impossible values. Bad constructor arguments must become Lua
 * errors with a telling message, while wild camera and label properties are accepted and must
 * survive the frames that follow.
 */
#include "support/lua/lua_test.h"
#include "support/pixels/pixel_test.h"

namespace torvane {
namespace {

using RenderScript = WithPixels<LuaTest>;

TEST_F(RenderScript, AScriptDrawsItsOwnTextureAndReadsItBack) {
    // Only the right texel is green. The pixel read later lies left of the middle, so it is green
    // only if the offset of 0.5 reaches the drawing. Setting renderer.Material must leave the
    // shared material without a texture.
    Lua(R"(
        Ploxa.SceneObject("eye"):AddComponent(Ploxa.Camera).Transform.Position = Ploxa.Vector3(0, 0, -2)
        local painted = Ploxa.Texture2D(2, 1)
        painted:SetPixel(1, 0, Ploxa.Color(0, 1, 0))
        local texture = Ploxa.Texture2D(1, 1)
        assert(texture:LoadImage(painted:EncodeToPNG()) and texture.Width == 2)
        texture.FilterMode = Ploxa.FilterMode.Point

        local tile = Ploxa.SceneObject("tile")
        tile:AddComponent(Ploxa.MeshFilter).Mesh = Ploxa.Mesh.Cube()
        local shared = Ploxa.Material(Ploxa.Shader.Find("UI/Default"))
        local renderer = tile:AddComponent(Ploxa.MeshRenderer)
        renderer.SharedMaterial = shared
        renderer.Material.MainTexture = texture
        renderer.Material:SetTextureOffset("_MainTex", Ploxa.Vector2(0.5, 0))
        assert(shared.MainTexture == nil))");
    // The script's locals are gone, so the scene itself must keep the texture, mesh and material
    // alive.
    Lua("collectgarbage()");
    Step();
    Lua("shot = Ploxa.Texture2D(4, 4) shot:ReadPixels(Ploxa.Rect(140, 120, 4, 4))");
    EXPECT_EQ(Eval<Color>("shot:GetPixel(0, 0)"), (Color{0, 1, 0}));
}

TEST_F(RenderScript, WrongArgumentsAreErrorsAndWildCamerasAreHarmless) {
    // The sprite's rectangle ends at x 6 in a texture 4 wide.
    const std::pair<const char*, const char*> cases[] = {
        {"Ploxa.Texture2D(100000, 100000)", "cannot be 100000 by 100000"},
        {"Ploxa.RenderTexture(0, 5, 24)", "cannot be 0 by 5"},
        {"Ploxa.Material(Ploxa.Shader.Find('none'))", "shader"},
        {"Ploxa.Sprite(Ploxa.Texture2D(4, 4), Ploxa.Rect(2, 0, 4, 4))", "reaches outside"},
    };
    for (const auto& [code, message] : cases) EXPECT_THAT(LuaError(code), testing::HasSubstr(message));

    Lua(R"(
        local camera = Ploxa.SceneObject():AddComponent(Ploxa.Camera)
        camera.Rect, camera.FieldOfView, camera.Aspect = Ploxa.Rect(-3e38, 3e38, -3e38, 3e38), 0, 0
        camera.NearClipPlane, camera.FarClipPlane = 0, 0
        camera:ScreenPointToRay(Ploxa.Vector2(1, 1))
        local label = Ploxa.SceneObject():AddComponent(Ploxa.TextMesh)
        label.Text, label.FontSize = "\0\u{10FFFF}牌", 1 << 30
        Ploxa.Object.Destroy(Ploxa.Font.Builtin.Material.MainTexture))");
    // Draws with the values above after the font's texture was destroyed; getting through is the
    // check.
    Step(2);
}

}  // namespace
}  // namespace torvane

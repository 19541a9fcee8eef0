// Members that scripts reach and that no other test runs, each read through a real host as a script would.
#include "chat/bindings.h"
#include "core/bindings.h"
#include "net/bindings.h"
#include "platform/bindings.h"
#include "support/host/host_test.h"
#include "support/ui/scripted_ui.h"
#include "transfer/bindings.h"
#include "ui/bindings.h"

namespace torvane {
namespace {

// A started host with a canvas whose scripts can make interface objects, for expressions that are
// evaluated in Lua and compared there or in C++.
class ScriptMembers : public WithScriptedUi<HostTest> {
protected:
    // The rows reach into the core, the interface, the network and the platform alike, so all
    // these bindings are made before a script runs.
    ScriptMembers() : WithScriptedUi({BindCore, BindUi, BindNet, BindPlatform, BindTransfer, BindChat}) {}
};

// Each row is an expression and what it must give; numbers and the parts of vectors and colours compare to 1e-4. The
// rows run in order, so a row may rely on what an earlier one set.
constexpr std::string_view Rows = R"lua(
local V2, V3, Q, P = Ploxa.Vector2, Ploxa.Vector3, Ploxa.Quaternion, Ploxa.Preferences
local a, b = V3(1, 2, 3), V3(4, 6, 3)
box = Box('box', canvas, 100, 100, 50, 50)
slider = Box('slider', canvas, 0, 0, 200, 20):AddComponent(Ploxa.Slider)
view = Box('view', canvas, 300, 0, 100, 100):AddComponent(Ploxa.ScrollView)
view.Content = Box('content', view, 0, -300, 300, 400).Transform
outline = box:AddComponent(Ploxa.Outline)
scaler = canvas:AddComponent(Ploxa.CanvasScaler)
return {
    {"a + b", V3(5, 8, 6)}, {"b - a", V3(3, 4, 0)}, {"-a", V3(-1, -2, -3)}, {"a * 2", V3(2, 4, 6)},
    {"2 * a", V3(2, 4, 6)}, {"b / 2", V3(2, 3, 1.5)}, {"a == V3(1, 2, 3)", true}, {"a == b", false},
    {"V2(1, 2) * 3", V2(3, 6)}, {"3 * V2(1, 2)", V2(3, 6)}, {"-V2(1, 2) + V2(4, 4) - V2(1, 1)", V2(2, 1)},
    {"V2(1, 2) / 4", V2(0.25, 0.5)}, {"V2(1, 2) == V2(1, 2)", true}, {"V3(1, 2) == V3(1, 2, 0)", true},
    {"V2(3, 4).Magnitude", 5}, {"V3(2, 3, 6).Magnitude", 7}, {"V2(3, 4).Normalized", V2(0.6, 0.8)},
    {"V3(0, 0, 9).Normalized", V3(0, 0, 1)}, {"V3.Zero.Normalized", V3.Zero}, {"V2.Distance(V2(1, 1), V2(4, 5))", 5},
    {"V3.Distance(a, b)", 5}, {"V3.Dot(a, b)", 25}, {"V2.Dot(V2(1, 2), V2(-2, 1))", 0},
    {"V3.Lerp(a, b, 0.5)", V3(2.5, 4, 3)}, {"V3.Lerp(a, b, 2)", b}, {"V2.Lerp(V2(0, 0), V2(4, 2), -1)", V2(0, 0)},
    {"Q.Euler(0, 90, 0) * V3(1, 0, 0)", V3(0, 0, -1)}, {"Q.Euler(V3(90, 0, 0)) * V3(0, 1, 0)", V3(0, 0, 1)},
    {"Q.Euler(0, 0, 90) * V3(1, 0, 0)", V3(0, 1, 0)}, {"Q.Euler(10, 20, 30).EulerAngles", V3(10, 20, 30)},
    {"Q.Euler(0, 0, 0) == Q.Identity", true},

    {"P.GetInt('none')", 0}, {"P.GetInt('none', 7)", 7}, {"P.GetFloat('none')", 0}, {"P.GetFloat('none', 1.5)", 1.5},
    {"P.GetString('none')", ""}, {"P.GetString('none', 'x')", "x"}, {"P.HasKey('none')", false},
    {"(P.SetInt('count', 3) or P.GetInt('count', 7))", 3}, {"P.GetFloat('count', 1.5)", 1.5},
    {"P.GetString('count', 'x')", "x"}, {"(P.SetFloat('ratio', 0.25) or P.GetFloat('ratio'))", 0.25},
    {"P.GetInt('ratio', 9)", 9}, {"(P.SetString('name', '牌') or P.GetString('name'))", "牌"},
    {"(P.DeleteKey('name') or P.HasKey('name'))", false},

    {"Ploxa.Screen.FullScreen", false},
    {"(function() Ploxa.Screen.FullScreen = true return Ploxa.Screen.FullScreen end)()", true},
    {"(function() Ploxa.Screen.SleepTimeout = -1 return Ploxa.Screen.SleepTimeout end)()", -1},
    {"(function() Ploxa.Screen.SleepTimeout = 30 return Ploxa.Screen.SleepTimeout end)()", 30},

    {"Ploxa.EventSystem.Raycast(V2(120, 130))", box}, {"Ploxa.EventSystem.Raycast(V2(90, 130))", nil},
    {"Ploxa.EventSystem.Raycast(V2(-5, -5))", nil}, {"Ploxa.EventSystem.Raycast(V2(310, 10))", view.Content.SceneObject},
    {"#box:GetComponents(Ploxa.Component)", 3}, {"box:GetComponents(Ploxa.Outline)[1]", outline},
    {"#box:GetComponents(Ploxa.Slider)", 0}, {"box:GetComponentInParent(Ploxa.Canvas)", canvas:GetComponent(Ploxa.Canvas)},
    {"box:GetComponentInParent(Ploxa.Slider)", nil}, {"canvas:GetComponentInParent(Ploxa.Image)", nil},
    {"#canvas:GetComponentsInChildren(Ploxa.Image)", 4},
    {"(function() box:SetActive(false) return #canvas:GetComponentsInChildren(Ploxa.Image) end)()", 3},
    {"#canvas:GetComponentsInChildren(Ploxa.Image, true)", 4},
    {"(function() box:SetActive(true) return #canvas.Transform:GetComponentsInChildren(Ploxa.ScrollView) end)()", 1},

    {"Ploxa.Texture2D(3, 2):EncodeToJPG():sub(1, 3)", "\xFF\xD8\xFF"},
    {"(function() local t = Ploxa.Texture2D(1, 1) t:SetPixel(0, 0, Ploxa.Color(1, 0, 0)) "
     .. "local back = Ploxa.Texture2D(1, 1) back:LoadImage(t:EncodeToJPG(100)) return back:GetPixel(0, 0).r > 0.9 end)()", true},
    {"#Ploxa.Texture2D(64, 64):EncodeToJPG(1) < #Ploxa.Texture2D(64, 64):EncodeToJPG(100)", true},

    {"slider.MinValue", 0}, {"slider.MaxValue", 1}, {"slider.Value", 0}, {"slider.WholeNumbers", false},
    {"(function() slider.MinValue, slider.MaxValue = 10, 20 slider.Value = 15 return slider.NormalizedValue end)()", 0.5},
    {"(function() slider.Value = 99 return slider.Value end)()", 20},
    {"(function() slider.WholeNumbers = true slider.Value = 12.6 return slider.Value end)()", 13},
    {"(function() slider.MaxValue = 12 return slider.Value end)()", 12},
    {"(function() slider.Direction = Ploxa.SliderDirection.TopToBottom return slider.Direction end)()",
     Ploxa.SliderDirection.TopToBottom},
    {"(function() slider.FillRect = box.Transform return slider.FillRect end)()", box.Transform},
    {"(function() slider.HandleRect = nil return slider.HandleRect end)()", nil},

    {"view.Horizontal and view.Vertical and view.Inertia", true},
    {"(function() view.Horizontal, view.Inertia = false, false return view.Horizontal or view.Inertia end)()", false},
    {"(function() view.MovementType = Ploxa.MovementType.Clamped return view.MovementType end)()",
     Ploxa.MovementType.Clamped},
    {"(function() view.Velocity = V2(3, 4) return view.Velocity end)()", V2(3, 4)},
    {"(function() view:StopMovement() return view.Velocity end)()", V2(0, 0)},
    {"(function() view.VerticalNormalizedPosition = 0.5 return view.Content.AnchoredPosition.y end)()", -150},
    {"view.NormalizedPosition.y", 0.5}, {"view.Viewport", view.Transform},

    {"outline.EffectDistance", V2(1, -1)}, {"outline.UseGraphicAlpha", true},
    {"(function() outline.EffectColor = Ploxa.Color(1, 0, 0, 0.5) return outline.EffectColor end)()",
     Ploxa.Color(1, 0, 0, 0.5)},
    {"(function() outline.EffectDistance, outline.UseGraphicAlpha = V2(2, 3), false "
     .. "return outline.UseGraphicAlpha or outline.EffectDistance end)()", V2(2, 3)},

    {"(function() scaler.ReferenceResolution = V2(1920, 1080) return scaler.ReferenceResolution end)()", V2(1920, 1080)},
    {"(function() scaler.MatchMode = Ploxa.ScreenMatchMode.Expand return scaler.MatchMode end)()",
     Ploxa.ScreenMatchMode.Expand},
    {"(function() scaler.Match = 0.75 return scaler.Match end)()", 0.75},

    {"Host.Util.PayWeb .. Host.Util.GameDownLaod .. Host.Util.LaodImage .. Host.Util.FilePath .. Host.Util.GameApi", ""},
    {"Host.Util.Statistics .. Host.Util.Backweb .. Host.Util.VerDataURL .. Host.Util.DownloadGameResourceUrl", ""},
    {"Host.Util.MediaUid .. Host.Util.MediaUploadToken .. Host.Util.JpubshOpen", ""},
    {"Host.Util.bigVer * 10 + Host.Util.smallVer", 11}, {"Host.Util._phone", -1},
    {"Host.Util.MediaUploadTokenReceivedAt", 0}, {"Host.Util.AuthenticatedUploadVersion", 1},
    {"(function() Host.Util.bigVer, Host.Util.smallVer = 2, 15 return Host.Util.GetNowVersion() end)()", "V 2.015"},
    {"(function() Host.Util.GameApi = 'https://a.example/' return Host.Util.GameApi end)()", "https://a.example/"},
    {"(function() Host.Util._phone = 138 return Host.Util._phone end)()", 138},
    {"Host.GameConst.DebugMode", true}, {"Host.GameConst.SocketPort", 0},
    {"(function() Host.GameConst.DebugMode, Host.GameConst.SocketPort = false, 9001 "
     .. "return Host.GameConst.DebugMode or Host.GameConst.SocketPort end)()", 9001},
}
)lua";

// Builds the objects, evaluates each row in turn and lists those that differ. Some rows build on
// others: the slider gets the range 10 to 20, where 15 is 0.5 of the way; 99 is then held to 20,
// 12.6 rounds to 13 with whole numbers on, and a maximum of 12 pulls that down to 12. Content 400
// high in a view of 100 leaves 300 to scroll, so the position 0.5 puts it at -150. Moving or
// removing such a row changes what the later ones must give.
TEST_F(ScriptMembers, EachGivesWhatItsDescriptionSays) {
    Step();
    // Numbers may differ by less than 1e-4, which absorbs the rounding of rotations. Two objects
    // that are not equal by == are compared part by part. Reading a part that the type lacks
    // raises an error, so pcall skips it, as with the z of a Vector2. If only the second object
    // lacks it, y holds the error message and the comparison fails. Two different objects with
    // none of these parts are unequal, which is why the parts are counted.
    Lua(R"(
        function Same(a, b)
            if type(a) == 'number' and type(b) == 'number' then return math.abs(a - b) < 1e-4 end
            if type(a) ~= 'userdata' or type(b) ~= 'userdata' or a == b then return a == b end
            local parts = 0
            for _, part in ipairs {'x', 'y', 'z', 'r', 'g', 'b', 'a'} do
                local ok, x = pcall(function() return a[part] end)
                local _, y = pcall(function() return b[part] end)
                if ok and not Same(x, y) then return false end
                parts = parts + (ok and 1 or 0)
            end
            return parts > 0
        end)");
    // The chunk runs once, before any row does, so the expected values on the right are fixed here
    // while the expressions stay text. Its objects, such as box and slider, are globals and remain
    // for the rows; its locals do not. A setter gives nothing, so `P.SetInt('count', 3) or
    // P.GetInt('count', 7)` goes on to the read and yields 3. In the same way `false or V2(2, 3)`
    // lets one row check two members.
    Lua("rows = (function() " + std::string(Rows) + " end)()");
    // Each expression is compiled as its own chunk, with an environment that supplies the short
    // names again and finds everything else in the globals. Arithmetic on `a` and `b` starts from
    // fresh vectors in each row: V3.Dot(a, b) is 4 + 12 + 9 = 25. An error while a row runs is
    // caught, and its message takes the place of the value. A row that does not compile is not
    // caught, because assert runs before pcall is entered.
    const std::string wrong = Lua(R"(
        local wrong = {}
        for _, row in ipairs(rows) do
            local ok, got = pcall(assert(load('return ' .. row[1], '=row', 't', setmetatable({V2 = Ploxa.Vector2,
                V3 = Ploxa.Vector3, Q = Ploxa.Quaternion, P = Ploxa.Preferences, a = Ploxa.Vector3(1, 2, 3),
                b = Ploxa.Vector3(4, 6, 3)}, {__index = _G}))))
            if not ok or not Same(got, row[2]) then
                wrong[#wrong + 1] = row[1] .. ' gave ' .. tostring(got) .. ', not ' .. tostring(row[2])
            end
        end
        return table.concat(wrong, "\n"))")[0]
                                  .As<std::string>();
    // Every row that differs adds a line with its expression, its value and the expected one, so a
    // single run shows all of them.
    EXPECT_EQ(wrong, "");
}

// A refused call must leave the running host as it was, so the last step calls a script function
// through the same manager.
TEST_F(ScriptMembers, ConfiguringTheStartedHostAgainIsRefused) {
    // Three arguments leave out the frame callbacks, which is a valid form, so the refusal comes
    // from the state of the manager.
    EXPECT_THAT(LuaError("Host.LuaManager.Instance:ConfigureLua(nil, 'Main', 'Main')"),
                testing::HasSubstr("Manager already configured or closed"));
    // One path is given and two are empty. The host is configured here too, yet the message is
    // about the paths, so the arguments are checked before the state.
    EXPECT_THAT(LuaError("Host.LuaManager.Instance:ConfigureLua(nil, 'Main', 'Main', 'Update', '', '')"),
                testing::HasSubstr("Supply all three frame callback paths or none"));
    // CallFunction has to give a true value for 'ran' to come out; nil or false would be returned
    // in its place.
    EXPECT_EQ(Eval<std::string>("Host.LuaManager.Instance:CallFunction('Main') and 'ran'"), "ran");
}

}  // namespace
}  // namespace torvane

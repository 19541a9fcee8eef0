/*
 * Checks that scrolling a list costs about the same however long it is, by setting 100,000 rows
 * against 100 for two kinds of list. The Lua text builds a list and returns a function that shows
 * it and scrolls it by one step, and the C++ side calls that function before each engine frame.
 * The lists share one engine and one Lua environment, where the variable shown makes sure that
 * showing one hides the one before. The bindings go onto the surface before the environment is
 * created.
 */
#include "bench.h"
#include "binding/environment.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "ui/widgets/bindings.h"

namespace torvane::bench {
namespace {

// Two lists of each kind stand side by side, and only the one that is being measured is active.
constexpr std::string_view Lists = R"(
    local Vector2 = Ploxa.Vector2
    local canvas = Ploxa.SceneObject('Canvas'):AddComponent(Ploxa.Canvas)

    local function Child(name, parent, width, height, pivotY)
        local rect = Ploxa.SceneObject(name):AddComponent(Ploxa.RectTransform)
        rect:SetParent(parent.Transform, false)
        rect.AnchorMin, rect.AnchorMax, rect.Pivot = Vector2(0, 1), Vector2(0, 1), Vector2(0, pivotY or 1)
        rect.SizeDelta, rect.AnchoredPosition = Vector2(width, height), Vector2(0, 0)
        return rect.SceneObject
    end

    local makers = {}
    function makers.Loop(root, content, cell, count)
        local list = root:AddComponent(Host.UILoopScroller)
        list.direction = Host.UILoopScroller.Direction.Vertical
        list:SetCell(cell.Transform)
        list:SetPage(6, 1)
        list:SetBufferNo(2)
        list:InitData(count, function(index, object) object:GetComponent(Ploxa.Text).Text = 'Room ' .. index % 100 end)
    end
    function makers.Grid(root, content, cell, count)
        local list, data = content:AddComponent(Host.DynamicInfinityListRenderer), {}
        for i = 1, count do data[i] = 'Room ' .. i % 100 end
        list.CellSize, list.ColumnCount, list.RenderGO = Vector2(400, 100), 1, cell
        cell:SetActive(false)
        list:InitRendererList(nil, function(item) item:GetComponent(Ploxa.Text).Text = item:GetData() end)
        list:SetDataProvider(data)
    end

    -- Gives a function that shows the list and scrolls it a step, to and fro over the 80 lines about its middle.
    local shown
    function Make(kind, count)
        local root = Child('list', canvas, 400, 600)
        local viewport = Child('Viewport', root, 400, 600)
        local content, cell = Child('Content', viewport, 400, 0), Child('cell', root, 400, 100, 0)
        viewport:AddComponent(Ploxa.RectMask)
        viewport:AddComponent(Ploxa.ScrollView).Content = content.Transform
        cell:AddComponent(Ploxa.Text)
        makers[kind](root, content, cell, count)
        root:SetActive(false)

        local step = 0
        return function()
            if shown ~= root then
                if shown then shown:SetActive(false) end
                shown = root
                root:SetActive(true)
            end
            step = (step + 1) % 200
            content.Transform.AnchoredPosition = Vector2(0, count * 50 - 4000 + math.abs(step - 100) * 80)
        end
    end
)";

TORVANE_BENCH(Lists) {
    // The script's step repeats after 200 calls, so one run is a full sweep there and back and the
    // next begins where it began. With 100 rows the offset moves between 1,000 and 9,000, in steps
    // of 80 against a row height of 100.
    constexpr int Frames = 200;
    BenchEngine engine;
    BindPloxa(Slot<ScriptSurface>());
    BindWidgets(Slot<ScriptSurface>());
    LuaEnvironment lua;
    lua.DoString(Lists, "=lists");

    const auto scrolling = [&](const char* kind, int count) -> Work {
        // Make is called while the capture is set up, so building the list is not part of the
        // timed work. The function it returns lives in the Lua environment, which has to outlast
        // the work.
        return [&engine, scroll = lua.GetGlobal("Make").AsFunction()(kind, count)[0].AsFunction()] {
            for (int frame = 0; frame < Frames; ++frame) {
                scroll();
                engine.Frame();
            }
        };
    };
    // A thousand times the rows may cost at most a fifth more. Frames is passed along because one
    // run holds 200 frames, while the title speaks of one.
    Compare("recycling list frame, 100,000 / 100", scrolling("Loop", 100'000), scrolling("Loop", 100), AtMost(1.2),
            Frames);
    Compare("grid list frame, 100,000 / 100", scrolling("Grid", 100'000), scrolling("Grid", 100), AtMost(1.2), Frames);
}

}  // namespace
}  // namespace torvane::bench

/*
 * Drives two scrolling lists from Lua, one that circulates lines through a pool and one grid over
 * a data table, and checks which entries their reused cells show. The fixtures keep the scene in
 * Lua globals, and the callbacks given to the lists write into says what a cell was last told to
 * show. Shown() reads that back for the active cells, so a test changes data or position, lets a
 * frame pass and compares. Note and Heard record the calls themselves, and reading Heard empties
 * the record.
 */
#include "widget_test.h"

namespace torvane {
namespace {

// A window of 200 by 500 over cells of 100 by 100.
class ListTest : public WidgetTest {
protected:
    ListTest() {
        Lua(R"(
            Vector2 = Ploxa.Vector2
            root = Box('list', canvas, 0, 0, 200, 500)
            viewport = Box('Viewport', root, 0, 0, 200, 500)
            content = Box('Content', viewport, 0, 0, 0, 0).Transform
            cell = Box('cell', root, 0, 0, 100, 100)
            for _, rect in ipairs {content, cell.Transform} do rect.AnchorMin, rect.AnchorMax = Vector2(0, 1), Vector2(0, 1) end
            content.Pivot = Vector2(0, 1)
            function ScrollTo(y) content.AnchoredPosition = Vector2(0, y) end
            function AddView(object)
                view = object:AddComponent(Ploxa.ScrollView)
                view.Content, view.Inertia, view.MovementType = content, false, Ploxa.MovementType.Clamped
            end

            -- What the active cells say, in the order of their places.
            says = {}
            function Shown()
                local cells = {}
                for i = 0, content.ChildCount - 1 do
                    if content:GetChild(i).SceneObject.ActiveSelf then cells[#cells + 1] = content:GetChild(i) end
                end
                local function Order(rect) return rect.AnchoredPosition.x - 1000 * rect.AnchoredPosition.y end
                table.sort(cells, function(a, b) return Order(a) < Order(b) end)
                for i, rect in ipairs(cells) do cells[i] = says[rect.SceneObject] end
                return table.concat(cells, ' ')
            end
        )");
    }

    void ScrollTo(int y) {
        Lua("ScrollTo(" + std::to_string(y) + ")");
        Step();
    }
    std::string Shown() { return Eval<std::string>("Shown()"); }
};

// The pool is 7 cells: a page of 5 lines with 1 cell each, and 2 spare lines. Show writes says
// before it calls OnShow, so an entry counts as shown even if the handler fails. OnShow is looked
// up at each call, which lets a test set or clear it after InitData.
class LoopScrollerTest : public ListTest {
protected:
    LoopScrollerTest() {
        Lua(R"(
            AddView(root)
            list = root:AddComponent(Host.UILoopScroller)
            list.direction = Host.UILoopScroller.Direction.Vertical
            item = cell:AddComponent(Host.UILoopItem)
            list:SetCell(cell.Transform)
            list:SetPage(5, 1)
            list:SetBufferNo(2)
            function Show(index, object)
                says[object] = index
                if OnShow then OnShow(index) end
            end
        )");
    }
};

TEST_F(LoopScrollerTest, DraggingMovesLinesThroughThePoolAndAsksForMoreNearTheEnd) {
    Lua("list:InitData(12, Show, nil, Note('more'))");
    EXPECT_EQ(Shown(), "0 1 2 3 4 5 6");
    // 12 lines of 100 make 1200, and less the window's 500 that leaves 700 to scroll.
    EXPECT_EQ(Show("content.SizeDelta.y, list.MaxPrevPos, list.PageCount, view.Horizontal"), "1200.0, 700.0, 5, false");

    Drag("list", {0, 300});
    EXPECT_EQ(Shown(), "1 2 3 4 5 6 7");
    EXPECT_EQ(Show("content:Find('item0').AnchoredPosition.y, content.ChildCount"), "-700.0, 7");
    // With the view off, nothing clamps the content, and the script can put it past either end. At
    // 700, the furthest regular position, the list does not yet ask for more.
    Lua("view.Enabled = false");
    ScrollTo(700);
    EXPECT_EQ(Heard(), "");
    ScrollTo(2000);
    EXPECT_EQ(Shown(), "7 8 9 10 11");
    EXPECT_EQ(Heard(), "more more");
    ScrollTo(-500);
    EXPECT_EQ(Shown(), "0 1 2 3 4 5 6");
}

TEST_F(LoopScrollerTest, JumpAcrossAnEndlessListDoesNotStallTheFrame) {
    Lua("view.Enabled = false; list:InitData(0x7fffffff, function(index) furthest = index end)");
    Lua("content.AnchoredPosition = Ploxa.Vector2(0, 1e11)");
    Step();
    EXPECT_EQ(Show("furthest"), "10006");
}

TEST_F(LoopScrollerTest, HorizontalGridKeepsItsGapsAndItsFirstPoolSize) {
    Lua(R"(list.direction = Host.UILoopScroller.Direction.Horizontal
           list:SetPage(2, 2); list:SetInterval(10, 20); list:SetOneoff(5, -7)
           list:InitData(21, Show)
           list:SetBufferNo(9))");
    // The pool was fixed by InitData at (2 + 2) columns of 2 cells; the later buffer of 9 adds
    // none.
    EXPECT_EQ(Show("content.SizeDelta.x, list.InstantiateCount"), "1220.0, 8");
    Drag("list", {-250, 0});
    // Entries run down the columns, but Shown() reads along the rows: the even entries are the
    // upper row.
    EXPECT_EQ(Shown(), "2 4 6 8 3 5 7 9");
    // item1 began with entry 1 and now shows entry 9, in column 4 and row 1: x is 5 + 4 * 110 =
    // 445, y is -7 - 120 = -127.
    EXPECT_EQ(Eval<Vector2>("content:Find('item1').AnchoredPosition"), Vector2(445, -127));
}

TEST_F(LoopScrollerTest, NewEntriesKeepTheScrollPositionUnlessTheyCannot) {
    Lua("list:InitData(100, Show)");
    ScrollTo(5000);
    Lua("list:HideAllList(); list:InitData(200, Note('show'))");
    // The second InitData starts where the first was left: entries 50 to 54 fill the window at
    // 5000, with 48 and 49 as spares.
    EXPECT_EQ(Heard(), "show=48 show=49 show=50 show=51 show=52 show=53 show=54");

    // Each case starts again from 5000 in 100 entries. 20 entries end at 2000, so the position
    // falls back to 1500, where 15 to 19 fill the window. With true the list returns to its top
    // instead.
    for (const auto& [change, shown] : {std::pair{"list:InitData(20, Show)", "14 15 16 17 18 19"},
                                        {"list:UpdateData(20, true)", "0 1 2 3 4 5 6"},
                                        {"list:UpdateData(3, false)", "0 1 2"},
                                        {"list:UpdateData(0, false)", ""}}) {
        Lua("list:InitData(100, Show)");
        ScrollTo(5000);
        Lua(change);
        Step(2);
        EXPECT_EQ(Shown(), shown) << change;
    }
}

TEST_F(LoopScrollerTest, ClicksReportTheEntryThatTheCellNowShows) {
    // Positions in clickList are reported from 0, though Lua counts them from 1. The part after
    // the equals sign appears only if the object handed over is one that Show has recorded.
    Lua(R"(item.clickList = {Box('plain', cell, 0, 0, 50, 100), Box('button', cell, 50, 0, 50, 100)}
           item.clickList[2]:AddComponent(Ploxa.Button)
           list:InitData(100, Show, function(position, index, object) Note(position .. ':' .. index)(object and says[object]) end))");
    ScrollTo(1000);
    // The canvas counts y from below: 450 lies in the top line, entry 10, and 350 in the next,
    // entry 11.
    Click({25, 450});
    Click({75, 350});
    EXPECT_EQ(Heard(), "0:10=10 0:10 1:11");
}

TEST_F(LoopScrollerTest, ItemSkipsOnlyTheVeryEntryThatItShows) {
    // Index 0 is the table and is shown once. Index 1 is a plain number without an identity to
    // compare, so it is shown both times. Index 2 is past the end: nothing is shown, yet the item
    // takes the index.
    Lua(R"(item:setCallFunc(Note('show'))
           local list = {{}, 7}
           for _, index in ipairs {0, 0, 1, 1, 2} do item:UpdateDatas(index, list) end)");
    EXPECT_EQ(Heard(), "show=0 show=1 show=1");
    EXPECT_EQ(Eval<int>("item:GetIdx()"), 2);
}

TEST_F(LoopScrollerTest, HandlerThatFailsShrinksOrDestroysTheListDoesNoHarm) {
    Lua("list:SetPage(5, 2); list:InitData(100, Show); function OnShow(index) if index == 14 then error('boom') end "
        "end");
    // Entries 14 to 17 are the new ones. The failure at 14 must neither keep 15 to 17 from being
    // filled nor be repeated in the next frame.
    ScrollTo(400);
    Step();
    EXPECT_EQ(log.TakeErrors("boom"), 1);
    EXPECT_EQ(Shown(), "4 5 6 7 8 9 10 11 12 13 14 15 16 17");

    // OnShow clears itself first, or the UpdateData inside it would call it again without end.
    Lua("function OnShow() OnShow = nil; list:UpdateData(3, false) end");
    ScrollTo(900);
    EXPECT_EQ(Shown(), "0 1 2");

    // These handlers stay set, so a single "show" means that the filling stopped at once.
    // Destroying the root has to come last, as it takes the list along.
    for (const std::string harm : {"list:SetCell(cell.Transform)", "Ploxa.SceneObject.DestroyImmediate(root)"}) {
        Lua("list:UpdateData(100, true); function OnShow() Note('show')(); " + harm + " end");
        ScrollTo(900);
        EXPECT_EQ(Heard(), "show");
        Lua("OnShow = nil");
    }
}

TEST_F(LoopScrollerTest, UnusableSettingsAreErrors) {
    EXPECT_THAT(LuaError("list:SetPage(5, 0); list:InitData(9, Show)"), ::testing::HasSubstr("at least one cell"));
    EXPECT_THAT(LuaError("list:SetPage(1e5, 1e4); list:InitData(2e9, Show)"), ::testing::HasSubstr("too many cells"));
    EXPECT_THAT(LuaError("list:SetPage(5, 1); list:SetCell(content); list:InitData(9, Show)"),
                ::testing::HasSubstr("inside its own template"));
    EXPECT_THAT(LuaError("list:SetPage(5, 1); list:SetCell(nil); list:UpdateData(9, true)"),
                ::testing::HasSubstr("no template"));
    // None of the refused settings leaves a cell behind in content.
    EXPECT_EQ(Show("list.CellScale, content.ChildCount"), "100.0, 0");
}

class GridListTest : public ListTest {
protected:
    // The window is 300 high here and shows 3 rows of 2. Entry values equal their index from 0, so
    // Shown() can be read as indices.
    GridListTest() {
        Lua(R"(
            AddView(viewport)
            viewport.Transform.SizeDelta = Vector2(200, 300)
            grid = content.SceneObject:AddComponent(Host.DynamicInfinityListRenderer)
            grid.CellSize, grid.ColumnCount, grid.RenderGO = Vector2(100, 100), 2, cell
            cell:SetActive(false)
            function Start(count)
                grid:InitRendererList(nil, function(item)
                    says[item.SceneObject] = item:GetData()
                    if OnData then OnData(item:GetData()) end
                end)
                data = {}
                for i = 1, count do data[i] = i - 1 end
                grid:SetDataProvider(data)
            end
        )");
    }
};

TEST_F(GridListTest, CellsGoToTheEntriesInTheWindow) {
    Lua("cell:AddComponent(Host.ItemRender); Start(10)");
    Step();
    // 3 whole rows and 1 for a partly scrolled position make 8 cells; 10 entries make 5 rows, 500
    // high.
    EXPECT_EQ(Show("content.ChildCount, content.SizeDelta.y, view.Vertical"), "8, 500.0, true");
    EXPECT_EQ(Shown(), "0 1 2 3 4 5");
    Drag("Viewport", {0, 150});
    EXPECT_EQ(Shown(), "2 3 4 5 6 7 8 9");

    // Removing from the end keeps the table free of holes, so its length stays defined. The
    // remaining 2 rows fit into the window, which turns scrolling off.
    Lua("for i = 10, 4, -1 do data[i] = nil end; data[1] = 'new'; grid:RefreshDataProvider()");
    Step();
    EXPECT_EQ(Shown(), "new 1 2");
    EXPECT_EQ(Show("view.Vertical, grid:GetDataProvider() == data"), "false, true");
}

TEST_F(GridListTest, WindowOfNoWholeNumberOfRowsNeverRunsOutOfCells) {
    Lua("viewport.Transform.SizeDelta = Vector2(210, 290); grid.SpacingSize = Vector2(10, 10); Start(1000)");
    for (int y = 0; y < 330; y += 10) ScrollTo(y);
    // Rows are 110 apart, so row 200 covers 22000 to 22100. At 22099 a last unit of it is visible
    // and 4 rows are needed; at 22100 it is gone and 3 are enough.
    ScrollTo(22099);
    EXPECT_EQ(Shown(), "400 401 402 403 404 405 406 407");
    ScrollTo(22100);
    EXPECT_EQ(Shown(), "402 403 404 405 406 407");
}

TEST_F(GridListTest, LocatingMovesEvenlyAndStopsShortOfTheEnd) {
    // The second call replaces the first. Entry 7 is in row 3, at 300, and two frames of 0.125 are
    // half of the 0.5 seconds: 150.
    Lua("Start(20); grid:LocateRenderItemAtIndex(19, 5); grid:LocateRenderItemAtIndex(7, 0.5)");
    Step(2, 0.125);
    EXPECT_EQ(Eval<float>("content.AnchoredPosition.y"), 150);
    Step(9, 0.125);
    EXPECT_EQ(Eval<float>("content.AnchoredPosition.y"), 300);
    // Row 3 would again be at 300, but 5 rows of 100 in a window of 300 can scroll only to 200.
    Lua("Start(10); grid:LocateRenderItemAtTarget(7, 0)");
    Step();
    EXPECT_EQ(Eval<float>("content.AnchoredPosition.y"), 200);
}

TEST_F(GridListTest, MisuseIsAClearError) {
    // The cases share one grid and run in order: each first mends the setting that the one before
    // spoiled. A spacing of -100 cancels the cell height of 100, and a new table is no entry of
    // the data, hence index -1.
    const std::pair<const char*, const char*> cases[] = {
        {"grid:RefreshDataProvider()", "dataProviders 为空！请先使用SetDataProvider "},
        {"grid.RenderGO = viewport; Start(4)", "inside its RenderGO"},
        {"grid.RenderGO, grid.ColumnCount = cell, 0; Start(4)", "ColumnCount"},
        {"grid.ColumnCount, grid.SpacingSize = 2, Vector2(0, -100); Start(4)", "more than 0"},
        {"grid.SpacingSize = Vector2(0, 0); Start(4); grid:LocateRenderItemAtIndex(4, 1)", "Locate Index Error 4"},
        {"grid:LocateRenderItemAtTarget({}, 1)", "Locate Index Error -1"},
    };
    for (const auto& [code, message] : cases) EXPECT_THAT(LuaError(code), ::testing::HasSubstr(message));
}

TEST_F(GridListTest, HandlerThatFailsShrinksOrDestroysTheListDoesNoHarm) {
    Lua("Start(100); function OnData(entry) if entry == 1 then error('boom') end end");
    Step(2);
    EXPECT_EQ(log.TakeErrors("boom"), 1);
    EXPECT_EQ(Shown(), "0 1 2 3 4 5");

    // The handler replaces the data while the cells are being filled from the old data.
    Lua("function OnData() OnData = nil; Start(3) end");
    ScrollTo(2000);
    Step();
    EXPECT_EQ(Shown(), "0 1 2");

    Lua("Start(100); function OnData() Note('data')(); Ploxa.SceneObject.DestroyImmediate(root) end");
    Step(2);
    EXPECT_EQ(Heard(), "data");
}

}  // namespace
}  // namespace torvane

/*
 * Publishes the widget classes to the scripting host and enters component types in the catalogue
 * by name. `BindWidgets` runs one function per family of widgets, and each describes its classes
 * as chains of names paired with C++ members. The strings are what scripts use, so renaming one
 * breaks scripts although the C++ still compiles. Where the host's form of a call differs from the
 * C++ one, a lambda converts arguments or results. `RegisterWidgetComponents` is separate from all
 * that: it binds no members.
 */
#include "ui/widgets/bindings.h"

#include "binding/surface.h"
#include "engine/scene/fields.h"
#include "ui/widgets/chat_input.h"
#include "ui/widgets/drag.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/grid_list.h"
#include "ui/widgets/long_press.h"
#include "ui/widgets/loop_scroller.h"
#include "ui/widgets/name_length.h"
#include "ui/widgets/page_view.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/tween_starters.h"

namespace torvane {
namespace {

using Space = const ScriptSurface::Space&;

void BindLoopScroller(Space host) {
    using Direction = UILoopScroller::Direction;
    // The directions are offered twice, as the host enum `LoopDirection` and as the constant
    // `Direction` on the class. A new direction has to be entered in both lists to be visible
    // under both names.
    host.Enum<Direction>("LoopDirection", {{"Horizontal", Direction::Horizontal}, {"Vertical", Direction::Vertical}});
    // `direction` is the one property here that is given a setter; the others get a single
    // accessor. Layout is changed through the `Set` methods.
    host.Class<UILoopScroller, Component>("UILoopScroller")
        .Constant("Direction", std::map<std::string, Direction>{{"Horizontal", Direction::Horizontal},
                                                                {"Vertical", Direction::Vertical}})
        .Property("direction", &UILoopScroller::GetDirection, &UILoopScroller::SetDirection)
        .Method("SetCell", &UILoopScroller::SetCell, {"template"})
        .Method("SetPage", &UILoopScroller::SetPage, {"rows", "columns"})
        .Method("SetBufferNo", &UILoopScroller::SetBufferNo, {"lines"})
        .Method("SetInterval", &UILoopScroller::SetInterval, {"x", "y"})
        .Method("SetOneoff", &UILoopScroller::SetOneoff, {"x", "y"})
        .Method("InitData", &UILoopScroller::InitData, {"count", "show", "click", "nearTheEnd"})
        .Method("UpdateData", &UILoopScroller::UpdateData, {"count", "toTheStart"})
        .Method("HideAllList", &UILoopScroller::HideAllList)
        .Property("CellRect", &UILoopScroller::CellRect)
        .Property("CellScale", &UILoopScroller::CellScale)
        .Property("DirectionPos", &UILoopScroller::DirectionPos)
        .Property("InstantiateSize", &UILoopScroller::InstantiateSize)
        .Property("PageCount", &UILoopScroller::PageCount)
        .Property("PageScale", &UILoopScroller::PageScale)
        .Property("InstantiateCount", &UILoopScroller::InstantiateCount)
        .Property("MaxPrevPos", &UILoopScroller::MaxPrevPos)
        .Property("scale", &UILoopScroller::scale);
    host.Class<UILoopItem, Component>("UILoopItem")
        .Field("clickList", &UILoopItem::clickList)
        .Method("UpdateItem", &UILoopItem::UpdateItem, {"index", "item"})
        .Method("setCallFunc", &UILoopItem::setCallFunc, {"show", "click"})
        .Method("GetIdx", &UILoopItem::GetIdx)
        .Method("Data", &UILoopItem::Data, {"entry"})
        .Method("UpdateDatas", &UILoopItem::UpdateDatas, {"index", "list"});
}

void BindGridList(Space host) {
    using Grid = DynamicInfinityListRenderer;
    // Described with `Value` and without a base, as it is plain data and not a component.
    host.Value<DynamicRect>("DynamicRect").Field("mRect", &DynamicRect::mRect).Field("Index", &DynamicRect::Index);
    host.Class<DynamicInfinityItem, Component>("DynamicInfinityItem")
        .Field("OnSelectHandler", &DynamicInfinityItem::OnSelectHandler)
        .Field("OnUpdateDataHandler", &DynamicInfinityItem::OnUpdateDataHandler)
        .Property("DRect", &DynamicInfinityItem::DRect, &DynamicInfinityItem::SetDRect)
        .Method("SetData", &DynamicInfinityItem::SetData, {"data"})
        .Method("GetData", &DynamicInfinityItem::GetData);
    // Adds no names of its own; what scripts can reach on it comes from its base, which is
    // described just before.
    host.Class<ItemRender, DynamicInfinityItem>("ItemRender");
    // `Grid` is a shorthand within this function. Scripts see the full name.
    host.Class<Grid, Component>("DynamicInfinityListRenderer")
        .Field("CellSize", &Grid::CellSize)
        .Field("SpacingSize", &Grid::SpacingSize)
        .Field("ColumnCount", &Grid::ColumnCount)
        .Field("RenderGO", &Grid::RenderGO)
        .Method("InitRendererList", &Grid::InitRendererList, {"onSelect", "onUpdateData"})
        .Method("SetDataProvider", &Grid::SetDataProvider, {"data"})
        .Method("GetDataProvider", &Grid::GetDataProvider)
        .Method("RefreshDataProvider", &Grid::RefreshDataProvider)
        .Method("LocateRenderItemAtTarget", &Grid::LocateRenderItemAtTarget, {"target", "delay"})
        .Method("LocateRenderItemAtIndex", &Grid::LocateRenderItemAtIndex, {"index", "delay"})
        .Method("GetBlockSizeX", &Grid::GetBlockSizeX)
        .Method("GetBlockSizeY", &Grid::GetBlockSizeY);
}

void BindDrags(Space host) {
    struct Handler {
        const char* field;
        const char* setter;
        LuaFunctionHandle DragHandlers::* member;
    };
    // One row per handler, used for both classes below. The pointers are to members of
    // `DragHandlers`, from which `UIForDrag` and `DragListener` both derive, so the same pointer
    // works on either.
    constexpr Handler Handlers[] = {
        {"OnBeginDragHandler", "BeginDragHandler", &DragHandlers::OnBeginDragHandler},
        {"OnDragHandler", "DragHandler", &DragHandlers::OnDragHandler},
        {"OnEndDragHandler", "EndDragHandler", &DragHandlers::OnEndDragHandler},
        {"OnDragDropHandler", "DragDropHandler", &DragHandlers::OnDragDropHandler},
    };
    auto drag = host.Class<UIForDrag, Component>("UIForDrag");
    auto listener = host.Class<DragListener, Component>("DragListener");
    // The first row, for example, gives both classes the field `OnBeginDragHandler`, and
    // `DragListener` also the property `BeginDragHandler`. Assigning the field changes only the
    // object it is assigned on; assigning the property goes through `Set`, which also updates the
    // `UIForDrag` the listener has found or added. The property has no getter, so reading goes by
    // the field.
    for (const auto& [field, setter, member] : Handlers) {
        drag.Field(field, member);
        // `member` is captured by value, because the setter is called long after this round of the
        // loop has ended.
        listener.Field(field, member)
            .Property(setter, nullptr, [member](DragListener& self, LuaFunctionHandle handler) {
                self.Set(member, std::move(handler));
            });
    }
    drag.Field("isCanDrug", &UIForDrag::isCanDrug)
        .Field("selfCanMove", &UIForDrag::selfCanMove)
        .Field("matching", &UIForDrag::matching)
        .Method("OnBeginDrag", &UIForDrag::OnBeginDrag, {"event"})
        .Method("OnDrag", &UIForDrag::OnDrag, {"event"})
        .Method("OnEndDrag", &UIForDrag::OnEndDrag, {"event"})
        .Method("OnDrop", &UIForDrag::OnDrop, {"event"});
    // Both are null until the listener's `Awake` has run. `MyCanvasGroup` stays null where the
    // object already had a `UIForDrag`, since the group is looked up only when the drag component
    // is added.
    listener.Property("MyUIForDrag", &DragListener::MyUIForDrag)
        .Property("MyCanvasGroup", &DragListener::MyCanvasGroup);

    host.Class<DragHelper, Component>("DragHelper")
        .Field("DragBegin", &DragHelper::DragBegin)
        .Field("Drag", &DragHelper::Drag)
        .Field("DragEnd", &DragHelper::DragEnd)
        .Method("OnBeginDrag", &DragHelper::OnBeginDrag, {"event"})
        .Method("OnDrag", &DragHelper::OnDrag, {"event"})
        .Method("OnEndDrag", &DragHelper::OnEndDrag, {"event"});
    // Needs no methods of its own: the event methods bound on `DragHelper` are virtual, so a call
    // through them reaches the overrides of this class.
    host.Class<GDragEventDispatcher, DragHelper>("GDragEventDispatcher");

    host.Class<PageView, Component>("PageView")
        .Field("OnPageChanged", &PageView::OnPageChanged)
        .Field("OnChangeHanlder", &PageView::OnChangeHanlder)
        .Field("content", &PageView::content)
        .Field("smooting", &PageView::smooting)
        .Field("sensitivity", &PageView::sensitivity)
        .Field("toggleList", &PageView::toggleList)
        .Method("ReSetPage", &PageView::ReSetPage)
        .Method("PageTo", &PageView::PageTo, {"index"})
        .Method("GetIndex", &PageView::GetIndex, {"index"})
        .Method("OnBeginDrag", &PageView::OnBeginDrag, {"event"})
        .Method("OnEndDrag", &PageView::OnEndDrag, {"event"});

    // `GetInstance` is called on the class itself; the other members need an instance.
    host.Class<CilckEventHelper, Component>("CilckEventHelper")
        .Static("GetInstance", &CilckEventHelper::GetInstance)
        .Method("StartCilck", &CilckEventHelper::StartCilck, {"handler"})
        .Field("sw", &CilckEventHelper::sw)
        .Field("news", &CilckEventHelper::news);
}

void BindChat(Space host) {
    // An abstract base that holds what the two boxes below share. `PutLight` is virtual, so this
    // one entry also reaches the override in `KeyBoardRich`.
    host.Class<ChatInputBox, Component>("ChatInputBox")
        .Field("realText", &ChatInputBox::realText)
        .Field("canInput", &ChatInputBox::canInput)
        .Field("InputWordsBackfun", &ChatInputBox::InputWordsBackfun)
        .Field("DeleteWordsBackfun", &ChatInputBox::DeleteWordsBackfun)
        .Method("OpenKeyBoard", &ChatInputBox::OpenKeyBoard)
        .Method("CloseKeyBoard", &ChatInputBox::CloseKeyBoard)
        .Method("PutBiaoqingText", &ChatInputBox::PutBiaoqingText, {"emoji"})
        .Method("ReplaceAllText", &ChatInputBox::ReplaceAllText, {"text"})
        .Method("InputWordsInit", &ChatInputBox::InputWordsInit, {"onCharacter", "onBackspace"})
        .Method("CleanAllText", &ChatInputBox::CleanAllText)
        .Method("PutLight", &ChatInputBox::PutLight);
    // `CleanLight` is bound on each box separately, because it takes no argument here and a flag
    // in `KeyBoardRich`.
    host.Class<KeyBoard, ChatInputBox>("KeyBoard").Method("CleanLight", &KeyBoard::CleanLight);
    host.Class<KeyBoardRich, ChatInputBox>("KeyBoardRich").Method("CleanLight", &KeyBoardRich::CleanLight, {"flag"});

    // `ImagePath` and `path` are two names for one member: what is written through either is read
    // through both.
    host.Class<RichText, Text>("RichText")
        .Static("IsLayoutMarker", &RichText::IsLayoutMarker, {"name"})
        .Static("TryGetTextEndpoints",
                [](std::optional<std::vector<Vector3>> positions) {
                    // Scripts pass bare positions, while the C++ function wants vertices, so each
                    // position is wrapped in a vertex whose other fields keep their defaults. A
                    // list that is not given counts as empty.
                    std::vector<UIVertex> vertices;
                    for (const Vector3& position : positions.value_or(std::vector<Vector3>()))
                        vertices.push_back({position});
                    const auto ends = RichText::TryGetTextEndpoints(vertices);
                    // The result has three parts in any case: whether there are endpoints, then
                    // the start and the end. Without endpoints the vectors are zero, so a script
                    // has to test the flag and not the vectors.
                    return std::tuple(ends.has_value(), ends ? ends->start : Vector2(0), ends ? ends->end : Vector2(0));
                },
                {"positions"})
        .Method("InputDataInit", &RichText::InputDataInit, {"onInputHeight", "onCaret"})
        .Method("ShowDataInit", &RichText::ShowDataInit, {"onStart", "onEnd"})
        .Method("FromDataInit", &RichText::FromDataInit, {"flag"})
        .Field("ImagePath", &RichText::path)
        .Field("path", &RichText::path)
        .Field("OnChangeInputHight", &RichText::OnChangeInputHight)
        .Field("ShowTextHightFun98", &RichText::ShowTextHightFun98)
        .Field("ShowTextHightFun99", &RichText::ShowTextHightFun99)
        .Field("fromFlag", &RichText::fromFlag)
        .Field("IsShowImage", &RichText::IsShowImage)
        .Field("funLoadSprite", &RichText::funLoadSprite)
        .Event("onHrefClick", &RichText::m_OnHrefClick);
}

// A function that makes a `TweenExp` with the callback that is its last argument, and has it run `method`.
template <class... Args>
auto Starter(void (TweenExp::*method)(Args...)) {
    // `Args` comes from the signature of `method`, so a `Transform&` stays a reference here. From
    // `MoveXYZ`, for example, comes a function of target, position, duration and callback.
    return [method](Args... arguments, LuaFunctionHandle luaCallBack) {
        const auto tween = std::make_shared<TweenExp>();
        // Stored before `method` runs, so that the callback is in place however soon the tween
        // ends.
        tween->luaHandler = std::move(luaCallBack);
        ((*tween).*method)(arguments...);
        // The caller gets the tween itself and can therefore call `Stop` on it later.
        return tween;
    };
}

void BindTweens(Space host) {
    auto starters = host.Statics("LuaTweenManager");
    auto tween = host.Class<TweenExp>("TweenExp");
    // A starter takes the tween's parameters and then the function that is called when it ends.
    const auto add = [&](const char* starter, const char* name, auto method, std::string_view to) {
        // Each call of `add` binds one C++ method in two forms. `MoveX` on `LuaTweenManager` makes
        // a new tween and takes the callback as its fourth argument; `MoveLocalX` on an existing
        // `TweenExp` takes three arguments and leaves `luaHandler` as it is.
        starters.Static(starter, Starter(method), {"target", to, "duration", "onComplete"});
        tween.Method(name, method, {"target", to, "duration"});
    };
    add("MoveToByVector3", "MoveXYZ", &TweenExp::MoveXYZ, "position");
    add("MoveX", "MoveLocalX", &TweenExp::MoveLocalX, "x");
    add("MoveY", "MoveLocalY", &TweenExp::MoveLocalY, "y");
    // The `Rect` names lead to the same methods as the two lines above, so both pairs move a
    // target alike. In the same way `DoLocalMove` below is `MoveXYZ` under another name.
    add("MoveRectX", "MoveRectLocalX", &TweenExp::MoveLocalX, "x");
    add("MoveRectY", "MoveRectLocalY", &TweenExp::MoveLocalY, "y");
    add("DoLocalMove", "DoLocalMove", &TweenExp::MoveXYZ, "position");
    add("DoLocalRotation", "DoLocalRotation", &TweenExp::DoLocalRotation, "rotation");
    add("DoLocalScale", "DoLocalScale", &TweenExp::DoLocalScale, "scale");
    add("DoMove", "DoMove", &TweenExp::DoMove, "position");
    // Bound by hand, since `add` supplies names for three parameters and a jump has a fourth, its
    // power.
    starters.Static("DoLocalJump", Starter(&TweenExp::DoLocalJump),
                    {"target", "position", "power", "duration", "onComplete"});
    tween.Method("DoLocalJump", &TweenExp::DoLocalJump, {"target", "position", "power", "duration"});

    // Packs the three numbers into a vector and goes on through the same starter as
    // `MoveToByVector3`, so the two differ only in how the position is given.
    starters.Static("MoveToByXYZ",
                    [](Transform& target, float x, float y, float z, float duration, LuaFunctionHandle done) {
                        return Starter(&TweenExp::MoveXYZ)(target, {x, y, z}, duration, std::move(done));
                    },
                    {"target", "x", "y", "z", "duration", "onComplete"});
    // A tween made this way has not been started. A script sets `luaHandler` if it wants to hear
    // of the end, and then calls one of the methods. `MoveXYZ` is entered here a second time, with
    // five parameters where the entry made by `add` has three.
    tween.Constructor([] { return std::make_shared<TweenExp>(); })
        .Method("MoveXYZ",
                [](TweenExp& self, Transform& target, float x, float y, float z, float duration) {
                    self.MoveXYZ(target, {x, y, z}, duration);
                },
                {"target", "x", "y", "z", "duration"})
        .Method("Stop", &TweenExp::Stop)
        .Field("luaHandler", &TweenExp::luaHandler);
}

}  // namespace

// Each function describes a base of its own before the classes derived from it, as with
// `DragHelper` and `GDragEventDispatcher`. None of the five names a base that another one
// describes, so they do not lean on each other's order in that respect.
void BindWidgets(ScriptSurface& surface) {
    BindLoopScroller(surface.Host());
    BindGridList(surface.Host());
    BindDrags(surface.Host());
    BindChat(surface.Host());
    BindTweens(surface.Host());
}

// This list and the bindings do not mirror each other. `CheckNameLengthScript`, `DragComponent`
// and `EmojiText` are entered here but have no script members above. `ChatInputBox` is bound but
// not entered, as it is abstract and cannot be created. A new component that scripts also use
// needs both.
void RegisterWidgetComponents(ComponentCatalog& catalog) {
    catalog.Add<CheckNameLengthScript>("CheckNameLengthScript")
        .Add<CilckEventHelper>("CilckEventHelper")
        .Add<DragComponent>("DragComponent")
        .Add<DragHelper>("DragHelper")
        .Add<DragListener>("DragListener")
        .Add<DynamicInfinityItem>("DynamicInfinityItem")
        .Add<DynamicInfinityListRenderer>("DynamicInfinityListRenderer")
        .Add<EmojiText>("EmojiText")
        .Add<GDragEventDispatcher>("GDragEventDispatcher")
        .Add<ItemRender>("ItemRender")
        .Add<KeyBoard>("KeyBoard")
        .Add<KeyBoardRich>("KeyBoardRich")
        .Add<PageView>("PageView")
        .Add<RichText>("RichText")
        .Add<UIForDrag>("UIForDrag")
        .Add<UILoopItem>("UILoopItem")
        .Add<UILoopScroller>("UILoopScroller");
}

}  // namespace torvane

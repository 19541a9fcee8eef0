// Components that pass the events of the control on their object to Lua functions. Each finds its control when it
// starts, and does nothing if there is none. An empty handler is skipped.
#pragma once

#include "binding/lua_value.h"
#include "engine/scene/component.h"

namespace torvane {

class InputFieldEventListener final : public Component {
public:
    // Both are given the text.
    LuaFunctionHandle OnValueChangedHandler;
    LuaFunctionHandle OnEndEditHandler;

private:
    void Start() override;
};

// Adds a button where there is none.
class ButtonEventListener final : public Component {
public:
    LuaFunctionHandle OnClickHandler;     // first, with the object's name
    LuaFunctionHandle OnReturnGoHandler;  // then, with the object

private:
    void Start() override;
};

class ScrollRectEventListener final : public Component {
public:
    LuaFunctionHandle OnValueChangedHandler;  // with the normalised position

private:
    void Start() override;
};

class DropdownEventListener final : public Component {
public:
    LuaFunctionHandle OnValueChangedHandler;  // with the index of the option

private:
    void Start() override;
};

class SliderEventListener final : public Component {
public:
    LuaFunctionHandle LuaCallBack;  // with the value

private:
    void Start() override;
};

}  // namespace torvane

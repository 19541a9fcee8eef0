#pragma once

#include <string>
#include <utility>

#include "support/lua/lua_test.h"
#include "support/ui/ui_driver.h"

namespace torvane {

// Adds the driver and a canvas to a fixture that runs Lua, and gives the scripts these globals:
//
//     canvas                                            the canvas's object
//     Box(name, parent, x, y, width, height[, graphic])  an object with a graphic, from its parent's lower left corner
//     Note(word)                                        a handler that notes the word, and a plain first argument
template <class Fixture>
class WithScriptedUi : public WithUi<Fixture> {
protected:
    explicit WithScriptedUi(std::initializer_list<BindFunction> bindings = {},
                            RuntimePlatform platform = RuntimePlatform::Desktop)
        : WithUi<Fixture>(bindings, platform), canvas(UiDriver::MakeCanvas()) {
        this->SetGlobal("canvas", &canvas.GetSceneObject());
        this->Lua(R"(
            heard = {}
            function Note(word)
                return function(value)
                    local plain = value ~= nil and type(value) ~= 'userdata'
                    heard[#heard + 1] = plain and word .. '=' .. tostring(value) or word
                end
            end
            function Box(name, parent, x, y, width, height, graphic)
                local object = Ploxa.SceneObject(name)
                object:AddComponent(graphic or Ploxa.Image)
                local rect, zero = object.Transform, Ploxa.Vector2(0, 0)
                rect:SetParent(parent.Transform, false)
                rect.AnchorMin, rect.AnchorMax, rect.Pivot = zero, zero, zero
                rect.SizeDelta, rect.AnchoredPosition = Ploxa.Vector2(width, height), Ploxa.Vector2(x, y)
                return object
            end
        )");
    }

    // What was noted since the last call, joined by spaces.
    std::string Heard() {
        return this->Lua("local all = table.concat(heard, ' '); heard = {}; return all")[0].template As<std::string>();
    }

    Canvas& canvas;
};

}  // namespace torvane

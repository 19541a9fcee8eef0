#pragma once

#include <map>
#include <memory>

#include "binding/lua_value.h"
#include "engine/scene/component.h"

namespace torvane {

// Ties its object to the global Lua table of the same name, whose `Awake`, `Start` and `OnClick` it calls where they
// exist, and keeps the click handlers of that object's buttons. Its destruction asks for a memory clean-up.
class LuaBehaviour final : public Component {
public:
    LuaBehaviour();
    ~LuaBehaviour() override;

    void OnClick();
    void OnClickEvent(SceneObject* object);

    // Has a click on the object's button call `function` with the object, in place of any earlier function. It lasts
    // until this behaviour, the object, its button or the Lua host goes. A dead object or no function is ignored.
    void AddClick(Ref<SceneObject> object, LuaFunctionHandle function);
    void RemoveClick(Ref<SceneObject> object);
    void ClearClick();

private:
    struct ClickBinding;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    std::map<int, std::shared_ptr<ClickBinding>> buttons;  // by the instance id of the button's object
};

}  // namespace torvane

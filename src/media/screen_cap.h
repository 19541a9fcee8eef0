#pragma once

#include <optional>
#include <string>

#include "binding/lua_value.h"
#include "engine/render/camera.h"

namespace torvane {

// Sits on a camera and saves the middle of the screen as it is when that camera has drawn: without what later cameras
// and overlay canvases add. Main thread only.
class ScreenCap final : public Component {
public:
    // Arms one capture into `Util::DataPath` + fileName + ".png", in place of one that has not been reported yet.
    // `luaHandler` gets the path in the frame after it. The place (x, y) has no effect.
    //
    // ArgumentException for a size that is not sound or a name that leads out of that folder; InvalidOperationException
    // when the object has no camera.
    void Init(float x, float y, float width, float height, const std::string& fileName, LuaFunctionHandle luaHandler);

private:
    struct Capture {
        Vector2 size;
        std::string path;
        LuaFunctionHandle luaHandler;
        bool isScreenShot = false;  // the file is written
    };

    void Update() override;
    void OnPostRender();

    Ref<Camera> camera;  // the one that is being listened to
    std::optional<Capture> pending;
};

}  // namespace torvane

#pragma once

#include "chat/bindings.h"
#include "core/bindings.h"
#include "engine/scene/scene_object.h"
#include "media/bindings.h"
#include "platform/bindings.h"
#include "support/host/host_test.h"

namespace torvane {

// A Lua host on an Android phone without a native layer. `note(...)` writes its arguments down for `Notes`.
class MediaTest : public HostTest {
protected:
    MediaTest() : HostTest({BindCore, BindPlatform, BindChat, BindMedia}, RuntimePlatform::Android) {
        Lua("notes = {}; function note(...) notes[#notes + 1] = table.concat({...}, ',') end");
    }

    std::vector<std::string> Notes() { return Eval<std::vector<std::string>>("notes"); }
    [[nodiscard]] bool AwaitNotes(size_t count) {
        return StepUntil([&] { return Notes().size() >= count; });
    }
    // Waits for an error that holds `text`, and claims it.
    [[nodiscard]] bool AwaitError(std::string_view text) {
        return StepUntil([&] { return log.TakeErrors(text) > 0; });
    }
};

}  // namespace torvane

/*
 * Keeps the script-changeable variables and the notch rectangle in slots, creating nothing at the
 * call site.
 */
#include "core/game_const.h"

#include "core/util.h"
#include "engine/scene/engine.h"

namespace torvane::GameConst {
namespace {

struct Notch {
    std::optional<std::string> rect;
};

}  // namespace

Variables& Values() { return Slot<Variables>(); }

std::string FrameworkRoot() { return Application::DataPath() + "/"; }

bool IsLiuHai() { return LiuHaiRect().has_value(); }
const std::optional<std::string>& LiuHaiRect() { return Slot<Notch>().rect; }

// Any report counts, even an empty text: from then on `IsLiuHai` is true, and a later report only
// replaces the rectangle.
void SetLiuHai(const std::string& rect) {
    Slot<Notch>().rect = rect;
    Util::Log("SetLiuHai exex==================:" + rect);
}

}  // namespace torvane::GameConst

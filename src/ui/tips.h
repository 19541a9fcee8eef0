// The two one-button dialogs of the start scene. Their buttons work before the Lua host starts and after it closes.
// Main thread only.
//
// A confirm hides the dialog and then runs its action, which stays until the next tip replaces it. There is no queue:
// the last caller wins. A dialog that is not bound to the scene draws nothing but can still be confirmed.
#pragma once

#include <optional>
#include <string>

#include "base/action.h"

namespace torvane {

class Transform;

// Reports a failure during the start and offers a retry. It is bound on a phone only. Every message also goes to the
// log as a warning, "[UpdateTip] " and the message.
namespace UpdateTip {

void Init(Transform& container);
void TipNet(std::string tip, Action<> sureHandler);
// The dialog has no control that runs `cancelHandler`.
void Tip(std::string tip, Action<> sureHandler, Action<> cancelHandler);
void Hide();

// What a click on the button does.
void OnSureHandler();
// The message that waits for a confirm, if any.
const std::optional<std::string>& Message();

}  // namespace UpdateTip

// Tells of a lost connection. The scripts raise it.
namespace ConnectTip {

void Init(Transform& container);
void TipNet(Action<> sureHandler);
void Hide();

// What a click on the button does.
void OnSureHandler();

}  // namespace ConnectTip
}  // namespace torvane

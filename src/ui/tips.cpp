#include "ui/tips.h"

#include "engine/scene/engine.h"

namespace torvane {
namespace {

struct UpdateDialog {
    std::optional<std::string> message;
    Action<> OnSureCallBack;
    Action<> OnCancelcallBack;
};

struct ConnectDialog {
    Action<> OnSureCallBack;
};

}  // namespace

void UpdateTip::TipNet(std::string tip, Action<> sureHandler) {
    Slot<UpdateDialog>().OnSureCallBack = std::move(sureHandler);
    Slot<UpdateDialog>().message = std::move(tip);
}

void UpdateTip::Tip(std::string tip, Action<> sureHandler, Action<> cancelHandler) {
    Slot<UpdateDialog>().OnCancelcallBack = std::move(cancelHandler);
    TipNet(std::move(tip), std::move(sureHandler));
}

void UpdateTip::Hide() { Slot<UpdateDialog>().message.reset(); }

void UpdateTip::OnSureHandler() {
    Hide();
    Slot<UpdateDialog>().OnSureCallBack();
}

const std::optional<std::string>& UpdateTip::Message() { return Slot<UpdateDialog>().message; }

void ConnectTip::TipNet(Action<> sureHandler) { Slot<ConnectDialog>().OnSureCallBack = std::move(sureHandler); }

void ConnectTip::Hide() {}

void ConnectTip::OnSureHandler() {
    Hide();
    Slot<ConnectDialog>().OnSureCallBack();
}

}  // namespace torvane

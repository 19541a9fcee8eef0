/*
 * Gives each declared iOS function a made-up behaviour, looked up by the function's name. A
 * behaviour returns text at once or queues messages to the scene object "IOSManager" through the
 * `Handset` slot. Functions that the table does not list are defined as well, and only log their
 * name.
 */
#include <fmt/format.h>

#include <map>

#include "engine/native/ios.h"
#include "engine/native/simulated/handset.h"
#include "engine/native/simulated/layers.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

using Arguments = NativeArguments;

// Returns "" so that a behaviour can end with `return Answer(...)` when it has no text to give
// directly.
std::string Answer(std::string_view member, std::string_view text) {
    Slot<Handset>().Answer("IOSManager", member, text);
    return "";
}

Ios::Function Gives(std::string_view text) {
    return [=](Arguments) { return std::string(text); };
}

// Keeps the views without copying, so both texts must outlive the function. The table passes
// literals and `Handset` constants.
Ios::Function Answers(std::string_view member, std::string_view text) {
    return [=](Arguments) { return Answer(member, text); };
}

Ios::Function AnswersWithPicture(std::string_view member) {
    return [=](Arguments) { return Answer(member, Slot<Handset>().PictureFile()); };
}

std::map<std::string_view, Ios::Function> Behaviours() {
    const Ios::Function shared = Answers("WeChatShareResult", "simulated|success|");
    return {
        {"AuthorizeWx", Answers("AuthorizeToWx", "simulated-wechat-code")},
        {"DingTalkAuthorize", Answers("dingTalkAuthorizeCode", "simulated-dingtalk-code")},
        {"xianliaoAuthorize", Answers("xianliaoAuthorizeCode", "simulated-xianliao-code")},
        {"sharePic", shared},
        {"shareWeb", shared},
        {"sharePicTimeLine", shared},
        {"shareWebTimeLine", shared},
        {"ApplePayRequest", Answers("ApplePayResult", Handset::PaymentStatus)},

        {"getSysPhoto", AnswersWithPicture("GetSysPath")},
        {"IOS_OpenCamera", AnswersWithPicture("GetImagePath")},
        {"IOS_OpenAlbum", AnswersWithPicture("GetImagePath")},
        {"screenShot", AnswersWithPicture("ScreenShotPath")},
        {"getPhotoBook", Answers("PhotoBook", Handset::Contact)},
        {"saveImageToAlbum", [](Arguments a) { return Answer("AlbumImageSaveResult", TextArgument(a, 1) + "|SAVED"); }},
        {"Qcode",
         [](Arguments) {
             Answer("setQcode", Handset::QrContent);
             return Answer("ScanfQRCode", Handset::QrContent);
         }},

        {"pcmPlayer", [](Arguments a) { return Answer("pcmover", TextArgument(a)); }},
        {"baiduYuyinCancel", Answers("BaiduYuyinExit", "")},
        {"baiduYuyinStop",
         [](Arguments) {
             // Sent in this order, and the queue keeps it: the words first, then the recording's
             // path.
             Answer("BaiduYuyinData", Handset::Speech);
             return Answer("BaiduYuyinEnd", Slot<Handset>().VoiceFile());
         }},

        {"copyStr", [](Arguments a) { return Slot<Handset>().clipboard = TextArgument(a); }},
        {"pasteStr", [](Arguments) { return Slot<Handset>().clipboard; }},
        {"getDeviceIDInKey", Gives(Handset::DeviceId)},
        {"GetCachedSchemeInfo", [](Arguments) { return Application::LaunchUrl(); }},
        {"startLocation",
         [](Arguments) {
             // Longitude comes first: the text is "56.78,12.34". The address that follows joins
             // province, city and district without separators.
             Answer("LocateIOSGPS", fmt::format("{},{}", Handset::Longitude, Handset::Latitude));
             return Answer("address", fmt::format("{}{}{}", Handset::Province, Handset::City, Handset::District));
         }},
    };
}

}  // namespace

void SimulateIosLayer() {
    // Makes the handset now. Its constructor sets the device's model and name, which would
    // otherwise wait for the first call that needs it.
    Slot<Handset>();
    auto behaviours = Behaviours();
    for (const Ios::Declaration& declared : Ios::Declarations()) {
        // `operator[]` adds an empty function for a name that is not listed, which the test of
        // `behaviour` below catches. The lambda refers to `declared`, so the list of declarations
        // must outlive it.
        Ios::Define(declared.name, [&declared, behaviour = behaviours[declared.name]](Arguments arguments) {
            Handset::LogCall(declared.name);
            const std::string text = behaviour ? behaviour(arguments) : "";
            // Drops the text of a function declared without one. The behaviour of "copyStr", for
            // example, returns the text it has just copied.
            return declared.givesText ? text : "";
        });
    }
}

}  // namespace torvane

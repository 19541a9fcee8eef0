/*
 * Answers the engine's Java calls from a table that is filled once, at construction.
 * `ImitationJava` passes calls and field reads to `Respond`, which looks up the class and member
 * and runs the behaviour it finds. A behaviour gives a value, changes a little state, or queues
 * work on the `Handset` thread. That work then sends a message to a scene object or calls a Java
 * listener. After construction the table is only read, so both threads may look things up in it.
 */
#include <fmt/format.h>

#include <map>
#include <set>

#include "engine/native/simulated/handset.h"
#include "engine/native/simulated/imitation_java.h"
#include "engine/native/simulated/layers.h"
#include "engine/native/simulated/vault.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

using Request = const ImitationJava::Request&;
using Behaviour = ImitationJava::Responder;

// The calls that come from the phone's own thread, about the window and the location fix, give constants. All others
// come from the main thread, so the state here needs no lock.
class AndroidLayer {
public:
    // Runs when all members exist, including those declared further down, so the `Add` methods can
    // use `java`, `handset` and `behaviours` freely.
    AndroidLayer() {
        AddSystem();
        AddSignInAndPayment();
        AddPickers();
        AddSpeech();
        AddLocation();
        AddEditBox();
        AddAttribution();
    }

    const std::shared_ptr<ImitationJava> java =
        std::make_shared<ImitationJava>([this](Request request) { return Respond(request); });

private:
    NativeValue Respond(Request request) const {
        // Drops the package: "android.os.Build$VERSION" becomes "Build$VERSION". Without a dot
        // `rfind` gives `npos`, and `npos + 1` wraps to 0, which keeps the whole name.
        const std::string_view simpleName = request.className.substr(request.className.rfind('.') + 1);
        const std::string name = fmt::format("{}.{}", simpleName, request.member);
        // Field reads are not logged. Of a call only the name is, since arguments can hold what a
        // script puts in the login store.
        if (!request.isField) Handset::LogCall(name);
        const auto found = behaviours.find(name);
        // Constructions arrive here too, with "<init>" as the member. None is listed, so they get
        // a null that nobody reads.
        return found == behaviours.end() ? NativeValue() : found->second(request);
    }

    // For calls without a result: the caller gets null.
    void Does(std::string name, std::function<void(Request)> action) {
        behaviours[std::move(name)] = [action = std::move(action)](Request request) {
            action(request);
            return NativeValue();
        };
    }
    void Gives(std::string name, NativeValue value) {
        behaviours[std::move(name)] = [value = std::move(value)](Request) { return value; };
    }
    // The object is made once, at registration, so repeated calls give the same one.
    void GivesObject(std::string name, std::string_view className) {
        Gives(std::move(name), java->MakeObject(className));
    }
    // The lambda keeps the views and not copies of the text, so both must outlive the table.
    // Callers pass literals and `Handset` constants.
    void Answers(std::string name, std::string_view member, std::string_view text) {
        Does(std::move(name), [=, this](Request) { Answer(member, text); });
    }
    // The file is asked for when the call comes, so no picture is drawn until a script wants one.
    void AnswersWithPicture(std::string name, std::string_view member) {
        Does(std::move(name), [=, this](Request) { Answer(member, handset.PictureFile()); });
    }
    // Sends to the scene object named "android". The message passes through the phone's thread and
    // then the inbox, so a script gets it in a later delivery and never inside its own call.
    void Answer(std::string_view member, std::string_view text) { handset.Answer("android", member, text); }

    void AddSystem() {
        GivesObject("TorvanePlayer.currentActivity", "Activity");
        GivesObject("Activity.getApplicationContext", "Context");
        GivesObject("Activity.getPlayerView", "View");
        GivesObject("Activity.getWindow", "Window");
        GivesObject("Window.getDecorView", "View");
        GivesObject("Window.getInsetsController", "WindowInsetsController");
        Gives("Build$VERSION.SDK_INT", 33);
        Gives("WindowInsets$Type.navigationBars", 2);
        // The runnable is taken out of the arguments now, because the work may run after this call
        // has returned.
        Does("Activity.runOnUiThread", [this](Request request) {
            handset.Later([runnable = request.arguments[0].As<JavaObject>()] { runnable.Call("run"); });
        });

        // There is no soft keyboard, so all of the screen is visible.
        behaviours["Rect.height"] = [](Request) { return Screen::Height(); };
        Gives("Keyboardplugin.OpenKeyBoard", "simulated-keyboard");
        Gives("Activity.GetImei", Handset::DeviceId);
        behaviours["Activity.scheme"] = [](Request) { return Application::LaunchUrl(); };
        Does("Activity.stringCopy", [this](Request request) { handset.clipboard = TextArgument(request.arguments); });
        behaviours["Activity.stringPaste"] = [this](Request) { return handset.clipboard; };

        // The simulated user grants what is asked for.
        behaviours["Activity.checkSelfPermission"] = [this](Request request) {
            // 0 and -1 are Android's PERMISSION_GRANTED and PERMISSION_DENIED.
            // `Permissions::IsGranted` compares with 0.
            return granted.contains(TextArgument(request.arguments)) ? 0 : -1;
        };
        // Takes a list of permissions and a listener. Each permission is recorded here, on the
        // main thread, before its callback is queued, so a check made right after the request
        // already succeeds. The listener hears once for each permission, as `Permissions::Answer`
        // expects.
        Does("Activity.askPermissions", [this](Request request) {
            for (const std::string& permission : request.arguments[0].As<NativeValue::Texts>()) {
                granted.insert(permission);
                handset.Later([permission, listener = request.arguments[1].As<JavaObject>()] {
                    listener.Call("onGranted", permission);
                });
            }
        });
    }

    void AddSignInAndPayment() {
        Answers("PloxaCall.WXLogin", "WeChatUserAgree", "simulated-wechat-code");
        Answers("PloxaCall.DdLogin", "DDChatUserAgree", "simulated-dingtalk-code");
        Answers("PloxaCall.XlLogin", "XlUserAgree", "simulated-xianliao-code");
        Answers("PloxaCall.AppWxfq", "WeChatfq", Handset::PaymentStatus);
        Answers("Activity.AppAlifq", "AppAlifq", Handset::PaymentStatus);
        // The slot's name is argument 1 and, for a write, the value is argument 2. Argument 0 is
        // not used.
        behaviours["TorvaneSecureLoginStore.read"] = [this](Request request) {
            return vault.Read(TextArgument(request.arguments, 1));
        };
        behaviours["TorvaneSecureLoginStore.write"] = [this](Request request) {
            vault.Write(TextArgument(request.arguments, 1), TextArgument(request.arguments, 2));
            return true;
        };
    }

    void AddPickers() {
        AnswersWithPicture("SafeImagePickerActivity.open", "GetImagePath");
        AnswersWithPicture("SafeImagePickerActivity.openChat", "photoCrap");
        AnswersWithPicture("Activity.OpenCamera", "photoCrap");
        AnswersWithPicture("Activity.PhotoSelect", "GetSelectImages");
        AnswersWithPicture("Activity.SelectSystemPhoto", "PutPhoto");
        AnswersWithPicture("Activity.screenShot", "ScreenShotPath");
        Answers("Activity.getPhotoBook", "PhotoBook", Handset::Contact);
        Does("Activity.Qcode", [this](Request) {
            Answer("setQcode", Handset::QrContent);
            Answer("ScanfQRCode", Handset::QrContent);
        });
    }

    void AddSpeech() {
        Gives("Activity.audioPermission", "simulated-granted");
        Answers("Activity.baiduYuyinCancel", "BaiduYuyinExit", "");
        // The phone's queue keeps the order of sending, so the recognised words arrive before the
        // path of the recording.
        Does("Activity.baiduYuyinStop", [this](Request) {
            Answer("BaiduYuyinData", Handset::Speech);
            Answer("BaiduYuyinEnd", handset.VoiceFile());
        });
        // Nothing is played. The end of playback is reported straight away, with the caller's own
        // text echoed back.
        Does("PloxaCall.PcmPlayer",
             [this](Request request) { Answer("PlayPcmOver", TextArgument(request.arguments)); });
    }

    void AddLocation() {
        // Only remembers the listener. It has to be set before `startLocation`, which uses the one
        // known at that moment.
        Does("AMapLocationClient.setLocationListener",
             [this](Request request) { locationListener = request.arguments[0].As<JavaObject>(); });
        Does("AMapLocationClient.startLocation", [this](Request) {
            // The listener is copied and the fix made here, on the main thread, so the phone's
            // thread never reads `locationListener`.
            handset.Later([listener = locationListener, fix = java->MakeObject("AMapLocation")] {
                listener.Call("onLocationChanged", fix);
            });
        });
        // The fix holds no data itself. Its getters are looked up by class, so every fix reports
        // these constants. Code 0 means success.
        Gives("AMapLocation.getErrorCode", 0);
        Gives("AMapLocation.getCountry", Handset::Country);
        Gives("AMapLocation.getProvince", Handset::Province);
        Gives("AMapLocation.getCity", Handset::City);
        Gives("AMapLocation.getDistrict", Handset::District);
        Gives("AMapLocation.getLatitude", Handset::Latitude);
        Gives("AMapLocation.getLongitude", Handset::Longitude);
    }

    // A field that gets the focus is typed into and submitted.
    void AddEditBox() {
        // Ties a field's instance number to the scene object named by its first argument. After
        // `Init` on instance 7 with "NameField", a `SetFocus` on instance 7 sends its messages to
        // "NameField".
        Does("NativeEditBox.Init",
             [this](Request request) { editBoxes[request.instance] = TextArgument(request.arguments); });
        Does("NativeEditBox.Destroy", [this](Request request) { editBoxes.erase(request.instance); });
        Does("NativeEditBox.SetFocus", [this](Request request) {
            // Plays a whole edit in the order of a real one: focus, typing, submit, end. All four
            // messages carry the same text. `at` throws for a field that was never initialised or
            // is already destroyed.
            for (const auto* member :
                 {"Android_GotFocus", "Android_TextChanged", "Android_SubmitPressed", "Android_DidEnd"}) {
                handset.Answer(editBoxes.at(request.instance), member, "模拟输入");
            }
        });
    }

    void AddAttribution() {
        GivesObject("Activity.getIntent", "Intent");
        behaviours["Intent.toUri"] = [](Request) { return Application::LaunchUrl(); };
        // These answers go to the object "Sharetrace", not to "android". The install trace always
        // answers.
        Does("SharetraceWrapper.getInstallTrace", [this](Request) {
            handset.Answer("Sharetrace", "OnInstallTrace", R"({"code":200,"paramsData":"simulated=install"})");
        });
        Does("SharetraceWrapper.getWakeup", [this](Request) {
            // Without a launch link there was no wake-up to report, so the script hears nothing.
            if (Application::LaunchUrl().empty()) return;
            handset.Answer("Sharetrace", "OnWakeupTrace", R"({"code":200,"paramsData":"simulated=wakeup"})");
        });
    }

    // Must stay above `vault`: members are initialised in order of declaration, and the vault
    // takes its folder from the handset.
    Handset& handset = Slot<Handset>();
    const Vault vault{handset.Folder()};
    std::map<std::string, Behaviour> behaviours;  // by "SimpleClassName.member"
    std::set<std::string> granted;
    std::map<int, std::string> editBoxes;  // the scene object that each native field reports to
    JavaObject locationListener;
};

}  // namespace

// The layer stays in its slot, as the responder inside `java` points back to it.
void SimulateAndroidLayer() { Java::Install(Slot<AndroidLayer>().java); }

}  // namespace torvane

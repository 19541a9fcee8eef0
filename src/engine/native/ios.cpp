/*
 * Checks calls to named iOS functions against a fixed table of signatures and passes them to the
 * implementation registered under the name. Defining, querying and calling all go through Find, so
 * an unknown name raises before the registry is touched. Call spells its arguments as letters and
 * compares them with the declaration before it looks for an implementation, so a wrong call raises
 * even where nothing is defined.
 */
#include "engine/native/ios.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/scene/engine.h"

namespace torvane::Ios {
namespace {

constexpr bool GivesText = true;

// Each entry is the contract for both sides: change its letters together with the callers and the
// C function. The search is linear, so the order of the entries is free.
constexpr Declaration Table[] = {
    // Sign-in
    {"AuthorizeWx", ""},
    {"DingTalkAuthorize", ""},
    {"xianliaoAuthorize", ""},
    // Sharing
    {"sharePic", "s"},                  // path
    {"shareWeb", "ssss"},               // path, web, title, description
    {"sharePicTimeLine", "s"},          // path
    {"shareWebTimeLine", "ssss"},       // filepath, webUrl, title, description
    {"ShareMessageToDingTalk", "s"},    // msg
    {"ShareImageToDingTalk", "s"},      // path
    {"ShareWebToDingTalk", "ssss"},     // path, url, title, description
    {"shareTextToXianLiao", "s"},       // text
    {"shareImageToXianLiao", "s"},      // imgurl
    {"shareWebToXianLiao", "ssss"},     // url, title, linkDes, imgurl
    {"shareAppToXianLiao", "sssssss"},  // roomtoken, roomId, title, text, imageUrl, Android's and iOS's download URL
    // Pictures
    {"getSysPhoto", ""},
    {"IOS_OpenCamera", "b"},
    {"IOS_OpenAlbum", "b"},
    {"getPhotoBook", ""},
    {"showPhoto", "ssib"},  // path, themPath, indexsize, flag
    {"getCameraPermission", ""},
    {"scanImageForfq", "ssb"},  // path1, path2, isz
    {"Qcode", ""},
    {"saveImageToAlbum", "ss"},  // path, requestId
    // Voice and speech
    {"pcmPlayer", "s"},  // path
    {"stopPcmPlayer", ""},
    {"baiduYuyinStart", "s"},  // localPcmUrl
    {"baiduYuyinStop", ""},
    {"baiduYuyinCancel", ""},
    // Text and keyboard
    {"copyStr", "s"},
    {"pasteStr", "", GivesText},
    {"changeKeyboardStateToChat", "b"},  // inChat
    {"EngineKeyboard_Hide", ""},
    // App and device
    {"showWeb", "ssssb"},  // webUrl, title, description, iconpath, flag
    {"playMovie", "s"},    // videoUrl
    {"instertApp", "s"},   // path
    {"initStart", ""},
    {"startLocation", ""},
    {"sendMessage", "ss"},  // num, msg
    {"getDeviceIDInKey", "", GivesText},
    {"GetLoginBtnListIOS", "", GivesText},
    {"GetCachedSchemeInfo", "", GivesText},
    {"screenShot", ""},
    {"unScreenShot", ""},
    // Payment
    {"ApplePayRequest", "s"},  // num
};

struct Definitions : std::map<std::string_view, Function> {};

char LetterOf(const NativeValue& value) {
    if (std::holds_alternative<std::string>(value.Get())) return 's';
    if (std::holds_alternative<int32_t>(value.Get())) return 'i';
    // No declaration contains '?', so a value of another kind, such as a 64-bit integer, fails the
    // comparison.
    return std::holds_alternative<bool>(value.Get()) ? 'b' : '?';
}

}  // namespace

std::span<const Declaration> Declarations() { return Table; }

const Declaration& Find(std::string_view name) {
    const auto* found = std::ranges::find(Table, name, &Declaration::name);
    if (found == std::end(Table)) throw ArgumentException(fmt::format("The iOS layer has no function '{}'.", name));
    return *found;
}

void detail::RequireDeclared(const Declaration& declaration) {
    const Declaration& declared = Find(declaration.name);
    // Compares the letters as a whole, so count, order and kinds must agree: three texts for
    // `shareWeb` give "sss" against "ssss" and raise.
    if (declared.parameters != declaration.parameters || declared.givesText != declaration.givesText) {
        throw ArgumentException(fmt::format("The iOS function '{}' has another signature.", declaration.name));
    }
}

// The key is the table's own view, not the caller's `name`, whose characters may be gone after
// this call. Defining a name again replaces the earlier function.
void Define(std::string_view name, Function function) { Slot<Definitions>()[Find(name).name] = std::move(function); }

// The lookup adds an empty function for a declared name that is not defined yet, and an empty
// function reads as false.
bool IsDefined(std::string_view name) { return static_cast<bool>(Slot<Definitions>()[Find(name).name]); }

std::string Call(std::string_view name, NativeArguments arguments) {
    std::vector<NativeValue> passed;
    std::string letters;
    for (const NativeValue& argument : arguments) {
        // Done before the letter is taken, so a null counts as 's': it fits a text parameter but
        // is refused for an 'i' or a 'b'.
        passed.push_back(argument.IsNull() ? "" : argument);
        letters += LetterOf(passed.back());
    }
    const Declaration& declared = Find(name);
    // Hands the declared `givesText` back in, so only the letters can differ here.
    detail::RequireDeclared({name, letters, declared.givesText});
    const Function& function = Slot<Definitions>()[declared.name];
    // `passed` lives until this returns, and so do the C strings that a function made by the typed
    // Define takes from it.
    return function ? function(passed) : "";
}

}  // namespace torvane::Ios

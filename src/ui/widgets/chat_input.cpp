/*
 * Turns the keys of each frame into changes of the message and calls to scripts. `Update` first
 * lets the subclass choose between text and placeholder, then hands the collected units one by one
 * to `Take`, which appends a character or passes a deletion or a send on. Every change of
 * `realText` made here is followed by a redraw, since the text element holds its own framed copy.
 */
#include "ui/widgets/chat_input.h"

#include <algorithm>
#include <utility>

#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "engine/native/java.h"
#include "engine/scene/application.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"
#include "lua/lua_manager.h"

namespace torvane {
namespace {

// The units that become "?": surrogates, and the dingbats.
constexpr std::pair<char16_t, char16_t> patterns[] = {{0xD800, 0xDFFF}, {0x2702, 0x27B0}};

// Events are read in order, so a letter typed before a backspace is also handled before it.
std::u16string UnitsTypedInThisFrame() {
    std::u16string units;
    for (const Input::Event& event : Input::Events()) {
        if (const auto* typed = std::get_if<Input::TextEvent>(&event)) units += ToUtf16(typed->text);
        const auto* key = std::get_if<Input::KeyEvent>(&event);
        if (key && key->down && key->key == KeyCode::Backspace) units += u'\b';
        if (key && key->down && key->key == KeyCode::Return) units += u'\r';
    }
    return units;
}

}  // namespace

void ChatInputBox::OpenKeyBoard() {
    if (Application::Platform() != RuntimePlatform::Android) return;
    const auto context = Java::CurrentActivity().Call<JavaObject>("getApplicationContext");
    const JavaObject plugin = Java::Class("com.brindlecor.app2.Keyboardplugin");
    Log::Info(plugin.Call<std::optional<std::string>>("OpenKeyBoard", context).value_or(""));
}

void ChatInputBox::InputWordsInit(LuaFunctionHandle onCharacter, LuaFunctionHandle onBackspace) {
    InputWordsBackfun = std::move(onCharacter);
    DeleteWordsBackfun = std::move(onBackspace);
}

void ChatInputBox::PutBiaoqingText(const std::string& bqstr) {
    if (!canInput) return;
    realText += bqstr;
    ShowFramed();
}

void ChatInputBox::ReplaceAllText(std::string allstr) {
    realText = std::move(allstr);
    canInput = true;
    ShowFramed();
}

void ChatInputBox::CleanAllText() {
    realText.clear();
    canInput = true;
    Show("");
}

void ChatInputBox::Show(std::string shown) const {
    if (text) text->SetText(std::move(shown));
}

void ChatInputBox::ShowFramed() const { Show(std::string(flagStr).append(realText).append(lightStr)); }

void ChatInputBox::Present(bool showText) const {
    if (placeholder) placeholder->GetSceneObject().SetActive(!showText);
    if (text) text->GetSceneObject().SetActive(showText);
}

void ChatInputBox::Update() {
    if (text) UpdatePlaceholder();
    // Comes after the placeholder's update, which an iPhone still needs.
    if (Application::Platform() == RuntimePlatform::IPhone) return;
    for (const char16_t unit : UnitsTypedInThisFrame()) {
        // A handler that fails must not cost the player the keys that follow.
        bool goOn = true;
        // When `Take` throws, `goOn` keeps its true, and the loop continues.
        Log::Guard([&] { goOn = Take(unit); });
        if (!goOn || IsDestroyed()) return;
    }
}

// False when the rest of the frame's units are to be dropped.
bool ChatInputBox::Take(char16_t unit) {
    // Deleting and sending come before the test of `canInput`, so they work while input is off.
    if (unit == u'\b') {
        DeleteWordsBackfun();
    } else if (unit == u'\n' || unit == u'\r') {
        Util::CallMethodNoReturn("ChatPart", "OnSendKeyboardInter");
    } else {
        if (!canInput) return false;
        const auto holds = [unit](const auto& range) { return unit >= range.first && unit <= range.second; };
        const std::string character = std::ranges::any_of(patterns, holds) ? "?" : FromUtf16({&unit, 1});
        // Appended first, so that the handler finds the character already in `realText`.
        PutBiaoqingText(character);
        InputWordsBackfun(character);
    }
    return true;
}

void ChatInputBox::Describe(Fields& fields) {
    fields("text", text);
    fields("placeholder", placeholder);
    fields("realText", realText);
    fields("canInput", canInput);
}

void KeyBoard::UpdatePlaceholder() {
    // Looks at the shown text, tags included: an empty message with its caret counts as text.
    const bool empty = text->GetText().empty();
    const Text* due = empty ? placeholder.Get() : text.Get();
    if (due && !due->GetSceneObject().ActiveSelf()) Present(!empty);
}

void KeyBoardRich::PutLight() {
    ChatInputBox::PutLight();
    IsNeedShowLightImg = true;
}

void KeyBoardRich::CleanLight(bool flag) {
    Show(realText);
    IsNeedShowLightImg = flag;
}

void KeyBoardRich::UpdatePlaceholder() {
    // Looks at the message alone, so for an empty one the flag decides whether the caret is seen.
    if (realText.empty()) return Present(IsNeedShowLightImg);
    if (!text->GetSceneObject().ActiveSelf()) Present(true);
}

void KeyBoardRich::Describe(Fields& fields) {
    ChatInputBox::Describe(fields);
    fields("IsNeedShowLightImg", IsNeedShowLightImg);
}

}  // namespace torvane

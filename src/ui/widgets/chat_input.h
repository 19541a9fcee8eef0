// The boxes in which chat messages are composed. A box appends what is typed to its own copy of the text and shows that
// between two tags; the scripts do all deleting and sending. On an iPhone the native layer reports the keys to the
// scripts instead, and the box takes none.
#pragma once

#include <string>
#include <string_view>

#include "binding/lua_value.h"
#include "engine/canvas/text.h"

namespace torvane {

class ChatInputBox : public Component {
public:
    Ref<Text> text;
    Ref<Text> placeholder;
    // The message, without the box's own tags.
    std::string realText;
    // Off, typed characters and stickers are dropped.
    bool canInput = true;
    LuaFunctionHandle InputWordsBackfun;   // (character)
    LuaFunctionHandle DeleteWordsBackfun;  // (), for each backspace

    // On Android, has the keyboard plug-in open or close the soft keyboard, as it sees fit.
    void OpenKeyBoard();
    void CloseKeyBoard() { OpenKeyBoard(); }

    void InputWordsInit(LuaFunctionHandle onCharacter, LuaFunctionHandle onBackspace);
    // Appends a sticker's tag, and tells no handler.
    void PutBiaoqingText(const std::string& bqstr);
    // These two also allow input again.
    void ReplaceAllText(std::string allstr);
    void CleanAllText();
    // Shows the message with the caret.
    virtual void PutLight() { ShowFramed(); }

    void Describe(Fields& fields) override;

protected:
    ChatInputBox(std::string_view flagStr, std::string_view lightStr) : flagStr(flagStr), lightStr(lightStr) {}

    void Show(std::string shown) const;
    // Activates the text's object or the placeholder's, and deactivates the other.
    void Present(bool showText) const;

private:
    virtual void UpdatePlaceholder() = 0;
    void Update() override;
    void ShowFramed() const;
    bool Take(char16_t unit);

    std::string_view flagStr;   // before the message
    std::string_view lightStr;  // after it: the caret
};

// For a `RichText`, which tells the scripts where the two tags lie.
class KeyBoard final : public ChatInputBox {
public:
    KeyBoard() : ChatInputBox("<quad name=p98 size=0 width=0 />", "<quad name=p99 size=55 width=0 />") {}

    // Shows the message alone.
    void CleanLight() const { Show(realText); }

private:
    void UpdatePlaceholder() override;
};

// For a `SpriteText` whose sprite 24 is the caret.
class KeyBoardRich final : public ChatInputBox {
public:
    KeyBoardRich() : ChatInputBox("", "<sprite=24>") {}

    // Whether an empty box shows its text, and so its caret, in place of the placeholder.
    bool IsNeedShowLightImg = false;

    void PutLight() override;
    void CleanLight(bool flag);
    void Describe(Fields& fields) override;

private:
    void UpdatePlaceholder() override;
};

}  // namespace torvane

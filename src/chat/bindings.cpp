/*
 * Exposes the chat store, the chat files and the word filter to scripts through the Host of a
 * ScriptSurface. BindChat runs three helpers in turn, and each of them adds its own classes to
 * that same Host. The two managers are bound mostly by member pointer, so a script call goes
 * straight to the C++ member, while filter calls that take text pass through small wrappers that
 * settle nil and the kind of replacement first. The quoted names are what scripts look up, so
 * changing one breaks scripts even where the C++ still compiles.
 */
#include "chat/bindings.h"

#include "base/text.h"
#include "binding/surface.h"
#include "chat/chat_data_manager.h"
#include "chat/filter_key_words.h"
#include "chat/sqlite_manager.h"
#include "chat/util_filter.h"
#include "engine/render/texture.h"

namespace torvane {
namespace {

// The filter takes nil for an empty text.
using Text = std::optional<std::string_view>;

// Serves the script overload of Replace whose second argument is a string. The symbol is measured
// in code points and not in bytes, so "＊", three bytes in UTF-8, counts as one and is accepted. An
// empty symbol, "**", or a letter followed by a combining accent gives a count other than one and
// raises ArgumentException before the text is looked at.
std::string ReplaceWithSymbol(Text text, std::string_view symbol) {
    const std::u32string characters = ToCodePoints(symbol);
    if (characters.size() != 1) throw ArgumentException("The symbol must be one character");
    // A nil text becomes "" here, as in the other filter wrappers, so FilterKeyWords itself needs
    // no case for nil.
    return FilterKeyWords::Replace(text.value_or(""), characters[0]);
}

// Binds the one shared store. Instance is handed over as Unowned because the object belongs to C++
// and must outlive any script reference to it; no constructor is registered here, so this binding
// gives scripts no way to make a second store.
void BindStore(ScriptSurface& surface) {
    // The name Select is registered twice with different parameter lists: one argument reaches
    // Select, and three reach SelectInto, which also takes a Lua file and function. Keep the lists
    // distinct, or a call could no longer be matched to one of them.
    surface.Host()
        .Class<SQLiteManager>("SQLiteManager")
        .StaticProperty("Instance", [] { return Unowned(SQLiteManager::Instance()); })
        .Method("Start", &SQLiteManager::Start)
        .Method("Stop", &SQLiteManager::Stop)
        .Method("SelectChat", &SQLiteManager::SelectChat, {"message"})
        .Method("InsertChat", &SQLiteManager::InsertChat, {"message"})
        .Method("InsertChats", &SQLiteManager::InsertChats, {"message"})
        .Method("TryInsertChat", &SQLiteManager::TryInsertChat, {"message"})
        .Method("TryInsertPrivateHistory", &SQLiteManager::TryInsertPrivateHistory, {"message"})
        .Method("UpdateChat", &SQLiteManager::UpdateChat, {"message"})
        .Method("UpdateChatRead", &SQLiteManager::UpdateChatRead, {"message"})
        .Method("UpdateChatMessage", &SQLiteManager::UpdateChatMessage, {"message"})
        .Method("DeleteChat", &SQLiteManager::DeleteChat, {"message"})
        .Method("SelectChatNews", &SQLiteManager::SelectChatNews, {"message"})
        .Method("InsertChatNew", &SQLiteManager::InsertChatNew, {"message"})
        .Method("InsertChatNews", &SQLiteManager::InsertChatNews, {"message"})
        .Method("UpdateChatNews", &SQLiteManager::UpdateChatNews, {"message"})
        .Method("UpdateChatNewsRead", &SQLiteManager::UpdateChatNewsRead, {"message"})
        .Method("UpdateOrInsertValues", &SQLiteManager::UpdateOrInsertValues, {"message"})
        .Method("DeleteChatNews", &SQLiteManager::DeleteChatNews, {"message"})
        .Method("SelectChatSystem", &SQLiteManager::SelectChatSystem, {"message"})
        .Method("InsertChatSystem", &SQLiteManager::InsertChatSystem, {"message"})
        .Method("InsertChatSystems", &SQLiteManager::InsertChatSystems, {"message"})
        .Method("UpdateCSystemRead", &SQLiteManager::UpdateCSystemRead, {"message"})
        .Method("UpdateChatSystem", &SQLiteManager::UpdateChatSystem, {"message"})
        .Method("DeleteChatSystem", &SQLiteManager::DeleteChatSystem, {"message"})
        .Method("Select", &SQLiteManager::Select, {"sql"})
        .Method("Select", &SQLiteManager::SelectInto, {"sql", "luaFile", "luaFun"})
        .Method("ExecuteQuery", &SQLiteManager::ExecuteQuery, {"sql"});
}

// Binds the chat files and images. Unlike the store, this class has a constructor: an object made
// by a script is held by shared_ptr and has a uid of its own, empty until SetUid, whereas Instence
// gives the shared object, whose uid all its users see.
void BindFiles(ScriptSurface& surface) {
    // The unusual spellings, such as "Instence" and "CreatDirectory", are part of the script
    // interface and match the C++ members. GetTexture2DByteArr returns a shared_ptr to Texture2D,
    // which is why the full texture header is included above.
    surface.Host()
        .Class<ChatDataManager>("ChatDataManager")
        .Constructor([] { return std::make_shared<ChatDataManager>(); })
        .StaticProperty("Instence", [] { return Unowned(ChatDataManager::Instence()); })
        .Method("SetUid", &ChatDataManager::SetUid, {"value"})
        .Method("ToGetFilesPath", &ChatDataManager::ToGetFilesPath)
        .Method("DataPathFils", &ChatDataManager::DataPathFils, {"id"})
        .Method("DataPathStr", &ChatDataManager::DataPathStr, {"id"})
        .Method("ToGetLocalPcmPath", &ChatDataManager::ToGetLocalPcmPath, {"serverPath"})
        .Method("CreatDirectory", &ChatDataManager::CreatDirectory)
        .Method("CheckPersonFile", &ChatDataManager::CheckPersonFile, {"id"})
        .Method("CreatUserFile", &ChatDataManager::CreatUserFile, {"id"})
        .Method("CreatUserFileByName", &ChatDataManager::CreatUserFileByName, {"name"})
        .Method("WriteMessage", &ChatDataManager::WriteMessage, {"id", "message"})
        .Method("WriteMessageByName", &ChatDataManager::WriteMessageByName, {"name", "message"})
        .Method("WriteMessageByNameEachOne", &ChatDataManager::WriteMessageByNameEachOne, {"name", "message"})
        .Method("ReceiveCombat", &ChatDataManager::ReceiveCombat, {"id", "date", "message"})
        .Method("ToGetFiles", &ChatDataManager::ToGetFiles, {"id"})
        .Method("GetChatContent", &ChatDataManager::GetChatContent, {"id", "date"})
        .Method("GetChatContentByName", &ChatDataManager::GetChatContentByName, {"name"})
        .Method("ClearJson", &ChatDataManager::ClearJson, {"name"})
        .Method("DeleteFile", &ChatDataManager::DeleteFile, {"id", "recursive"})
        .Method("NowUniversalTime", &ChatDataManager::NowUniversalTime)
        .Method("GetTexture2DByteArr", &ChatDataManager::GetTexture2DByteArr, {"bytes"})
        .Method("SaveImageFromWeb", &ChatDataManager::SaveImageFromWeb, {"imageUrl", "handler"})
        .Method("CheckFileIsCache", &ChatDataManager::CheckFileIsCache, {"path"})
        .Method("LoadLocalImage", &ChatDataManager::LoadLocalImage, {"path", "handler"})
        .Method("UploadFileByThread", &ChatDataManager::UploadFileByThread,
                {"serverUrl", "localPath", "toFileName", "complete", "error"})
        .Method("GetUnconstrained", &ChatDataManager::GetUnconstrained)
        .Method("GetPreferredSize", &ChatDataManager::GetPreferredSize)
        .Method("GetUpperLeft", &ChatDataManager::GetUpperLeft)
        .Method("GetUpperRight", &ChatDataManager::GetUpperRight);
}

// Binds free functions of two classes, so Statics is used and scripts get no object to hold.
void BindFilter(ScriptSurface& surface) {
    // The three Replace entries differ in their second argument: a string goes through
    // ReplaceWithSymbol, a number is taken as one UTF-16 unit, and a function is called as the
    // delegate. A character above U+FFFF, such as an emoji, does not fit in the char16_t and has
    // to be passed as a string.
    surface.Host()
        .Statics("FilterKeyWords")
        .Static("Init", &FilterKeyWords::Init, {"words"})
        .Static("Find", [](Text text) { return FilterKeyWords::Find(text.value_or("")); }, {"text"})
        .Static("FindKeyWord", [](Text text) { return FilterKeyWords::FindKeyWord(text.value_or("")); }, {"text"})
        .Static("Replace", &ReplaceWithSymbol, {"text", "symbol"})
        .Static("Replace", [](Text text, char16_t code) { return FilterKeyWords::Replace(text.value_or(""), code); },
                {"text", "code"})
        .Static("Replace",
                [](Text text, const FilterKeyWords::ReplaceDelegate& action) {
                    // The delegate is passed by reference, for use within this call.
                    return FilterKeyWords::Replace(text.value_or(""), action);
                },
                {"text", "replace"});
    // Here the symbol goes on to Util as a string, without the one-character rule that
    // ReplaceWithSymbol applies.
    surface.Host()
        .Statics("Util")
        .Static("FindFilterKeyWord", [](Text text) { return Util::FindFilterKeyWord(text.value_or("")); }, {"text"})
        .Static(
            "FilterKeyWordReplace",
            [](Text text, std::string_view symbol) { return Util::FilterKeyWordReplace(text.value_or(""), symbol); },
            {"text", "symbol"});
}

}  // namespace

// The helpers sit in the unnamed namespace, so this is the only way in from other code. A new chat
// class needs its own chain on Host, in one of them or in a further helper called here.
void BindChat(ScriptSurface& surface) {
    BindStore(surface);
    BindFiles(surface);
    BindFilter(surface);
}

}  // namespace torvane

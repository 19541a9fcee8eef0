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

std::string ReplaceWithSymbol(Text text, std::string_view symbol) {
    const std::u32string characters = ToCodePoints(symbol);
    if (characters.size() != 1) throw ArgumentException("The symbol must be one character");
    return FilterKeyWords::Replace(text.value_or(""), characters[0]);
}

void BindStore(ScriptSurface& surface) {
    surface.Host()
        .Class<SQLiteManager>("SQLiteManager")
        .StaticProperty("Instance", [] { return Unowned(SQLiteManager::Instance()); })
        .Method("Start", &SQLiteManager::Start)
        .Method("Stop", &SQLiteManager::Stop)
        .Method("SelectChat", &SQLiteManager::SelectChat)
        .Method("InsertChat", &SQLiteManager::InsertChat)
        .Method("InsertChats", &SQLiteManager::InsertChats)
        .Method("TryInsertChat", &SQLiteManager::TryInsertChat)
        .Method("TryInsertPrivateHistory", &SQLiteManager::TryInsertPrivateHistory)
        .Method("UpdateChat", &SQLiteManager::UpdateChat)
        .Method("UpdateChatRead", &SQLiteManager::UpdateChatRead)
        .Method("UpdateChatMessage", &SQLiteManager::UpdateChatMessage)
        .Method("DeleteChat", &SQLiteManager::DeleteChat)
        .Method("SelectChatNews", &SQLiteManager::SelectChatNews)
        .Method("InsertChatNew", &SQLiteManager::InsertChatNew)
        .Method("InsertChatNews", &SQLiteManager::InsertChatNews)
        .Method("UpdateChatNews", &SQLiteManager::UpdateChatNews)
        .Method("UpdateChatNewsRead", &SQLiteManager::UpdateChatNewsRead)
        .Method("UpdateOrInsertValues", &SQLiteManager::UpdateOrInsertValues)
        .Method("DeleteChatNews", &SQLiteManager::DeleteChatNews)
        .Method("SelectChatSystem", &SQLiteManager::SelectChatSystem)
        .Method("InsertChatSystem", &SQLiteManager::InsertChatSystem)
        .Method("InsertChatSystems", &SQLiteManager::InsertChatSystems)
        .Method("UpdateCSystemRead", &SQLiteManager::UpdateCSystemRead)
        .Method("UpdateChatSystem", &SQLiteManager::UpdateChatSystem)
        .Method("DeleteChatSystem", &SQLiteManager::DeleteChatSystem)
        .Method("Select", &SQLiteManager::Select)
        .Method("Select", &SQLiteManager::SelectInto)
        .Method("ExecuteQuery", &SQLiteManager::ExecuteQuery);
}

void BindFiles(ScriptSurface& surface) {
    surface.Host()
        .Class<ChatDataManager>("ChatDataManager")
        .Constructor([] { return std::make_shared<ChatDataManager>(); })
        .StaticProperty("Instence", [] { return Unowned(ChatDataManager::Instence()); })
        .Method("SetUid", &ChatDataManager::SetUid)
        .Method("ToGetFilesPath", &ChatDataManager::ToGetFilesPath)
        .Method("DataPathFils", &ChatDataManager::DataPathFils)
        .Method("DataPathStr", &ChatDataManager::DataPathStr)
        .Method("ToGetLocalPcmPath", &ChatDataManager::ToGetLocalPcmPath)
        .Method("CreatDirectory", &ChatDataManager::CreatDirectory)
        .Method("CheckPersonFile", &ChatDataManager::CheckPersonFile)
        .Method("CreatUserFile", &ChatDataManager::CreatUserFile)
        .Method("CreatUserFileByName", &ChatDataManager::CreatUserFileByName)
        .Method("WriteMessage", &ChatDataManager::WriteMessage)
        .Method("WriteMessageByName", &ChatDataManager::WriteMessageByName)
        .Method("WriteMessageByNameEachOne", &ChatDataManager::WriteMessageByNameEachOne)
        .Method("ReceiveCombat", &ChatDataManager::ReceiveCombat)
        .Method("ToGetFiles", &ChatDataManager::ToGetFiles)
        .Method("GetChatContent", &ChatDataManager::GetChatContent)
        .Method("GetChatContentByName", &ChatDataManager::GetChatContentByName)
        .Method("ClearJson", &ChatDataManager::ClearJson)
        .Method("DeleteFile", &ChatDataManager::DeleteFile)
        .Method("NowUniversalTime", &ChatDataManager::NowUniversalTime)
        .Method("GetTexture2DByteArr", &ChatDataManager::GetTexture2DByteArr)
        .Method("SaveImageFromWeb", &ChatDataManager::SaveImageFromWeb)
        .Method("CheckFileIsCache", &ChatDataManager::CheckFileIsCache)
        .Method("LoadLocalImage", &ChatDataManager::LoadLocalImage)
        .Method("UploadFileByThread", &ChatDataManager::UploadFileByThread)
        .Method("GetUnconstrained", &ChatDataManager::GetUnconstrained)
        .Method("GetPreferredSize", &ChatDataManager::GetPreferredSize)
        .Method("GetUpperLeft", &ChatDataManager::GetUpperLeft)
        .Method("GetUpperRight", &ChatDataManager::GetUpperRight);
}

void BindFilter(ScriptSurface& surface) {
    surface.Host()
        .Statics("FilterKeyWords")
        .Static("Init", &FilterKeyWords::Init)
        .Static("Find", [](Text text) { return FilterKeyWords::Find(text.value_or("")); })
        .Static("FindKeyWord", [](Text text) { return FilterKeyWords::FindKeyWord(text.value_or("")); })
        .Static("Replace", &ReplaceWithSymbol)
        .Static("Replace", [](Text text, char16_t code) { return FilterKeyWords::Replace(text.value_or(""), code); })
        .Static("Replace", [](Text text, const FilterKeyWords::ReplaceDelegate& action) {
            return FilterKeyWords::Replace(text.value_or(""), action);
        });
    surface.Host()
        .Statics("Util")
        .Static("FindFilterKeyWord", [](Text text) { return Util::FindFilterKeyWord(text.value_or("")); })
        .Static("FilterKeyWordReplace", [](Text text, std::string_view symbol) {
            return Util::FilterKeyWordReplace(text.value_or(""), symbol);
        });
}

}  // namespace

void BindChat(ScriptSurface& surface) {
    BindStore(surface);
    BindFiles(surface);
    BindFilter(surface);
}

}  // namespace torvane

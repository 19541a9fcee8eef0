/*
 * Maps a user, partner, name or date to a path below one user's folder, and reads or changes the
 * chat files there. Writes are queued on the shared ChatFileWriter with their full path, so a
 * later SetUid does not redirect those already queued. Calls that read, clear or delete first wait
 * for that queue and then work on the calling thread. Text from callers passes through Checked
 * before it becomes part of a path.
 */
#include "chat/chat_data_manager.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/files.h"
#include "base/text.h"
#include "chat/chat_file_writer.h"
#include "core/util_codes.h"
#include "core/util_files.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

using Kind = SaveChatThreadClass::Kind;

// The writer lives in a slot, so every ChatDataManager feeds the same queue and their operations
// keep one common order.
void Queue(Kind kind, std::string path, std::string msg = {}, bool wholeLines = false) {
    Slot<ChatFileWriter>().Queue({kind, std::move(path), std::move(msg), wholeLines});
}

void FinishWrites() { Slot<ChatFileWriter>().Finish(); }

// The message does not quote the text, which a stranger may have written.
std::string Checked(std::string_view what, std::string_view text) {
    // Whole segments are compared: "a/../b" is refused, while "..a" and "a/b" pass. An empty text
    // passes too, so callers for which that matters test it themselves.
    const auto climbs = [](std::string_view segment) { return segment == "." || segment == ".."; };
    if (text.starts_with('/') || text.find('\0') != text.npos || std::ranges::any_of(Split(text, "/"), climbs)) {
        throw ArgumentException(fmt::format("The {} would lead outside its chat folder", what));
    }
    return std::string(text);
}

std::string DateText(const DateTime& time) {
    return fmt::format("{:04}{:02}{:02}", time.Year(), time.Month(), time.Day());
}

// Makes one comma-separated text of a file: the lines {"a":1}, an empty one and {"b":2} give
// {"a":1},{"b":2}. No brackets are put around it.
std::string JoinedLines(const std::string& path) {
    FinishWrites();
    const std::string text = Util::ReadFile(path);
    std::vector<std::string> lines;
    for (const std::string_view line : SplitLines(text)) {
        // Length is in UTF-16 units, so a lone emoji outside the basic plane counts as 2 and
        // stays, while a single "}" is dropped.
        if (Utf16Length(line) > 1) lines.emplace_back(line);
    }
    return Join(lines, ",");
}

}  // namespace

ChatDataManager& ChatDataManager::Instence() { return Slot<ChatDataManager>(); }

// Checked throws before the assignment, so a refused value leaves the former uid in place.
void ChatDataManager::SetUid(std::string_view value) { uid = Checked("uid", value); }

std::string ChatDataManager::ToGetFilesPath() const {
    // With an empty uid this names the ChatLocalData folder itself, which holds all users.
    return Application::PersistentDataPath() + "/ChatLocalData/" + uid + "/";
}
std::string ChatDataManager::DataPathFils(std::string_view id) const { return ToGetFilesPath() + Checked("id", id); }
std::string ChatDataManager::DataPathStr(std::string_view id) const { return DayFile(id, DateText(Time::LocalNow())); }

// For uid 42, id 7 and date 20240305 the path ends in 42/7/p20240305.json. The date is checked
// although "p" precedes it, since "x/../.." would still climb.
std::string ChatDataManager::DayFile(std::string_view id, std::string_view date) const {
    return DataPathFils(id) + "/p" + Checked("date", date) + ".json";
}

std::string ChatDataManager::NamedFile(std::string_view name) const {
    return ToGetFilesPath() + Checked("name", name) + ".json";
}

std::string ChatDataManager::ToGetLocalPcmPath(std::string_view serverPath) const {
    return ToGetFilesPath() + "pcm/p" + Util::GetStrHashCode(serverPath) + ".pcm";
}

void ChatDataManager::CreatDirectory() const { Queue(Kind::Folder, ToGetFilesPath()); }
void ChatDataManager::CheckPersonFile(std::string_view id) const { Queue(Kind::Folder, DataPathFils(id)); }
void ChatDataManager::CreatUserFile(std::string_view id) const { Queue(Kind::EmptyFile, DataPathStr(id)); }
void ChatDataManager::CreatUserFileByName(std::string_view name) const { Queue(Kind::EmptyFile, NamedFile(name)); }

void ChatDataManager::WriteMessage(std::string_view id, std::string msg) const {
    // The date is read once, so that midnight cannot fall between making the file and writing to it.
    const std::string today = DataPathStr(id);
    // The order matters: an append leaves a missing file missing, so without these two steps the
    // first message of a day would be lost.
    CheckPersonFile(id);
    Queue(Kind::EmptyFile, today);
    Queue(Kind::AppendLine, today, std::move(msg), true);
}

void ChatDataManager::WriteMessageByName(std::string_view name, std::string msg) const {
    // A rewrite also skips a missing file, so the file is queued first.
    CreatUserFileByName(name);
    Queue(Kind::Rewrite, NamedFile(name), std::move(msg));
}

void ChatDataManager::WriteMessageByNameEachOne(std::string_view name, std::string msg) const {
    CreatUserFileByName(name);
    Queue(Kind::AppendLine, NamedFile(name), std::move(msg));
}

void ChatDataManager::ReceiveCombat(std::string_view id, std::string_view date, std::string msg) const {
    // RewriteLine ends the line, as every write to a day file must; otherwise a WriteMessage in a
    // later run would cut the text off as a torn line.
    Queue(Kind::RewriteLine, DayFile(id, date), std::move(msg));
}

std::string ChatDataManager::ToGetFiles(std::string_view id) const {
    const std::string folder = DataPathFils(id);
    FinishWrites();
    // "-1" means no folder, while a folder without files gives "".
    if (!Files::FolderExists(folder)) return "-1";
    std::string names;
    for (const std::string& name : Files::List(folder)) {
        if (!Contains(name, ".meta") && !Files::IsTemporary(name)) names += name + "|";
    }
    return names;
}

std::string ChatDataManager::GetChatContent(std::string_view id, std::string_view date) const {
    return JoinedLines(DayFile(id, date));
}
std::string ChatDataManager::GetChatContentByName(std::string_view name) const { return JoinedLines(NamedFile(name)); }

void ChatDataManager::ClearJson(std::string_view name) const {
    const std::string file = NamedFile(name);
    FinishWrites();
    if (Files::Exists(file)) Files::Replace(file, "");
}

void ChatDataManager::DeleteFile(std::string_view id, bool recursive) const {
    // Either would make it the folder of every conversation.
    if (uid.empty()) throw ArgumentException("DeleteFile names no user: call SetUid first");
    if (id.empty()) throw ArgumentException("DeleteFile names no partner");
    const std::string folder = DataPathFils(id);
    // Otherwise a queued write could recreate the folder after its removal.
    FinishWrites();
    Util::RemoveFile(folder, recursive);
}

std::string ChatDataManager::NowUniversalTime() const {
    const DateTime now = Time::LocalNow();
    // Microseconds within the second: at 14:07:09.000123 on 5 March 2024 this is 123, padded to
    // 000123, and the result is 20240305140709000123.
    const int64_t fraction = now.UnixMicroseconds() - now.UnixSeconds() * 1'000'000;
    return fmt::format("{}{:02}{:02}{:02}{:06}", DateText(now), now.Hour(), now.Minute(), now.Second(), fraction);
}

}  // namespace torvane

#include "chat/chat_file_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

using Kind = SaveChatThreadClass::Kind;

void Report(const std::exception& error) { Log::Error(std::string("Chat file write failed: ") + error.what()); }

// Lines on their way to a file that exists.
struct Appends {
    std::string path;
    std::string text;
    bool wholeLines = false;
};

// Notes the file as the writer leaves it, whole to its last byte, or forgets it where it is gone.
void Remember(ChatFileWriter::LeftFiles& left, const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        left.erase(path);
        return;
    }
    left[path] = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                  static_cast<uint64_t>(status.st_size)};
}

// Whether the file is as the writer left it in this run, so that all of it is whole: also the text that a rewrite left
// without a line feed after it.
bool IsAsLeft(const ChatFileWriter::LeftFiles& left, const std::string& path) {
    const auto found = left.find(path);
    struct stat status;
    return found != left.end() && stat(path.c_str(), &status) == 0 &&
           found->second == ChatFileWriter::LeftFile{static_cast<uint64_t>(status.st_dev),
                                                     static_cast<uint64_t>(status.st_ino),
                                                     static_cast<uint64_t>(status.st_size)};
}

// Where the last whole line of the file ends: after its last line feed, or after the byte-order mark of a file that
// has none. What follows was never a whole line.
uint64_t EndOfLastLine(std::string_view path) {
    Files::File file(path, Files::File::Mode::Read);
    Bytes block(4096);
    for (uint64_t end = file.Length(); end > 0;) {
        const uint64_t start = end - std::min<uint64_t>(end, block.size());
        const size_t count = file.ReadAt(start, std::span(block).first(end - start));
        if (const size_t feed = AsText(ByteView(block).first(count)).rfind('\n'); feed != std::string_view::npos) {
            return start + feed + 1;
        }
        end = start;
    }
    Bytes head(ByteOrderMark.size());
    head.resize(file.ReadAt(0, head));
    return AsText(head) == ByteOrderMark ? head.size() : 0;
}

// Writes the lines and leaves the file open for its sync.
Files::File Write(const Appends& appends, const ChatFileWriter::LeftFiles& left) {
    Files::File file(appends.path, Files::File::Mode::Append);
    uint64_t length = file.Length();
    // A kill in the middle of a write, or a power cut before its sync, may have left half a line, and the next line
    // would be glued to it for good. Only a file that this run has not yet written can hold such a piece.
    if (length > 0 && appends.wholeLines && !IsAsLeft(left, appends.path)) {
        if (const uint64_t whole = EndOfLastLine(appends.path); whole < length) {
            file.Shorten(whole);
            length = whole;
        }
    }
    try {
        file.Write(AsBytes(appends.text));
    } catch (const IOException&) {
        // Scripts parse a file's lines as one document, so half a line would cost them all the others. The whole lines
        // that went down stay.
        const std::string_view down = std::string_view(appends.text).substr(0, file.Length() - length);
        const size_t whole = down.rfind('\n') + 1;  // 0 without a line feed
        file.Shorten(length + whole);
        throw;
    }
    return file;
}

void Append(const Appends& appends, ChatFileWriter::LeftFiles& left) {
    const ScopeExit remember([&] { Remember(left, appends.path); });
    Files::File file = Write(appends, left);
    file.Sync();
    file.Close();
}

// Syncs that wait at once share the file system's commits, where one after another each waits for its own: on a busy
// disk a pause that wrote to many conversations would otherwise run out of time. So many files are open at a time.
constexpr size_t FilesAtOnce = 128;
constexpr int ParallelSyncs = 16;

void AppendAll(std::span<const Appends> files, ChatFileWriter::LeftFiles& left) {
    const auto sync = [](Files::File& file) {
        try {
            file.Sync();
            file.Close();
        } catch (const std::exception& error) {
            Report(error);
        }
    };
    for (size_t start = 0; start < files.size(); start += FilesAtOnce) {
        std::vector<Files::File> written;
        for (const Appends& appends : files.subspan(start, std::min(FilesAtOnce, files.size() - start))) {
            try {
                written.push_back(Write(appends, left));
            } catch (const std::exception& error) {
                Report(error);
            }
        }
        if (!written.empty()) {
            WorkerPool others(ParallelSyncs - 1);
            for (Files::File& file : std::span(written).subspan(1)) others.Add([&] { sync(file); });
            sync(written.front());
            others.Finish();
        }
        for (const Appends& appends : files.subspan(start, std::min(FilesAtOnce, files.size() - start))) {
            Remember(left, appends.path);
        }
    }
}

// Runs the operations in their order, except that the lines for a file are gathered and written when nothing else
// that touches that file comes first, at the end. Nobody else changes the files meanwhile, so what was found or made
// once is there for the rest of the batch.
void RunBatch(const std::vector<SaveChatThreadClass>& batch, ChatFileWriter::LeftFiles& left) {
    std::unordered_set<std::string> present;
    std::vector<Appends> files;
    const auto flush = [&](std::vector<Appends>::iterator appends) {
        try {
            Append(*appends, left);
        } catch (const std::exception& error) {
            Report(error);
        }
        files.erase(appends);
    };
    for (const SaveChatThreadClass& operation : batch) {
        const bool makes = operation.stype == Kind::Folder || operation.stype == Kind::EmptyFile;
        if (makes && present.contains(operation.path)) continue;
        const auto open = std::ranges::find(files, operation.path, &Appends::path);
        try {
            if (operation.stype == Kind::AppendLine) {
                if (open != files.end()) {
                    open->text += operation.msg + "\n";
                } else if (present.contains(operation.path) || Files::Exists(operation.path)) {
                    files.push_back({operation.path, operation.msg + "\n", operation.wholeLines});
                }
                continue;
            }
            // A folder or an empty file changes no file that has lines on their way.
            if (open != files.end() && !makes) flush(open);
            operation.Run();
            if (makes) present.insert(operation.path);
            if (operation.stype == Kind::Rewrite || operation.stype == Kind::RewriteLine)
                Remember(left, operation.path);
        } catch (const std::exception& error) {
            Report(error);
        }
    }
    AppendAll(files, left);
}

}  // namespace

void SaveChatThreadClass::Run() const {
    if (stype == Kind::Folder) return Files::CreateFolder(path);
    if (!Files::Exists(path)) {
        if (stype == Kind::EmptyFile) Files::File(path, Files::File::Mode::Append).Close();
    } else if (stype == Kind::AppendLine) {
        ChatFileWriter::LeftFiles unknown;
        Append({path, msg + "\n", wholeLines}, unknown);
    } else if (stype != Kind::EmptyFile) {
        Files::Replace(path, std::string(ByteOrderMark) + msg + (stype == Kind::RewriteLine ? "\n" : ""));
    }
}

ChatFileWriter::ChatFileWriter() {
    Engine& engine = Engine::Current();
    engine.On(Phase::Stop, [this] { Finish(); });
    engine.On(Phase::Background, [this] {
        if (!FinishWithin(BackgroundWait)) Log::Warning("Chat lines were still being written as the application left");
    });
}

void ChatFileWriter::Queue(SaveChatThreadClass operation) {
    const std::lock_guard lock(mutex);
    pending.push_back(std::move(operation));
    if (!std::exchange(draining, true)) thread.Add([this] { Drain(); });
}

bool ChatFileWriter::FinishWithin(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return drained.wait_for(lock, limit, [this] { return !draining; });
}

void ChatFileWriter::Drain() {
    std::unique_lock lock(mutex);
    while (!pending.empty()) {
        const std::vector<SaveChatThreadClass> batch = std::exchange(pending, {});
        lock.unlock();
        RunBatch(batch, left);
        lock.lock();
    }
    draining = false;
    drained.notify_all();
}

}  // namespace torvane

#include "chat/chat_file_writer.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

void Append(const std::string& path, const std::string& text) {
    Files::File file(path, Files::File::Mode::Append);
    const uint64_t length = file.Length();
    try {
        file.Write(AsBytes(text));
    } catch (const IOException&) {
        // Scripts parse a file's lines as one document, so half a line would cost them all the others.
        file.Shorten(length);
        throw;
    }
    file.Sync();
    file.Close();
}

}  // namespace

void SaveChatThreadClass::Run() const {
    if (stype == Kind::Folder) return Files::CreateFolder(path);
    if (!Files::Exists(path)) {
        if (stype == Kind::EmptyFile) Files::File(path, Files::File::Mode::Append).Close();
    } else if (stype == Kind::AppendLine) {
        Append(path, msg + "\n");
    } else if (stype != Kind::EmptyFile) {
        Files::Replace(path, std::string(ByteOrderMark) + msg + (stype == Kind::RewriteLine ? "\n" : ""));
    }
}

ChatFileWriter::ChatFileWriter() {
    Engine::Current().On(Phase::Stop, [this] { Finish(); });
}

void ChatFileWriter::Queue(SaveChatThreadClass operation) {
    thread.Add([operation = std::move(operation)] {
        try {
            operation.Run();
        } catch (const IOException& error) {
            Log::Error(std::string("Chat file write failed: ") + error.what());
        }
    });
}

}  // namespace torvane

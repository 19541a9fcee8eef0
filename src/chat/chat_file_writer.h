#pragma once

#include <string>

#include "core/worker_pool.h"

namespace torvane {

// One operation on a chat file. Whether the file exists is asked when it runs, not when it is queued.
struct SaveChatThreadClass {
    enum class Kind {
        Folder,       // creates the folder if it is missing
        EmptyFile,    // creates the file if it is missing
        AppendLine,   // these three leave a missing file missing
        Rewrite,      // `msg` alone, after a byte-order mark
        RewriteLine,  // the same, with a line feed
    };

    void Run() const;

    Kind stype;
    std::string path;
    std::string msg;
};

// Runs the operations on one background thread, in the order they were queued, and logs those that fail. The engine's
// stop waits for the last of them. It lives in a slot, and only the main thread calls it.
class ChatFileWriter {
public:
    ChatFileWriter();

    void Queue(SaveChatThreadClass operation);
    // Returns once the queue is empty. From then until its next `Queue` the main thread has the files to itself, and
    // finds in them all that it asked to be written.
    void Finish() { thread.Finish(); }

private:
    WorkerPool thread{1};
};

}  // namespace torvane

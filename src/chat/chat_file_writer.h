#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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
    // Whether every write of the file ends its lines, as those of a day file do: then a last line without its line
    // feed was torn off by a kill or a power cut, and an append first cuts it. A named file may hold a rewrite with no
    // line feed, which is whole.
    bool wholeLines = false;
};

// Runs the operations on one background thread, in the order they were queued, and logs those that fail. It takes all
// that is queued at once, and the lines that this adds to a file go down in one write and one sync. The stop waits for
// the last operation; so does the application's going to the background, where a phone may end it, for a while. It
// lives in a slot, and only the main thread calls it.
class ChatFileWriter {
public:
    // What a phone allows an application that goes to the background.
    static constexpr std::chrono::milliseconds BackgroundWait{2000};

    ChatFileWriter();

    void Queue(SaveChatThreadClass operation);
    // Returns once the queue is empty. From then until its next `Queue` the main thread has the files to itself, and
    // finds in them all that it asked to be written.
    void Finish() { thread.Finish(); }
    // The same, unless that takes longer than `limit`: then false.
    bool FinishWithin(std::chrono::milliseconds limit);

    // A file as the writer last left it, by its path.
    struct LeftFile {
        uint64_t device, inode, length;
        bool operator==(const LeftFile&) const = default;
    };
    using LeftFiles = std::unordered_map<std::string, LeftFile>;

private:
    void Drain();

    std::mutex mutex;
    std::condition_variable drained;
    std::vector<SaveChatThreadClass> pending;
    LeftFiles left;  // the writer thread's
    bool draining = false;
    WorkerPool thread{1};
};

}  // namespace torvane

// An update on a disk that fails at one step after another.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <filesystem>

#include "base/files.h"
#include "support/release/update_test.h"
#include "update/failure.h"

namespace torvane {
namespace {

// While it lives, counts the calls that change anything below a folder and refuses those from `first` to `last`.
class FailingDisk {
public:
    FailingDisk(std::string folder, int first, int last) : folder(std::move(folder)), first(first), last(last) {
        current = this;
    }
    // No transfer may be running.
    ~FailingDisk() { current = nullptr; }

    bool HasFailed() const { return steps > first; }

    static bool Refuses(std::string_view path) {
        FailingDisk* disk = current;
        if (!disk || !path.starts_with(disk->folder)) return false;
        const int step = disk->steps++;
        if (step < disk->first || step > disk->last) return false;
        errno = ENOSPC;
        return true;
    }
    static bool Refuses(int descriptor) {
        std::error_code none;
        return current &&
               Refuses(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), none).native());
    }

private:
    static inline std::atomic<FailingDisk*> current = nullptr;
    const std::string folder;
    const int first, last;
    std::atomic<int> steps = 0;
};

}  // namespace

// The linker sends the program's own calls here.
extern "C" {
decltype(open) __real_open;
decltype(write) __real_write;
decltype(fsync) __real_fsync;
decltype(rename) __real_rename;
decltype(unlink) __real_unlink;
decltype(rmdir) __real_rmdir;

int __wrap_open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = flags & O_CREAT ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return flags & O_CREAT && FailingDisk::Refuses(path) ? -1 : __real_open(path, flags, mode);
}

// A full disk keeps the part that fitted.
ssize_t __wrap_write(int descriptor, const void* data, size_t count) {
    if (!FailingDisk::Refuses(descriptor)) return __real_write(descriptor, data, count);
    __real_write(descriptor, data, count / 2);
    errno = ENOSPC;
    return -1;
}

int __wrap_fsync(int descriptor) { return FailingDisk::Refuses(descriptor) ? -1 : __real_fsync(descriptor); }
int __wrap_rename(const char* from, const char* to) { return FailingDisk::Refuses(to) ? -1 : __real_rename(from, to); }
int __wrap_unlink(const char* path) { return FailingDisk::Refuses(path) ? -1 : __real_unlink(path); }
int __wrap_rmdir(const char* path) { return FailingDisk::Refuses(path) ? -1 : __real_rmdir(path); }
}

namespace {

using namespace DirectHotUpdateManager;

class FailingWrites : public PhoneUpdateTest {
protected:
    // Updates release 1 to release 2 again and again, with `count` writes failing from every `stride`th step on, until
    // an update gets through untouched. Gives the dialogs that were met.
    std::set<std::string> FailAtEachStep(const FileTree& more, int count, int stride) {
        for (const char* text : {"IOException", "No space left on device", "Hot update manifest request failed"})
            log.AllowErrors(text);
        Publish(1, {{"old/a.txt", "a"}});
        EXPECT_EQ(Launch(), "release 1");
        const std::string data = settings.persistentDataPath;
        std::filesystem::copy(data, folder / "before", std::filesystem::copy_options::recursive);
        Publish(2, more);

        std::set<std::string> outcomes;
        for (int step = 0; !HasFailure(); step += stride) {
            SCOPED_TRACE("from step " + std::to_string(step));
            Files::DeleteFolder(data);
            std::filesystem::copy(folder / "before", data, std::filesystem::copy_options::recursive);
            {
                const FailingDisk disk(data, step, step + count - 1);
                outcomes.insert(Launch());
                engine.reset();
                if (!disk.HasFailed()) break;
            }
            ExpectNoMixedReleaseRunsOffline({1, 2});
            EXPECT_EQ(Launch(), "release 2");
            ExpectMirrorHolds(2);
        }
        return outcomes;
    }

    const FileTree few = {{"lua/Logic/Game.lua", "Game = {2}"}, {"new/b.bin", Noise(70'000, 1)}};
    // A write that the disk refuses for want of space says so where the update begins and where it commits.
    const std::set<std::string> everyOutcome = {"release 2", std::string(Messages::StorageFull),
                                                std::string(Messages::CannotSave)};
};
INSTANTIATE_TEST_SUITE_P(On, FailingWrites, BothPhones(), PhoneName);

TEST_P(FailingWrites, OneThatFailsEndsInADialogAndTheNextStartFinishes) {
    EXPECT_EQ(FailAtEachStep(few, 1, 1), everyOutcome);
}

// Not even a clean-up gets through, so the disk is left as a crash at that step would leave it.
TEST_P(FailingWrites, ADiskThatStaysFullDoesTheSame) { EXPECT_EQ(FailAtEachStep(few, 1'000'000, 1), everyOutcome); }

TEST_P(FailingWrites, SoDoesOneThatFillsWhilePacksArrive) {
    EXPECT_THAT(FailAtEachStep(ManySmallFiles(), 1'000'000, 23), ::testing::Contains(Messages::CannotSave));
}

}  // namespace
}  // namespace torvane

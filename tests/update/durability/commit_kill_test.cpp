// An update killed right after each file operation of its commit. A kill keeps what the system was told, so the copy
// of the data folder taken at that moment is what the next start finds.
#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <mutex>

#include "base/files.h"
#include "support/release/update_test.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// While it lives, writes down the calls that change anything below a folder, and copies the folder right after the
// one numbered `killAt` returns, as a kill at that moment would leave it.
class KillPoint {
public:
    KillPoint(std::string folder, std::string copy, std::optional<size_t> killAt = std::nullopt)
        : folder(std::move(folder)), copy(std::move(copy)), killAt(killAt) {
        current = this;
    }
    // No transfer may be running.
    ~KillPoint() { current = nullptr; }

    static void After(std::string_view call, std::string_view path) {
        KillPoint* point = current;
        if (!point || !path.starts_with(point->folder)) return;
        std::string relative(path.substr(point->folder.size()));
        if (Files::IsTemporary(Files::NameOf(relative)) && call != "sync")
            relative = Files::Combine(Files::FolderOf(relative), "<temporary>");
        const std::lock_guard lock(point->mutex);
        if (point->killAt == point->calls.size()) {
            // Only the main thread writes while the commit runs.
            fs::copy(point->folder, point->copy, fs::copy_options::recursive);
        }
        point->calls.push_back(fmt::format("{} {}", call, relative));
    }

    // Each is the call and the path relative to the folder, with temporaries under one name.
    std::vector<std::string> Calls() const {
        const std::lock_guard lock(mutex);
        return calls;
    }

private:
    static inline std::atomic<KillPoint*> current = nullptr;
    const std::string folder, copy;
    const std::optional<size_t> killAt;
    mutable std::mutex mutex;
    std::vector<std::string> calls;
};

}  // namespace

// The linker sends the program's own calls here.
extern "C" {
decltype(open) __real_open;
decltype(fsync) __real_fsync;
decltype(rename) __real_rename;
decltype(unlink) __real_unlink;
decltype(rmdir) __real_rmdir;
decltype(mkdir) __real_mkdir;

int __wrap_open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = flags & O_CREAT ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    const int descriptor = __real_open(path, flags, mode);
    if (descriptor >= 0 && flags & O_CREAT) KillPoint::After("create", path);
    return descriptor;
}

int __wrap_fsync(int descriptor) {
    const int result = __real_fsync(descriptor);
    std::error_code none;
    const auto path = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), none);
    if (result == 0 && !none) KillPoint::After("sync", path.native());
    return result;
}

int __wrap_rename(const char* from, const char* to) {
    const int result = __real_rename(from, to);
    if (result == 0) KillPoint::After("rename to", to);
    return result;
}
int __wrap_unlink(const char* path) {
    const int result = __real_unlink(path);
    if (result == 0) KillPoint::After("delete", path);
    return result;
}
int __wrap_rmdir(const char* path) {
    const int result = __real_rmdir(path);
    if (result == 0) KillPoint::After("delete the folder", path);
    return result;
}
int __wrap_mkdir(const char* path, mode_t mode) {
    const int result = __real_mkdir(path, mode);
    if (result == 0) KillPoint::After("create the folder", path);
    return result;
}
}

namespace {

class KilledInTheCommit : public PhoneUpdateTest {
protected:
    // Where every other release has a file, the others have a folder, and each has files of its own.
    void PublishFlipping(int number) {
        const bool odd = number % 2 == 1;
        Publish(number, {{odd ? "flip/a" : "flip/a/c", "a"},
                         {odd ? "flip/b/c" : "flip/b", "b"},
                         {fmt::format("own/{}/file.bin", number), Noise(30'000, number)}});
    }

    void Restore(const std::string& from) {
        engine.reset();
        Files::DeleteFolder(settings.persistentDataPath);
        fs::copy(from, settings.persistentDataPath, fs::copy_options::recursive);
    }
};
INSTANTIATE_TEST_SUITE_P(On, KilledInTheCommit, BothPhones(), PhoneName);

TEST_P(KilledInTheCommit, TheNextStartEndsOnANewerReleaseThatTurnsFilesIntoFolders) {
    log.AllowErrors("Hot update manifest request failed");
    servers.MakeCurrent();
    PublishFlipping(1);
    EXPECT_EQ(Launch(), "release 1");
    const std::string before = folder / "before", killed = folder / "killed";
    engine.reset();
    fs::copy(settings.persistentDataPath, before, fs::copy_options::recursive);

    // The commit is all that follows the last rename of a file of the release into its place.
    PublishFlipping(2);
    std::vector<std::string> calls;
    {
        const KillPoint record(settings.persistentDataPath, killed);
        EXPECT_EQ(Launch(), "release 2");
        engine.reset();
        calls = record.Calls();
    }
    std::set<std::string> placements;
    for (const std::string& path : Files::List(Served(2, ""), true))
        placements.insert("rename to " + mirror.substr(settings.persistentDataPath.size()) + path);
    const auto lastPlaced = std::ranges::find_if(calls.rbegin(), calls.rend(),
                                                 [&](const std::string& call) { return placements.contains(call); });
    ASSERT_NE(lastPlaced, calls.rend()) << "no file of the release was placed";
    const size_t commit = calls.rend() - lastPlaced;
    ASSERT_LT(commit, calls.size());

    int number = 2;
    for (size_t at = commit; at < calls.size() && !HasFailure(); ++at) {
        // A kill after a sync leaves what a kill before it leaves.
        if (calls[at].starts_with("sync ")) continue;
        SCOPED_TRACE(fmt::format("killed after {}", calls[at]));
        Restore(before);
        PublishFlipping(number += 2);
        {
            const KillPoint kill(settings.persistentDataPath, killed, at);
            EXPECT_EQ(Launch(), fmt::format("release {}", number));
            engine.reset();
            const auto met = kill.Calls();
            ASSERT_GT(met.size(), at);
            EXPECT_EQ(met[at], calls[at]) << "the update took another way";
        }
        Restore(killed);
        Files::DeleteFolder(killed);
        if (calls[at].starts_with("rename to ") && calls[at].ends_with("/torvane-production-resources.complete")) {
            // Committed, but for what the next commit would forget; a start of the same release forgets it.
            EXPECT_EQ(Launch(), fmt::format("release {}", number));
            ExpectMirrorHolds(number);
        }
        PublishFlipping(number + 1);
        EXPECT_EQ(Launch(), fmt::format("release {}", number + 1));
        ExpectMirrorHolds(number + 1);
    }
}

}  // namespace
}  // namespace torvane

namespace torvane {
namespace {

// A power cut keeps only what a sync made durable: the file's bytes before its name, and the name once its folder is
// synced. Needs no disk of its own, so it runs where the power cannot be cut.
TEST_P(KilledInTheCommit, EverythingTheReceiptVouchesForIsSyncedBeforeIt) {
    servers.MakeCurrent();
    PublishFlipping(1);
    EXPECT_EQ(Launch(), "release 1");
    PublishFlipping(2);
    const KillPoint record(settings.persistentDataPath, folder / "unused");
    EXPECT_EQ(Launch(), "release 2");
    engine.reset();
    const std::vector<std::string> calls = record.Calls();

    const std::string root = mirror.substr(settings.persistentDataPath.size());
    const auto find = [&](const std::string& call, size_t from = 0) {
        return std::find(calls.begin() + from, calls.end(), call) - calls.begin();
    };
    const auto findLast = [&](auto matches) {
        const auto found = std::find_if(calls.rbegin(), calls.rend(), matches);
        return found == calls.rend() ? -1 : calls.rend() - found - 1;
    };
    const ptrdiff_t receipt = findLast(
        [&](const std::string& call) { return call == "rename to " + root + "torvane-production-resources.complete"; });
    ASSERT_GE(receipt, 0) << "no receipt";
    // The receipt's removal, then a sync of its folder, and only then the first file in its place.
    const size_t invalidated = find("delete " + root + "torvane-production-resources.complete");
    const size_t firstPlaced = std::find_if(calls.begin(), calls.end(),
                                            [&](const std::string& call) {
                                                return call.starts_with("rename to " + root) &&
                                                       Files::Exists(Served(2, call.substr(10 + root.size())));
                                            }) -
                               calls.begin();
    EXPECT_LT(find("sync " + root.substr(0, root.size() - 1), invalidated), firstPlaced)
        << "the receipt's removal was not durable when the first file was placed";
    for (const std::string& path : Files::List(Served(2, ""), true)) {
        if (path.starts_with("resource-pack") || path.starts_with("small-files") || path.starts_with("games/"))
            continue;
        SCOPED_TRACE(path);
        const ptrdiff_t placed = findLast([&](const std::string& call) { return call == "rename to " + root + path; });
        if (placed < 0) continue;  // unchanged since release 1
        const ptrdiff_t synced =
            findLast([&](const std::string& call) { return call == "sync " + root + path + ".hotdownload"; });
        EXPECT_TRUE(synced >= 0 && synced < placed) << "not synced before its rename";
        std::string folder = Files::FolderOf(root + path);
        for (; folder.size() >= root.size() - 1; folder = Files::FolderOf(folder)) {
            const size_t synced = find("sync " + folder, placed);
            EXPECT_LT(synced, static_cast<size_t>(receipt)) << folder << " not synced before the receipt";
        }
    }
}

}  // namespace
}  // namespace torvane

/*
 * Gives up root, makes the home and scratch folders, then has the kernel refuse changes elsewhere.
 * The order matters: folder names and ownership checks use the effective user, so root must be
 * gone first, and the Landlock rules need folders that already exist. A required step that fails
 * throws through Require, while a kernel whose Landlock is absent or too old only gets a notice
 * printed.
 */
#include "confinement.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <grp.h>
#include <linux/landlock.h>
#include <linux/magic.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "base/errors.h"

namespace torvane::fuzz {
namespace {

constexpr uid_t Nobody = 65534;

void Require(bool done, std::string_view what) {
    if (!done) throw IOException(fmt::format("Cannot {}: {}", what, std::strerror(errno)));
}

void GiveUpRoot() {
    if (geteuid() != 0) return;
    // The groups go before the user, because after setuid the process may no longer change them.
    Require(setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0, "give up root");
    // Changing the user clears this flag, so it is set after setuid.
    prctl(PR_SET_DUMPABLE, 1);  // the leak checker reads this process from outside
}

// Anyone may have put something under that name.
void MakeOwnFolder(const std::string& path) {
    // The result is ignored because the folder usually exists from an earlier run; the check below
    // decides.
    mkdir(path.c_str(), 0700);
    struct stat status;
    // lstat does not follow links, so even a link to a folder of ours is refused.
    Require(lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid(), "own " + path);
}

void AllowBelow(int rules, const char* path, uint64_t access) {
    // A failed open leaves -1 here, which the kernel refuses in turn, so the one check below
    // covers both calls.
    const landlock_path_beneath_attr rule{.allowed_access = access, .parent_fd = open(path, O_PATH | O_CLOEXEC)};
    Require(syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0, "add a Landlock rule");
    close(rule.parent_fd);
}

constexpr char SharedMemory[] = "/dev/shm";

// A folder in memory that anyone may make a folder in, or "".
std::string MemoryFolder() {
    struct statfs system;
    struct stat status;
    // Both mode bits are needed: 01777 passes, 0777 lacks the sticky bit and gives "".
    const bool usable = statfs(SharedMemory, &system) == 0 && system.f_type == TMPFS_MAGIC &&
                        stat(SharedMemory, &status) == 0 &&
                        (status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return usable ? SharedMemory : "";
}

// The scratch folders of processes that ended without removing theirs, after a finding. They would hold their memory
// until the machine stops.
void RemoveLeftScratch(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename();
        const pid_t owner = static_cast<pid_t>(std::strtol(name.c_str() + std::strlen("scratch-"), nullptr, 10));
        // "scratch-4711-aB3xYz" gives 4711, as strtol stops at the dash. Numbers up to 0 would
        // address process groups. Signal 0 only asks whether the process exists, and ESRCH alone
        // says that it doesn't: EPERM means that it runs as another user.
        if (!name.starts_with("scratch-") || owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove_all(entry.path(), error);
    }
}

// Returns the folder to allow and the scratch folder in it.
std::pair<std::string, std::string> MakeScratch(std::string_view target, const std::string& home) {
    std::string folder = home;
    if (const std::string memory = MemoryFolder(); !memory.empty()) {
        const std::string all = fmt::format("{}/torvane-fuzz-{}", memory, geteuid());
        MakeOwnFolder(all);
        folder = fmt::format("{}/{}", all, target);
        MakeOwnFolder(folder);
        RemoveLeftScratch(folder);
    }
    // RemoveLeftScratch reads the process number back out of this name, so the two must agree.
    std::string scratch = fmt::format("{}/scratch-{}-XXXXXX", folder, getpid());
    Require(mkdtemp(scratch.data()) != nullptr, "make " + scratch);
    return {folder, scratch};
}

void LockInto(const std::string& folder, const std::string& memory) {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    // Before the second version, a locked process could move no file to another folder.
    if (version < 2) return fmt::print(stderr, "This kernel has no Landlock: only the user's rights confine the run\n");

    // Debian 12's headers end at the second version.
    constexpr uint64_t Truncate = 1 << 14, ConnectTcp = 1 << 1;
    constexpr uint64_t Changes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                 LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                                 LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SYM | LANDLOCK_ACCESS_FS_REFER;
    // The kernel refuses rights that it doesn't know, so the newer ones depend on the version.
    // Version 3 gets Truncate and a network field of 0, which it accepts because unknown trailing
    // bytes may only be zero.
    const struct {
        uint64_t files, network;
    } barred{Changes | (version >= 3 ? Truncate : 0), version >= 4 ? ConnectTcp : 0};

    const int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &barred, sizeof barred, 0));
    Require(rules >= 0, "make Landlock rules");
    AllowBelow(rules, folder.c_str(), barred.files);
    if (memory != folder) AllowBelow(rules, memory.c_str(), barred.files);
    AllowBelow(rules, "/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE);
    // Without this flag, the kernel lets no unprivileged process restrict itself.
    Require(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, rules, 0) == 0,
            "enforce the Landlock rules");
    close(rules);
}

}  // namespace

Folders Confine(std::string_view target, std::string given) {
    GiveUpRoot();
    Folders folders{.home = std::move(given)};
    if (folders.home.empty()) {
        const std::string all = std::filesystem::temp_directory_path() / fmt::format("torvane-fuzz-{}", geteuid());
        MakeOwnFolder(all);
        folders.home = fmt::format("{}/{}", all, target);
    }
    MakeOwnFolder(folders.home);
    auto [memory, scratch] = MakeScratch(target, folders.home);
    folders.scratch = std::move(scratch);
    LockInto(folders.home, memory);
    return folders;
}

}  // namespace torvane::fuzz

#include "confinement.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <grp.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    Require(setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0, "give up root");
    prctl(PR_SET_DUMPABLE, 1);  // the leak checker reads this process from outside
}

// Anyone may have put something under that name.
void MakeOwnFolder(const std::string& path) {
    mkdir(path.c_str(), 0700);
    struct stat status;
    Require(lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid(), "own " + path);
}

void AllowBelow(int rules, const char* path, uint64_t access) {
    const landlock_path_beneath_attr rule{.allowed_access = access, .parent_fd = open(path, O_PATH | O_CLOEXEC)};
    Require(syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0, "add a Landlock rule");
    close(rule.parent_fd);
}

void LockInto(const std::string& folder) {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    // Before the second version, a locked process could move no file to another folder.
    if (version < 2) return fmt::print(stderr, "This kernel has no Landlock: only the user's rights confine the run\n");

    // Debian 12's headers end at the second version.
    constexpr uint64_t Truncate = 1 << 14, ConnectTcp = 1 << 1;
    constexpr uint64_t Changes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                 LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                                 LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SYM | LANDLOCK_ACCESS_FS_REFER;
    const struct {
        uint64_t files, network;
    } barred{Changes | (version >= 3 ? Truncate : 0), version >= 4 ? ConnectTcp : 0};

    const int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &barred, sizeof barred, 0));
    Require(rules >= 0, "make Landlock rules");
    AllowBelow(rules, folder.c_str(), barred.files);
    AllowBelow(rules, "/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE);
    Require(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, rules, 0) == 0,
            "enforce the Landlock rules");
    close(rules);
}

}  // namespace

std::string Confine(std::string_view target, std::string given) {
    GiveUpRoot();
    std::string folder = std::move(given);
    if (folder.empty()) {
        const std::string all = std::filesystem::temp_directory_path() / fmt::format("torvane-fuzz-{}", geteuid());
        MakeOwnFolder(all);
        folder = fmt::format("{}/{}", all, target);
    }
    MakeOwnFolder(folder);
    LockInto(folder);
    return folder;
}

}  // namespace torvane::fuzz

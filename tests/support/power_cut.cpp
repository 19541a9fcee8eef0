#include "support/power_cut.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.h"
#include "base/text.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// Journal commits wait for a sync (or ten minutes); a name may reach the disk before its data; and a file renamed
// over another is not flushed first, which ext4 would otherwise do to spare programs that never sync.
constexpr const char* MountOptions = "commit=600,data=writeback,noauto_da_alloc";

// What the command printed, or nothing when it failed.
std::optional<std::string> Run(const std::string& command) {
    FILE* output = popen((command + " 2>/dev/null").c_str(), "r");
    if (!output) return std::nullopt;
    std::string text;
    char block[256];
    while (const size_t count = fread(block, 1, sizeof block, output)) text.append(block, count);
    if (pclose(output) != 0) return std::nullopt;
    return std::string(Trim(text));
}

// The whole file system, as the state the test begins from.
void SyncAll(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    syncfs(descriptor);
    close(descriptor);
}

std::string ShellQuoted(std::string_view path) { return "'" + ReplaceAll(path, "'", "'\\''") + "'"; }

}  // namespace

PowerCutDisk::PowerCutDisk(std::string folder, uint64_t bytes) : folder(std::move(folder)) {
    Files::CreateFolder(this->folder);
    images = (fs::temp_directory_path() / "torvane-power-cut-XXXXXX").native();
    if (geteuid() != 0 || !mkdtemp(images.data())) return;
    const std::string image = Files::Combine(images, "0.img");
    Files::File(image, Files::File::Mode::Truncate).Close();
    fs::resize_file(image, bytes);
    if (!Run("mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 " + ShellQuoted(image))) return;
    // What the folder held goes onto the new disk.
    const std::string before = this->folder + ".before-power-cut";
    fs::rename(this->folder, before);
    Files::CreateFolder(this->folder);
    if (Attach(image)) {
        fs::copy(before, this->folder, fs::copy_options::recursive);
        SyncAll(this->folder);
    }
    fs::remove_all(before);
}

PowerCutDisk::~PowerCutDisk() {
    Detach();
    std::error_code ignored;
    if (!images.empty()) fs::remove_all(images, ignored);
}

void PowerCutDisk::CutPower() {
    ASSERT_TRUE(Mounted());
    const std::string canary = Files::Combine(folder, ".power-cut-canary");
    Files::Replace(canary, "never synced", Files::Durability::Cached);
    const std::string copy = Files::Combine(images, std::to_string(++cuts) + ".img");
    fs::copy_file(Files::Combine(images, std::to_string(cuts - 1) + ".img"), copy);
    Detach();
    fs::remove(Files::Combine(images, std::to_string(cuts - 1) + ".img"));
    ASSERT_TRUE(Attach(copy)) << "the disk did not mount again after the cut";
    EXPECT_FALSE(Files::Exists(canary)) << "a write that nothing synced outlived the power cut";
}

bool PowerCutDisk::Attach(const std::string& image) {
    const auto attached = Run("losetup --find --show " + ShellQuoted(image));
    if (!attached) return false;
    if (mount(attached->c_str(), folder.c_str(), "ext4", 0, MountOptions) != 0) {
        Run("losetup --detach " + *attached);
        return false;
    }
    device = *attached;
    return true;
}

// The loop device goes once the last file open on it is closed.
void PowerCutDisk::Detach() {
    if (device.empty()) return;
    umount2(folder.c_str(), MNT_DETACH);
    Run("losetup --detach " + std::exchange(device, ""));
}

}  // namespace torvane

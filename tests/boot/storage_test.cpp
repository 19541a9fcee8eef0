// The real program on storage that will not take its writes: full, read-only, or another user's.
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "boot/client.h"
#include "boot/wiring.h"
#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/sandbox/test_sandbox.h"
#include "support/small_disk.h"
#include "ui/tips.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// Lets another user read `path`, and everything in it when it is a folder, and reach it.
void OpenToOthers(const fs::path& path) {
    const auto open = [](const fs::path& entry) {
        fs::permissions(
            entry, fs::is_directory(entry) ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_read,
            fs::perm_options::add);
    };
    open(path);
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) open(entry.path());
    }
    for (fs::path folder = path.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    }
}

class StorageStart : public ::testing::Test {
protected:
    StorageStart() {
        servers.PublishConfiguration(servers.Configuration(SystemClock().UtcNow().UnixSeconds()));
        WriteContent(folder, "content", MinimalScripts());
    }

    // A first start of a phone, without a window, on `data`; as nobody, when `asNobody`.
    std::string FirstStart(const std::string& data, bool asNobody = false, const std::string& platform = "android") {
        std::vector<std::string> command = {TORVANE_PROGRAM, "--platform", platform, "--headless", "--screen",
                                            "320x180",       "--data",     data,     "--content",  folder / "content"};
        for (const std::string& argument : servers.Arguments()) {
            if (asNobody && Files::Exists(argument)) OpenToOthers(argument);
            command.push_back(argument);
        }
        if (asNobody) {
            OpenToOthers(folder / "content");
            OpenToOthers(Files::FolderOf(TORVANE_PROGRAM));
            command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        Program program(command);
        EXPECT_EQ(program.Finish(), 1) << program.Output();
        return program.Output();
    }

    TempFolder folder;
    TestSandbox servers;
};

// A phone's ext4 or f2fs, unlike a memory disk, refuses even a folder once it is full.
TEST_F(StorageStart, AFullOrReadOnlyDiskIsNamedInTheRetryDialog) {
    const std::string data = folder / "data";
    const SmallDisk disk(data, 8 << 20, SmallDisk::Kind::Ext4);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can mount a small disk";
    disk.Fill();
    ASSERT_FALSE(Files::FolderExists(data + "/ploxa6")) << "the disk still took a folder";
    for (const char* platform : {"android", "ios"}) {
        EXPECT_THAT(FirstStart(data, false, platform), HasSubstr("[UpdateTip] 手机存储空间不足")) << platform;
    }

    Files::Delete(data + "/filler");
    disk.MakeReadOnly();
    for (const char* platform : {"android", "ios"}) {
        EXPECT_THAT(FirstStart(data, false, platform), HasSubstr("[UpdateTip] 手机存储无法写入")) << platform;
    }
}

TEST_F(StorageStart, AFolderOrPreferencesOfAnotherUserAreNamedInTheRetryDialog) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can start the program as another user";
    // Root's own, which nobody may read but not write.
    const std::string rootsFolder = folder / "roots";
    Files::CreateFolder(rootsFolder);
    OpenToOthers(rootsFolder);
    EXPECT_THAT(FirstStart(rootsFolder, /*asNobody=*/true), HasSubstr("[UpdateTip] 手机存储无法写入"));

    // Nobody's own, but with root's preferences in it.
    const std::string nobodysFolder = folder / "nobodys";
    Files::CreateFolder(nobodysFolder);
    ASSERT_EQ(chown(nobodysFolder.c_str(), Nobody, Nobody), 0);
    Files::Replace(nobodysFolder + "/preferences.json", "{}");
    const std::string output = FirstStart(nobodysFolder, /*asNobody=*/true);
    EXPECT_THAT(output, HasSubstr("[UpdateTip] 无法读取手机存储中的游戏设置"));
    EXPECT_THAT(output, HasSubstr("Permission denied"));
}

// The player's way out: once the app may read its preferences again, a confirm goes on with the start.
class PreferencesOfAnotherUser : public EngineTest {};

TEST_F(PreferencesOfAnotherUser, HoldTheStartAtADialogUntilTheyCanBeRead) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can read files as another user";
    // Root's own, in a folder that nobody may read.
    Files::Replace(settings.persistentDataPath + "/preferences.json", "{}");
    OpenToOthers(settings.persistentDataPath);
    fs::permissions(settings.persistentDataPath + "/preferences.json", fs::perms::owner_read | fs::perms::owner_write);
    Restart(RuntimePlatform::Android);
    WireHost();
    log.AllowErrors("The preferences cannot be read");
    // This thread alone, which runs the frames, now reads files as nobody.
    setfsgid(Nobody);
    setfsuid(Nobody);
    LoadStartScene();
    Step();
    setfsuid(0);
    setfsgid(0);
    ASSERT_TRUE(UpdateTip::Message());
    EXPECT_EQ(*UpdateTip::Message(), "无法读取手机存储中的游戏设置。请检查应用的存储权限后点击重试。");
    EXPECT_EQ(LuaManager::Instance(), nullptr);

    UpdateTip::OnSureHandler();
    EXPECT_NE(LuaManager::Instance(), nullptr);
    EXPECT_FALSE(UpdateTip::Message());
}

}  // namespace
}  // namespace torvane

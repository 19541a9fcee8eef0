/*
 * Packs a small app with its own files.txt index, runs the first extraction and checks what
 * reaches the mirror. The mirror and the captured log last through a test, so a second install
 * meets what the first one left. A run ends either in the completion handler or in a tip, and the
 * wait stops at whichever comes first.
 */
#include "base/digest.h"
#include "base/files.h"
#include "engine/codecs/zip.h"
#include "support/release/update_test.h"
#include "ui/tips.h"
#include "update/first_run/update_manager.h"

namespace torvane {
namespace {

class FirstRun : public PhoneUpdateTest {
protected:
    // Installs an app whose index lists `files` and then `moreLines`, and starts the extraction. True when it
    // completes.
    bool Install(FileTree files, const std::string& moreLines = "") {
        std::string index = "header\nheader\n";
        for (const auto& [path, content] : files) index += path + "|" + Md5Hex(AsBytes(content)) + "\r\n";
        files["files.txt"] = index + moreLines;
        ZipWriter package;
        for (const auto& [path, content] : files) {
            // iOS gets loose files, which stay in app/Raw for later installs, while Android gets
            // one archive that is written anew each time.
            if (target == "iOS") folder.Write("app/Raw/" + path, content);
            package.Add("assets/" + path, ToBytes(content));
        }
        if (target == "Android") folder.Write("app", AsText(package.Finish()));
        settings.streamingAssetsPath = folder / "app/content";
        Restart();

        bool completed = false;
        UpdateManager::UpdateCompleteHandler() = [&] { completed = true; };
        UpdateManager::Start();
        EXPECT_TRUE(StepUntil([&] { return completed || UpdateTip::Message(); }));
        return completed;
    }

    FileTree packaged = {
        {"StreamingAssets", "m"}, {"lua/Logic/Game.lua", Noise(100'000, 1)}, {"assetbundle_build_target.txt", target}};
};
INSTANTIATE_TEST_SUITE_P(On, FirstRun, BothPhones(), PhoneName);

TEST_P(FirstRun, CopiesOnceAndAgainOnlyWhatIsLost) {
    ASSERT_TRUE(Install(packaged));
    EXPECT_EQ(AsText(Files::Read(mirror + "lua/Logic/Game.lua")), packaged["lua/Logic/Game.lua"]);
    EXPECT_EQ(Files::ReadText(mirror + "version.txt"), "12");
    ASSERT_TRUE(Install(packaged));
    // The log spans both installs, so a count of one means that the second logged no extraction.
    EXPECT_EQ(log.Count("extFiles.Count"), 1);

    Files::Delete(mirror + "assetbundle_build_target.txt");
    ASSERT_TRUE(Install(packaged));
    EXPECT_TRUE(log.Has("extFiles.Count:1"));
}

TEST_P(FirstRun, AnUnusableResultEndsInATipThatQuits) {
    EXPECT_FALSE(Install(packaged, "../outside|00\n"));
    EXPECT_EQ(log.TakeErrors("Invalid files.txt entry at line 6"), 1);

    packaged.erase("StreamingAssets");
    // On iOS the erased StreamingAssets still lies in app/Raw from the first install, so a path
    // that was never written has to be the missing one.
    EXPECT_FALSE(Install(packaged, target == "iOS" ? "absent|00\n" : "StreamingAssets|00\n"));
    EXPECT_EQ(log.TakeErrors(target == "iOS" ? "extraction failed" : "without a usable local resource mirror"), 1);
    EXPECT_EQ(log.Has("completed: 3, skipped: 1"), target == "Android");
    EXPECT_FALSE(Files::Exists(mirror + "version.txt"));
    UpdateTip::OnSureHandler();
    EXPECT_TRUE(engine->QuitRequested());
}

}  // namespace
}  // namespace torvane

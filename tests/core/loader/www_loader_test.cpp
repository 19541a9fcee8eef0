/*
 * Runs a WWWLoader from the sandbox web server or a local file into a saved file and checks what
 * its callbacks hear. Start() turns each ending into a line of `outcomes`, and Finish() steps
 * frames until one arrives.
 */
#include "core/www_loader.h"

#include "base/files.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

class WWWLoaderTest : public SandboxTest {
protected:
    // The byte order mark makes saved bytes and saved text differ: 8 bytes as received, 5 as text.
    WWWLoaderTest() { Files::Replace(servers.WebRoot() + "/a.txt", "\xEF\xBB\xBFhello"); }

    void Start(const std::string& from, const std::string& to) {
        outcomes.clear();
        loader->Init(from, to);
        loader->Start([this](const WebRequest& www) { outcomes.push_back("done " + www.Text()); },
                      [this](float value) { progress = value; },
                      [this](const std::string& error) { outcomes.push_back("failed " + error); });
    }
    std::vector<std::string> Finish() {
        EXPECT_TRUE(StepUntil([&] { return !outcomes.empty(); }, FrameSeconds));
        // Three further frames give a second, unwanted report time to show up.
        Step(3);
        return outcomes;
    }

    const std::string url = sandbox::WebOrigin + "/a.txt";
    const std::string saved = folder / "saved.txt";
    std::unique_ptr<WWWLoader> loader = std::make_unique<WWWLoader>();
    std::vector<std::string> outcomes;
    float progress = 0;
};

TEST_F(WWWLoaderTest, ReportsProgressThenSavesBytesOrText) {
    servers.Web().Inject("/a.txt", sandbox::Fault::Stall(4));
    Start(url, saved);
    // With 4 of the 8 bytes delivered, progress stands at exactly one half.
    ASSERT_TRUE(StepUntil([&] { return progress == 0.5f; }, FrameSeconds));
    servers.Web().ClearFaults();
    EXPECT_THAT(Finish(), testing::ElementsAre("done hello"));
    EXPECT_EQ(Files::Length(saved), 8u);

    loader->IsText = true;
    // Source and target are the same file, so it must be read completely before it is replaced.
    Start(saved, saved);
    EXPECT_THAT(Finish(), testing::ElementsAre("done hello"));
    EXPECT_EQ(Files::Length(saved), 5u);
}

TEST_F(WWWLoaderTest, FailureIsReportedOnceAndKeepsTheOldFile) {
    Files::Replace(saved, "old");
    Start(url + ".missing", saved);
    EXPECT_THAT(Finish(), testing::ElementsAre("failed HTTP error 404"));
    EXPECT_EQ(Files::ReadText(saved), "old");

    Start(url, folder / "no-folder/saved.txt");
    EXPECT_THAT(Finish(), testing::ElementsAre("failed "));
    // Both failed addresses begin with `url`, so the count is two.
    EXPECT_EQ(log.TakeErrors("========loaderInfo.inFile:" + url), 2);
    EXPECT_EQ(log.TakeErrors("no-folder"), 1);
}

TEST_F(WWWLoaderTest, CallbackMayDestroyTheLoader) {
    servers.Web().Inject("/a.txt", sandbox::Fault::Hang());
    loader->Init(url, saved);
    // The loader is destroyed inside its own callback and must not touch its members afterwards.
    loader->Start({}, [this](float) { loader.reset(); }, {});
    ASSERT_TRUE(StepUntil([&] { return !loader; }, FrameSeconds));
    servers.Web().ClearFaults();
    Step(3);
    EXPECT_FALSE(Files::Exists(saved));
}

}  // namespace
}  // namespace torvane

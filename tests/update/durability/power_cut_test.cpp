// The phone loses its power after an update has reported its end.
#include "support/power_cut.h"

#include <fmt/core.h>

#include "support/release/update_test.h"

namespace torvane {
namespace {

class PowerCut : public PhoneUpdateTest {
protected:
    // Release `number` with files in folders of their own, new ones in each release.
    void PublishNested(int number) {
        FileTree files;
        for (int i = 0; i < 6; ++i) files[fmt::format("nested/{}/{}/file.bin", number, i)] = Noise(20'000, number + i);
        files[fmt::format("top-{}.txt", number)] = std::to_string(number);
        Publish(number, files);
    }

    // A start that cannot reach the server.
    void ExpectOfflineStartRuns(int number) {
        web.Inject("/current/", sandbox::Fault::Status(503));
        EXPECT_EQ(Launch(), fmt::format("release {}", number));
        web.ClearFaults();
        ExpectMirrorHolds(number);
    }
};
INSTANTIATE_TEST_SUITE_P(On, PowerCut, BothPhones(), PhoneName);

TEST_P(PowerCut, TheReleaseThatAStartRanStillStartsOfflineAndAnUpdateStaysDone) {
    PowerCutDisk disk(settings.persistentDataPath);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can cut the power of a loop device";
    log.AllowErrors("Hot update manifest request failed");
    servers.MakeCurrent();
    for (const int number : {1, 2}) {
        SCOPED_TRACE(fmt::format("release {}", number));
        PublishNested(number);
        EXPECT_EQ(Launch(), fmt::format("release {}", number));
        disk.CutPower();
        ExpectOfflineStartRuns(number);
    }
}

}  // namespace
}  // namespace torvane

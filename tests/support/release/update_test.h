// A phone and a sandbox that publishes releases for it. Link with `USES test_release`.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/json_fwd.h"
#include "sandbox/release_publisher.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {

// Contents by path.
using FileTree = std::map<std::string, std::string>;

// Bytes that do not compress, the same for the same seed.
std::string Noise(size_t length, unsigned seed);
// A bundle of `length` bytes that holds noise as one stored entry, so that it does not compress either.
std::string NoiseBundle(size_t length, unsigned seed);
// Just enough small files for the update to ask for packs of them, as "small/<number>.bytes".
FileTree ManySmallFiles(unsigned seed = 0);

class UpdateTest : public SandboxTest {
protected:
    explicit UpdateTest(RuntimePlatform platform = RuntimePlatform::Android);

    // Release `number`: a module "Main" whose first line is "-- release <number>", a few other files, the optional
    // games "poker" and "tiles", and `more`.
    void Publish(int number, FileTree more = {});
    // The path of one of that release's files on the server's disk.
    std::string Served(int number, std::string_view path) const;

    // Starts the app anew, as far as the beginning of the update.
    void BeginLaunch();
    // Waits for the update's end: "release <number>" from the scripts that it hands over, or else the dialog's text.
    std::string Outcome();
    std::string Launch();
    // Confirms the dialog.
    std::string Retry();

    // What this launch has asked of release folders, apart from the catalog and the marker.
    std::multiset<std::string> Fetched();
    // The mirror is committed and holds that release's base files, `gameFiles`, its own records and nothing else.
    // `sinceUpdateBegan`: an update to another release may have written down what it is about to place.
    void ExpectMirrorHolds(int number, const std::set<std::string>& gameFiles = {}, bool sinceUpdateBegan = false);
    // A start that cannot reach the server runs the whole of one of these releases, or nothing.
    void ExpectNoMixedReleaseRunsOffline(const std::vector<int>& numbers);
    bool IsCommitted() const;

    sandbox::HttpServer& web = servers.Web();
    // Changes the configuration that each launch makes current.
    std::function<void(Json&)> configure;
    const std::string target;
    const sandbox::ReleasePublisher publisher;
    const std::string mirror;  // ends in "/"
    Ref<Component> host;
    int completions = 0;
};

// Runs each of a suite's tests on both phones: INSTANTIATE_TEST_SUITE_P(On, Suite, BothPhones(), PhoneName).
class PhoneUpdateTest : public UpdateTest, public ::testing::WithParamInterface<RuntimePlatform> {
protected:
    PhoneUpdateTest() : UpdateTest(GetParam()) {}
};
inline auto BothPhones() { return ::testing::Values(RuntimePlatform::Android, RuntimePlatform::IPhone); }
inline std::string PhoneName(const ::testing::TestParamInfo<RuntimePlatform>& info) {
    return info.param == RuntimePlatform::Android ? "Android" : "iOS";
}

}  // namespace torvane

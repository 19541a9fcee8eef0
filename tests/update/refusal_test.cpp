// A refused release says why, beside the line that says only the error's type: one type stands for many causes.
#include <functional>

#include "base/json.h"
#include "support/release/update_test.h"
#include "update/failure.h"

namespace torvane {
namespace {

using namespace DirectHotUpdateManager;

TEST_F(UpdateTest, ARefusedReleaseAndARefusedCommittedCopyNameTheKeyOrTheNumbers) {
    Publish(2);
    ASSERT_EQ(Launch(), "release 2");
    const std::string released = "Signed resource release refused: ", committed = "Signed resource cache refused: ";
    const std::string floor =
        "the floor 10000100093, the larger of 10000100088 and the configuration's "
        "androidElectronicResourceMinimum 10000100093";
    const std::string unknownKey = R"(keyId="sandbox-resources" trusted=["sandbox-config"])";
    const struct {
        std::function<void()> change;
        std::string outcome;
        std::vector<std::string> reasons;
    } rows[] = {
        {[&] { Publish(1); },
         "release 2",
         {released + "its sequence 10000100089 is below 10000100090, which this phone has verified"}},
        {[&] { Publish(2, {{"rival.txt", ""}}); },
         "release 2",
         {released + "its sequence 10000100090 is that of another release, which this phone has verified"}},
        // Raised above every release that the phones have: none of them starts, not even offline.
        {[&] {
             Publish(3);
             configure = [](Json& c) { c["androidElectronicResourceMinimum"] = sandbox::FirstSequence + 5; };
         },
         std::string(Messages::NothingToStartFrom),
         {released + "its sequence 10000100091 is below " + floor,
          committed + "its sequence 10000100090 is below " + floor}},
        // The key that signed the committed copy was left out of the configuration too soon.
        {[&] {
             configure = [&](Json& c) { c["resourceSigningKeys"] = Json::array({servers.ConfigKey().PublicRecord()}); };
         },
         std::string(Messages::NothingToStartFrom),
         {released + unknownKey, committed + unknownKey}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reasons.front());
        configure = nullptr;
        row.change();
        EXPECT_EQ(Launch(), row.outcome);
        EXPECT_EQ(log.TakeErrors("Hot update manifest request failed: Signed resource release rejected: "
                                 "InvalidDataException"),
                  1);
        log.TakeErrors("Hot update manifest request failed without usable local resources");
        for (const std::string& reason : row.reasons) EXPECT_TRUE(log.Has(reason)) << log.Text();
    }
}

}  // namespace
}  // namespace torvane

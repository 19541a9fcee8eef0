// What a start does with storage that will not take a write: a full disk, a read-only one.
#include "base/files.h"
#include "support/release/update_test.h"
#include "support/small_disk.h"
#include "update/failure.h"

namespace torvane {
namespace {

using namespace DirectHotUpdateManager;

using OnStorage = PhoneUpdateTest;
INSTANTIATE_TEST_SUITE_P(On, OnStorage, BothPhones(), PhoneName);

// Every retry fails the same way until the player frees space or gives the app its rights back, so that is what the
// dialog asks for. Until then the release that is installed stays committed.
TEST_P(OnStorage, ANewerReleaseThatCannotBeWrittenNamesTheCauseAndKeepsTheInstalledOne) {
    const SmallDisk disk(settings.persistentDataPath, 16 << 20, SmallDisk::Kind::Ext4);
    if (!disk.Mounted()) GTEST_SKIP() << "only root can mount a small disk";
    log.AllowErrors("Cannot ");
    Publish(1);
    ASSERT_EQ(Launch(), "release 1");
    Publish(2);

    disk.Fill();
    EXPECT_EQ(Launch(), Messages::StorageFull);
    EXPECT_TRUE(IsCommitted());

    Files::Delete(Files::Combine(settings.persistentDataPath, "filler"));
    disk.MakeReadOnly();
    EXPECT_EQ(Launch(), Messages::StorageUnwritable);
    EXPECT_TRUE(IsCommitted());
}

}  // namespace
}  // namespace torvane

// What a power cut leaves of files that were written.
#include "support/power_cut.h"

#include "base/files.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

TEST(PowerCut, ASyncedReplaceIsWholeAndAnUnsyncedWriteIsGone) {
    const TempFolder folder;
    PowerCutDisk disk(folder / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "only root can cut the power of a loop device";
    const std::string old = "the old content", fresh = "the fresh content";
    Files::Replace(folder / "disk/replaced", old);
    Files::Replace(folder / "disk/created", old);
    disk.CutPower();

    Files::Replace(folder / "disk/replaced", fresh);
    Files::Replace(folder / "disk/cached", fresh, Files::Durability::Cached);
    {
        Files::File appended(folder / "disk/created", Files::File::Mode::Append);
        appended.Write(AsBytes(fresh));
    }
    // A later sync of the folder commits the names, but not the data that nothing synced.
    Files::Replace(folder / "disk/last", "x");
    disk.CutPower();

    EXPECT_EQ(AsText(Files::Read(folder / "disk/replaced")), fresh);
    // The length may have come through without the bytes.
    const std::string created(AsText(Files::Read(folder / "disk/created")));
    EXPECT_TRUE(created.starts_with(old) && !created.ends_with(fresh)) << created;
    EXPECT_NE(Files::Exists(folder / "disk/cached") ? AsText(Files::Read(folder / "disk/cached")) : "", fresh);
}

}  // namespace
}  // namespace torvane

#include <latch>
#include <thread>

#include "base/files.h"
#include "core/util_files.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using PictureCacheTest = EngineTest;

// Icon writes run on the worker pool, and many addresses share a file: two of them cached at once must leave the file
// and its record of one and the same address.
TEST_F(PictureCacheTest, TwoAddressesCachedAtOnceNeverLeaveOnesPictureUnderTheOthersRecord) {
    const std::string path = folder / "image/1234.jpg";
    const std::string urls[] = {"https://a.test/1.png", "https://b.test/2.png"};
    const Bytes pictures[] = {Bytes(20000, 'a'), Bytes(20000, 'b')};
    for (int round = 0; round < 150; ++round) {
        std::latch start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            Util::CacheFor(path, urls[1], pictures[1]);
        });
        start.arrive_and_wait();
        Util::CacheFor(path, urls[0], pictures[0]);
        other.join();
        const bool first = Util::IsCachedFor(path, urls[0]);
        ASSERT_NE(first, Util::IsCachedFor(path, urls[1])) << "round " << round;
        ASSERT_EQ(Files::Read(path), pictures[first ? 0 : 1]) << "round " << round;
    }
}

}  // namespace
}  // namespace torvane

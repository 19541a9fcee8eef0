// A large download is checked where it cannot hold up the frames; a small one may be, within its frame.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/release/update_test.h"

namespace torvane {
namespace {

// While it lives, counts the bytes that the main thread reads from files whose names end in `suffix`.
class MainThreadReads {
public:
    explicit MainThreadReads(std::string suffix) : suffix(std::move(suffix)) { current = this; }
    ~MainThreadReads() { current = nullptr; }

    uint64_t Bytes() const { return bytes; }

    static void After(int descriptor, ssize_t count) {
        MainThreadReads* reads = current;
        if (!reads || count <= 0 || std::this_thread::get_id() != reads->main) return;
        std::error_code none;
        const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), none);
        if (!none && path.native().ends_with(reads->suffix)) reads->bytes += count;
    }

private:
    static inline std::atomic<MainThreadReads*> current = nullptr;
    const std::string suffix;
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<uint64_t> bytes = 0;
};

}  // namespace

// The linker sends the program's own calls here.
extern "C" {
decltype(read) __real_read;

ssize_t __wrap_read(int descriptor, void* buffer, size_t count) {
    const ssize_t result = __real_read(descriptor, buffer, count);
    MainThreadReads::After(descriptor, result);
    return result;
}
}

namespace {

class LargeDownload : public PhoneUpdateTest {};
INSTANTIATE_TEST_SUITE_P(On, LargeDownload, BothPhones(), PhoneName);

TEST_P(LargeDownload, IsHashedOnAnotherThread) {
    servers.MakeCurrent();
    // Without packs, so that the file comes on its own.
    web.Inject("resource-packs.txt", sandbox::Fault::Status(404));
    Publish(1, {{"large.bin", Noise(3 << 20, 1)}});
    const MainThreadReads reads("/large.bin.hotdownload");
    EXPECT_EQ(Launch(), "release 1");
    EXPECT_EQ(reads.Bytes(), 0u);
}

}  // namespace
}  // namespace torvane

// A small file system of its own at a folder, so that a test meets a disk that is really full. Only root may mount
// one: where that fails, `Mounted` is false and the test should skip.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "base/files.h"

namespace torvane {

class SmallDisk {
public:
    SmallDisk(std::string folder, uint64_t bytes) : folder(std::move(folder)) {
        Files::CreateFolder(this->folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        mounted = geteuid() == 0 && mount("tmpfs", this->folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted; }

    // Writes until not one more byte fits.
    void Fill() const {
        Files::File filler(Files::Combine(folder, "filler"), Files::File::Mode::Append);
        const Bytes block(4096);
        for (const size_t piece : {block.size(), size_t{1}}) {
            try {
                for (;;) filler.Write(ByteView(block).first(piece));
            } catch (const IOException&) {
                // Full at this size.
            }
        }
    }

private:
    const std::string folder;
    bool mounted = false;
};

}  // namespace torvane

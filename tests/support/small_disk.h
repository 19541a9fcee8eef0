// A small file system of its own at a folder, so that a test meets a disk that is really full or read-only. Only root
// may mount one: where that fails, `Mounted` is false and the test should skip.
//
// A memory disk still makes folders when it is full; a phone's ext4 or f2fs does not, and neither does `Ext4`, a real
// one on a loop device with no blocks kept for root.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/files.h"

namespace torvane {

class SmallDisk {
public:
    enum class Kind { Memory, Ext4 };

    SmallDisk(std::string folder, uint64_t bytes, Kind kind = Kind::Memory) : folder(std::move(folder)) {
        Files::CreateFolder(this->folder);
        if (geteuid() != 0) return;
        if (kind == Kind::Memory) {
            const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
            mounted = mount("tmpfs", this->folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
            return;
        }
        image = this->folder + ".ext4";
        const std::string commands = "truncate -s " + std::to_string(bytes) + " '" + image +
                                     "' && mkfs.ext4 -q -F -m 0 '" + image + "' >/dev/null 2>&1 && mount -o loop '" +
                                     image + "' '" + this->folder + "' 2>/dev/null";
        mounted = std::system(commands.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(folder.c_str(), MNT_DETACH);
        if (!image.empty()) unlink(image.c_str());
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
        try {
            filler.Sync();
        } catch (const IOException&) {
            // What did not fit is not written.
        }
    }

    // From here on nothing can be written, not even by root.
    void MakeReadOnly() const { mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); }

private:
    const std::string folder;
    std::string image;
    bool mounted = false;
};

}  // namespace torvane

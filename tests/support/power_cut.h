// A disk whose power a test can cut. Only what a sync made durable survives the cut: an ext4 file system on a loop
// device that commits its journal only when a sync asks for it, whose data need not reach the disk before the names
// that point at it, and which does not flush a file that is renamed over another. The cut copies the disk's image
// while the file system is mounted, as a dead phone would leave its flash, and mounts the copy in its place, which
// replays the journal.
//
// Only root can do this, with loop devices and mkfs.ext4 at hand: where that fails, `Mounted` is false and the test
// should skip. Keep the files few and small: a large write may fill the journal, which then commits early.
#pragma once

#include <cstdint>
#include <string>

namespace torvane {

class PowerCutDisk {
public:
    // Mounts a fresh file system at `folder`, which is created if missing and keeps what it held.
    explicit PowerCutDisk(std::string folder, uint64_t bytes = 64 << 20);
    ~PowerCutDisk();
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    bool Mounted() const { return !device.empty(); }

    // Cuts the power, and then the folder holds what the disk holds when it is next mounted. Anything that still has
    // files open on the old one writes to nowhere. The test fails if a write that nothing synced outlived the cut,
    // for then the rig has not cut anything.
    void CutPower();

private:
    bool Attach(const std::string& image);
    void Detach();

    const std::string folder;
    std::string images;  // the folder of the disk images
    std::string device;  // empty when nothing is mounted
    int cuts = 0;
};

}  // namespace torvane

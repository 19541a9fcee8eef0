// Starts with releases of 2,000 files, from a sandbox on loopback: 200 MB with frames unthrottled, and 2,000 small
// files one request each at a player's 30 frames a second; and one of a single large file.
#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <thread>

#include "base/digest.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "bench.h"
#include "config/production_network_config.h"
#include "engine/scene/scene_object.h"
#include "engine/web/network_settings.h"
#include "sandbox/release_publisher.h"
#include "sandbox/sandbox.h"
#include "ui/tips.h"
#include "update/hot_update.h"

namespace torvane::bench {
namespace {

constexpr int Rounds = 5;

// Half the files are scripts of 4 KB. The others are art of up to 392 KB, which does not compress; the publisher would
// refuse it as bundles, which it opens.
std::vector<std::string> WriteContent(const std::string& folder) {
    // The fixed seed gives the scripts the same numbers in every run, so that runs can be
    // compared.
    std::mt19937 random(1);
    std::vector<std::string> paths;
    // Folder and path are simply joined, so the folder has to end in a slash. The returned paths
    // are relative, which lets the same list serve the content, the mirror and the bare download.
    const auto write = [&](std::string path, ByteView content) {
        Files::CreateFolder(Files::FolderOf(folder + path));
        Files::Replace(folder + path, content, Files::Durability::Cached);
        paths.push_back(std::move(path));
    };
    for (int i = 0; i < 1000; ++i) {
        std::string script;
        while (script.size() < 4000) script += fmt::format("values[{}] = Compute({})\n", random() % 100, random());
        // The first two scripts take fixed names, as in the other releases here. The rest spread
        // over 20 folders: number 25 becomes lua/m5/s25.lua.
        write(i == 0   ? "lua/Main.lua"
              : i == 1 ? "lua/Logic/Game.lua"
                       : fmt::format("lua/m{}/s{}.lua", i % 20, i),
              AsBytes(script));
        // Sizes rise evenly from 392 bytes to 392,000. Together that is 392 * 500,500, about 196
        // MB, and the scripts add the 4 MB that make it 200.
        write(fmt::format("art/b{}/{}.bytes", i % 20, i), RandomBytes(392 * (i + 1)));
    }
    return paths;
}

// 2,000 files of 100 KB each.
std::vector<std::string> WriteEvenContent(const std::string& folder) {
    std::vector<std::string> paths;
    for (int i = 0; i < 2000; ++i) {
        std::string path = i == 0   ? "lua/Main.lua"
                           : i == 1 ? "lua/Logic/Game.lua"
                                    : fmt::format("art/b{}/{}.bytes", i % 20, i);
        Files::CreateFolder(Files::FolderOf(folder + path));
        // A script of nothing but dashes is one long Lua comment, so the two scripts are valid and
        // do nothing.
        Files::Replace(folder + path, i < 2 ? Bytes(100'000, '-') : RandomBytes(100'000), Files::Durability::Cached);
        paths.push_back(std::move(path));
    }
    return paths;
}

// So that a start does not pay for what was written to prepare it.
void SyncDisk(const std::string& folder) {
    // syncfs writes out the whole file system that holds the descriptor, so opening the folder is
    // enough to cover the files below it.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || syncfs(descriptor) != 0) throw IOException("Cannot sync " + folder);
    close(descriptor);
}

// The digests are thrown away, since only the time of reading and hashing one file after another
// matters.
void HashAll(const std::string& folder, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) Sha256HexOfFile(folder + path);
}

// Each file straight to disk, over eight connections that are kept open.
void BareDownload(const sandbox::Sandbox& servers, const std::string& folder, const std::vector<std::string>& paths) {
    // The release published as Numbered(1) lies under 1.0.1. On the server android comes before
    // electronic, while the mirror on the device has them the other way round.
    const std::string root = sandbox::WebOrigin + sandbox::ResourcesPath + "ploxa6/android/electronic/releases/1.0.1/";
    curl_slist* mappings = nullptr;
    for (const std::string& mapping : servers.ConnectTo()) mappings = curl_slist_append(mappings, mapping.c_str());
    // The multi handle owns the pool of connections, so a new easy handle can take over one that
    // an earlier transfer left open.
    CURLM* multi = curl_multi_init();
    for (size_t started = 0, finished = 0; finished < paths.size();) {
        // The difference is the number of transfers in flight. With 10 started and 3 finished
        // there are 7, so one more starts.
        for (; started < paths.size() && started - finished < 8; ++started) {
            Files::CreateFolder(Files::FolderOf(folder + paths[started]));
            FILE* file = std::fopen((folder + paths[started]).c_str(), "wb");
            if (!file) throw IOException("Cannot write " + paths[started]);
            CURL* easy = curl_easy_init();
            // libcurl copies strings such as this address, so the temporary may go. It does not
            // copy the CONNECT_TO list, which therefore has to outlive the transfers and is freed
            // last.
            curl_easy_setopt(easy, CURLOPT_URL, (root + paths[started]).c_str());
            curl_easy_setopt(easy, CURLOPT_CAINFO, servers.CaFile().c_str());
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, mappings);
            // Ignores a proxy named in the environment, which would distort the time or fail to
            // reach loopback.
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
            // Makes an HTTP status of 400 or more fail the transfer, where otherwise the error
            // page would be saved as the file.
            curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
            // The default write function takes the FILE from WRITEDATA. The same pointer is kept
            // here too, so that it can be closed when the transfer ends.
            curl_easy_setopt(easy, CURLOPT_PRIVATE, file);
            curl_multi_add_handle(multi, easy);
        }
        int count = 0;
        // Sleeps until a socket has something to do, for at most 100 ms, so the loop does not
        // spin.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        curl_multi_perform(multi, &count);
        for (; const CURLMsg* message = curl_multi_info_read(multi, &count); ++finished) {
            if (message->data.result != CURLE_OK) throw IOException(curl_easy_strerror(message->data.result));
            // The message does not survive the removal of its handle, so the handle is copied out
            // first.
            CURL* easy = message->easy_handle;
            FILE* file = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &file);
            std::fclose(file);
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
    }
    curl_multi_cleanup(multi);
    curl_slist_free_all(mappings);
}

// A phone's engine with the sandbox beside it, and the folders that a start reads and writes.
struct StartRig {
    // Members are built in this order: the engine needs the clock, and the folders and servers
    // need the engine's folder. The benches also unpack the rig by position, so a new or moved
    // member changes their bindings.
    SystemClock clock;
    BenchEngine engine{RuntimePlatform::Android, &clock};
    const std::string content = engine.Folder() + "/content/", bare = engine.Folder() + "/bare/";
    const std::string mirror = engine.Folder() + "/data/ploxa6/electronic/android/";
    sandbox::Sandbox servers{engine.Folder() + "/sandbox", engine.Folder() + "/keys"};

    StartRig() { servers.Web().KeepRequests(false); }
};

// From a current configuration to the verified scripts. With `framesPerSecond`, frames come no faster than that.
// `longestFrame` gets the seconds of the longest frame.
double SecondsOfStart(BenchEngine& engine, sandbox::Sandbox& servers, int framesPerSecond = 0,
                      double* longestFrame = nullptr) {
    // Restarting and setting up the network and the configuration come before the clock starts, so
    // they are not part of the result.
    engine.Restart();
    // Assigns a whole new value, so mappings from an earlier start do not pile up.
    auto& network = Slot<NetworkSettings>() = {.caFile = servers.CaFile()};
    for (const std::string& mapping : servers.ConnectTo()) network.connectTo.push_back(ConnectMapping::Parse(mapping));
    const std::string configuration = ToJsonText(servers.Configuration(ProductionNetworkConfig::Now()));
    ProductionNetworkConfig::Accept(ProductionNetworkConfig::Config::Parse(configuration), configuration);

    struct Host final : Component {};
    bool completed = false;
    DirectHotUpdateManager::UpdateCompleteHandler() = [&] { completed = true; };
    return SecondsOf([&] {
        DirectHotUpdateManager::Start(SceneObject::Create().AddComponent<Host>());
        auto next = std::chrono::steady_clock::now();
        // A start ends either in the completion handler or in a message on the update tip. Without
        // the second check a failed start would loop forever.
        while (!completed && !UpdateTip::Message()) {
            const double frame = SecondsOf([&] { engine.Frame(); });
            if (longestFrame) *longestFrame = std::max(*longestFrame, frame);
            if (framesPerSecond == 0) continue;
            // At 30 frames a second this adds 33,333 microseconds. Counting from the last deadline
            // and not from now keeps small delays in waking from adding up.
            next += std::chrono::microseconds(1'000'000 / framesPerSecond);
            std::this_thread::sleep_until(next);
        }
        if (UpdateTip::Message()) throw IOException("The start failed: " + *UpdateTip::Message());
        // Taking the scripts is still inside the timed part, so any checking that remains at this
        // point is counted.
        DirectHotUpdateManager::TakeVerifiedLua();
    });
}

double StatusMegabytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // A line reads like "VmRSS:  204800 kB". The conversion skips the blanks and stops at the
        // unit, and dividing by 1024 gives 200.
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
    }
    throw IOException("The system does not tell the process's memory");
}

// The sandbox's own threads count too.
double PeakGrowthMegabytes(const Work& work) {
    malloc_trim(0);                                 // memory that was freed but kept would hide growth
    std::ofstream("/proc/self/clear_refs") << "5";  // forgets the peak so far
    // Read after the peak was reset, so that both figures describe the same stretch: 300 MB here
    // and a peak of 325 MB give a growth of 25.
    const double before = StatusMegabytes("VmRSS:");
    work();
    return StatusMegabytes("VmHWM:") - before;
}

// The times start far above any real one because the smallest is kept. Growth starts at zero
// because the largest is kept.
struct Figures {
    double first = 1e9, download = 1e9, second = 1e9, hashing = 1e9, growth = 0;  // seconds, and megabytes
};

// Publishes one release and measures it over several rounds. The order within a round matters: the
// first start fills the empty mirror, the second start finds it filled, and the hashing then reads
// the files from it.
Figures MeasureStarts(const std::function<std::vector<std::string>(const std::string&)>& writeContent) {
    StartRig rig;
    auto& [clock, engine, content, bare, mirror, servers] = rig;
    const std::vector<std::string> paths = writeContent(content);
    sandbox::ReleasePublisher(servers, "Android").Publish(content, sandbox::ReleaseLabel::Numbered(1));
    SyncDisk(engine.Folder());

    Figures best;
    for (int round = 0; round < Rounds; ++round) {
        // Without the mirror the next start has to fetch everything again, which makes it a first
        // start.
        Files::DeleteFolder(mirror);
        best.growth =
            std::max(best.growth,
                     PeakGrowthMegabytes([&] { best.first = std::min(best.first, SecondsOfStart(engine, servers)); }));
        best.second = std::min(best.second, SecondsOfStart(engine, servers));
        best.hashing = std::min(best.hashing, SecondsOf([&] { HashAll(mirror, paths); }));
        Files::DeleteFolder(bare);
        // The baseline for a first start: the same files fetched and then read through twice, with
        // no engine involved.
        best.download = std::min(best.download, SecondsOf([&] {
                                     BareDownload(servers, bare, paths);
                                     HashAll(bare, paths);
                                     HashAll(bare, paths);
                                 }));
    }
    return best;
}

TORVANE_BENCH(HotUpdate) {
    const Figures mixed = MeasureStarts(WriteContent);
    Report("First start / 8-way libcurl download, hashed twice", mixed.first * 1e3, mixed.download * 1e3, "ms",
           AtMost(1.5));
    // The release is about 200 MB, so a start that held all of it in memory would go far beyond
    // this limit.
    ReportCount("Growth of peak memory in a first start", std::round(mixed.growth), "MB", 32);
    Report("Second start / hashing the files once", mixed.second * 1e3, mixed.hashing * 1e3, "ms", AtMost(1.3));
    // Every file is synced before it takes its place; the download is not.
    const Figures even = MeasureStarts(WriteEvenContent);
    Report("First start of 2,000 files of 100 KB / 8-way libcurl download, hashed twice", even.first * 1e3,
           even.download * 1e3, "ms", AtMost(1.5));
}

// A large file is checked on other threads, so the loading screen keeps drawing.
TORVANE_BENCH(HotUpdateLargeFile) {
    StartRig rig;
    auto& [clock, engine, content, bare, mirror, servers] = rig;
    // The first pair settles the type of the elements, so the second can be written in bare
    // braces.
    for (const auto& [path, length] : {std::pair("lua/Main.lua", 100), {"lua/Logic/Game.lua", 100}}) {
        Files::CreateFolder(Files::FolderOf(content + path));
        Files::Replace(content + path, std::string(length, '-'), Files::Durability::Cached);
    }
    Files::CreateFolder(content + "art");
    // 500 << 20 is 524,288,000 bytes, which still fits an int.
    Files::Replace(content + "art/large.bytes", RandomBytes(500 << 20), Files::Durability::Cached);
    sandbox::ReleasePublisher(servers, "Android").Publish(content, sandbox::ReleaseLabel::Numbered(1));
    SyncDisk(engine.Folder());
    // Without packs, so that the file comes on its own.
    servers.Web().Inject("resource-packs.txt", sandbox::Fault::Status(404));
    double longest = 0;
    // The time of the start is dropped, and longest is what counts. Frames run unthrottled, so no
    // sleep lies between them.
    SecondsOfStart(engine, servers, 0, &longest);
    ReportCount("Longest frame of a first start with a file of 500 MB", std::round(longest * 1e3), "ms", 250);
}

// Without packs, so that each file takes a request of its own.
TORVANE_BENCH(HotUpdateSmallFiles) {
    StartRig rig;
    auto& [clock, engine, content, bare, mirror, servers] = rig;
    std::vector<std::string> paths;
    for (int i = 0; i < 2000; ++i) {
        // The number makes the scripts differ from one another, so no two files share their
        // content. The comment lines then fill each one up to at least 4,000 bytes.
        std::string script = i == 0 ? "" : fmt::format("return {}\n", i);
        while (script.size() < 4000) script += "-- a line of a script that is read but never run\n";
        paths.push_back(i == 0   ? "lua/Main.lua"
                        : i == 1 ? "lua/Logic/Game.lua"
                                 : fmt::format("lua/m{}/s{}.lua", i % 20, i));
        Files::CreateFolder(Files::FolderOf(content + paths.back()));
        Files::Replace(content + paths.back(), script, Files::Durability::Cached);
    }
    const sandbox::ReleasePublisher publisher(servers, "Android");
    publisher.Publish(content, sandbox::ReleaseLabel::Numbered(1));
    for (const char* pack : {"resource-packs.txt", "small-files-packs.txt", "small-files.zip"}) {
        // The packs are deleted after publishing, from the finished release, so the servers no
        // longer have them to offer.
        Files::Delete(publisher.ReleaseFolder("1.0.1") + "/" + pack);
    }

    double first = 1e9, download = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        Files::DeleteFolder(mirror);
        // The frame rate matters here: if a start fetched one file per frame, 2,000 files at 30
        // frames a second would take 67 seconds.
        first = std::min(first, SecondsOfStart(engine, servers, 30));
        Files::DeleteFolder(bare);
        // Unlike the baseline of the mixed release, this one leaves out hashing.
        download = std::min(download, SecondsOf([&] { BareDownload(servers, bare, paths); }));
    }
    Report("First start of 2,000 small files at 30 fps / 8-way libcurl download", first * 1e3, download * 1e3, "ms",
           AtMost(4));
}

}  // namespace
}  // namespace torvane::bench

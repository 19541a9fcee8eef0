// torvane-fuzz                      lists the targets
// torvane-fuzz TARGET [-option…]    searches, with libFuzzer's options
// torvane-fuzz TARGET FILE…         tries those inputs again
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "base/digest.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "confinement.h"
#include "fuzz.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace torvane::fuzz {
namespace {

// libFuzzer owns `main` and calls back without a context. This is never destroyed: a target may hold a running engine.
struct Process {
    std::map<std::string_view, Target (*)()> offered;
    std::string home, scratch;
    std::optional<Log::Redirect> log;
    Target target;
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::chrono::steady_clock::time_point minuteStart = std::chrono::steady_clock::now();
    size_t minute = 0, inputsThisMinute = 0;
};

Process& This() {
    static Process* const process = new Process;
    return *process;
}

// Each process works in a scratch folder of its own, and so do libFuzzer's temporary files. Until the first input it
// stays in the target's folder: with -jobs, libFuzzer writes the log of each job to the working folder.
void EnterFolders(std::string_view name, std::string home) {
    Process& process = This();
    auto [own, scratch] = Confine(name, std::move(home));
    process.home = std::move(own);
    process.scratch = std::move(scratch);
    if (chdir(process.home.c_str()) != 0) throw IOException("Cannot enter " + process.home);
    setenv("TMPDIR", process.scratch.c_str(), 1);
    std::atexit([] { Passes([] { Files::DeleteFolder(ScratchFolder()); }); });
}

// A search that slows down shows it here: scripts/fuzz compares the first minute with the last.
void CountInput() {
    Process& process = This();
    ++process.inputsThisMinute;
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> passed = now - process.minuteStart;
    if (passed.count() < 60) return;
    fmt::print(stderr, "RATE minute {}: {:.1f} inputs a second\n", ++process.minute,
               static_cast<double>(process.inputsThisMinute) / passed.count());
    process.minuteStart = now;
    process.inputsThisMinute = 0;
}

void EnterScratch() {
    static const bool entered = chdir(ScratchFolder().c_str()) == 0;
    Expect(entered, "the scratch folder can be entered");
}

// libFuzzer starts other processes from the command line that it is given, for -jobs, -fork and -merge, from another
// folder. So the program's path must be absolute, and it must see the path that it was started by.
void StartFromFullPath(char** argv) {
    if (argv[0][0] == '/') return;
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    argv[0] = self.data();
    execv(self.c_str(), argv);
    throw IOException("Cannot start " + self + " again");
}

std::string PlantSeeds() {
    const std::string corpus = HomeFolder() + "/corpus";
    Files::CreateFolder(corpus);
    for (const std::string& seed : This().target.seeds) {
        Files::Replace(corpus + "/seed-" + Md5Hex(AsBytes(seed)), seed, Files::Durability::Cached);
    }
    return corpus;
}

// libFuzzer ignores what follows this, keeps it at the end and passes it on to the processes that it starts. Ours is
// the target and its folder.
constexpr std::string_view OwnArguments = "-ignore_remaining_args=1";

// Leaves libFuzzer's command line in `argv`.
void Prepare(std::vector<std::string> given) {
    Process& process = This();
    // A command line that was made here, and that libFuzzer has passed on.
    const auto own = std::ranges::find(given, OwnArguments);
    const bool passedOn = given.end() - own > 2;
    const std::string name = passedOn ? own[1] : given.size() > 1 ? given[1] : "";
    const auto chosen = process.offered.find(name);
    if (chosen == process.offered.end()) {
        for (const auto& [offered, make] : process.offered) fmt::print("{}\n", offered);
        std::exit(given.size() > 1 ? 2 : 0);
    }
    bool replay = false;
    for (std::string& argument : std::span(given).subspan(passedOn ? given.size() : 2)) {
        if (argument.starts_with('-')) continue;
        argument = Files::FullPath(argument);
        replay = true;
    }

    EnterFolders(chosen->first, passedOn ? own[2] : "");
    std::signal(SIGPIPE, SIG_IGN);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    process.log.emplace([replay](Log::Level, std::string_view text) {
        if (replay) fmt::print(stderr, "{}\n", text.substr(0, 4000));
        ExpectOwnWords(text);
    });
    process.target = chosen->second();

    if (passedOn) {
        process.arguments = std::move(given);
    } else {
        process.arguments = {given[0],
                             fmt::format("-max_len={}", process.target.maxBytes),
                             "-artifact_prefix=" + HomeFolder() + "/",
                             "-timeout=60",
                             "-rss_limit_mb=3072",
                             "-malloc_limit_mb=1024",
                             "-entropic=0",  // its books take a quarter of the time where a whole engine runs
                             "-print_funcs=0",
                             "-print_final_stats=1"};
        process.arguments.insert(process.arguments.end(), given.begin() + 2, given.end());
        if (!replay) process.arguments.push_back(PlantSeeds());
        process.arguments.insert(process.arguments.end(), {std::string(OwnArguments), name, HomeFolder()});
    }
    for (std::string& argument : process.arguments) process.argv.push_back(argument.data());
}

}  // namespace

Offer::Offer(std::string_view name, Target (*make)()) { This().offered[name] = make; }

const std::string& HomeFolder() { return This().home; }
const std::string& ScratchFolder() { return This().scratch; }

void Expect(bool holds, std::string_view promise) {
    if (holds) return;
    fmt::print(stderr, "BROKEN PROMISE: {}\n", promise);
    std::abort();
}

void ExpectOwnWords(std::string_view message) {
    // Only the start: the end of a message may quote the input.
    const std::string_view start = message.substr(0, 100);
    for (const char* sign : {"std::bad_", "std::length_error", "std::out_of_range", "basic_string",
                             "vector::", "map::at", "bad optional access", "bad_function_call", "The C++ type"}) {
        Expect(!Contains(start, sign), message);
    }
}

}  // namespace torvane::fuzz

using namespace torvane;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartFromFullPath(*argv);
    fuzz::Prepare({*argv, *argv + *argc});
    *argc = static_cast<int>(fuzz::This().argv.size());
    *argv = fuzz::This().argv.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnterScratch();
    fuzz::CountInput();
    fuzz::Passes([&] { fuzz::This().target.run(AsText({data, size})); });
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    if (const auto& mutate = fuzz::This().target.mutate) {
        std::string input(AsText({data, size}));
        fuzz::Dice dice(seed);
        if (mutate(input, dice) && input.size() <= maxSize) return std::ranges::copy(input, data).out - data;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

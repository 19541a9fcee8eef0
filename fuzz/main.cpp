// torvane-fuzz                      lists the targets
// torvane-fuzz TARGET [-option…]    searches, with libFuzzer's options
// torvane-fuzz TARGET FILE…         tries those inputs again
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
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
};

Process& This() {
    static Process* const process = new Process;
    return *process;
}

void EnterFolders(std::string_view name) {
    Process& process = This();
    process.home = Confine(name);
    process.scratch = process.home + "/scratch-XXXXXX";
    if (!mkdtemp(process.scratch.data()) || chdir(process.scratch.c_str()) != 0) {
        throw IOException("Cannot enter " + process.scratch);
    }
    std::atexit([] { Passes([] { Files::DeleteFolder(ScratchFolder()); }); });
}

std::string PlantSeeds() {
    const std::string corpus = HomeFolder() + "/corpus";
    Files::CreateFolder(corpus);
    for (const std::string& seed : This().target.seeds) {
        Files::Replace(corpus + "/seed-" + Md5Hex(AsBytes(seed)), seed, Files::Durability::Cached);
    }
    return corpus;
}

// Leaves libFuzzer's command line in `argv`.
void Prepare(std::vector<std::string> given) {
    Process& process = This();
    const auto chosen = given.size() > 1 ? process.offered.find(given[1]) : process.offered.end();
    if (chosen == process.offered.end()) {
        for (const auto& [name, make] : process.offered) fmt::print("{}\n", name);
        std::exit(given.size() > 1 ? 2 : 0);
    }
    bool replay = false;
    for (std::string& argument : std::span(given).subspan(2)) {
        if (argument.starts_with('-')) continue;
        argument = Files::FullPath(argument);
        replay = true;
    }

    EnterFolders(chosen->first);
    std::signal(SIGPIPE, SIG_IGN);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    process.log.emplace([replay](Log::Level, std::string_view text) {
        if (replay) fmt::print(stderr, "{}\n", text.substr(0, 4000));
        ExpectOwnWords(text);
    });
    process.target = chosen->second();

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
    fuzz::Prepare({*argv, *argv + *argc});
    *argc = static_cast<int>(fuzz::This().argv.size());
    *argv = fuzz::This().argv.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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

// torvane-sandbox: the sandbox's servers as a program, for running the app against them by hand.
#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/pattern.h"
#include "base/text.h"
#include "sandbox/bundle_packer.h"
#include "sandbox/release_publisher.h"
#include "sandbox/sandbox.h"

namespace torvane::sandbox {
namespace {

// Filled in by the parser in `main`. An empty string or a zero means that the option was not
// given.
struct Options {
    std::string folder;
    std::string content;
    std::pair<std::string, std::string> pack;
    // A release of one's own: what to sign, where to, and with which key.
    struct {
        std::string content;
        std::string resources;
        std::string keyFile;
        std::string keyId;
        std::string version;
        int64_t sequence = 0;
    } release;
    bool legacy = false;
    // In KiB a second; 0 sets no limit.
    int rate = 0;
    std::vector<std::string> command;
};

// Blocked before any server thread exists, so that they all wait for `sigwait` on the main one.
sigset_t BlockSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    // SIGCHLD is among them so that the end of a child stays pending until AwaitChild asks for it,
    // even if the child ends at once.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Takes a pending signal, or sleeps until one comes. It relies on the mask that BlockSignals set.
int NextSignal(const sigset_t& signals) {
    int signal = 0;
    sigwait(&signals, &signal);
    return signal;
}

// Starts the command, found through PATH, and returns without waiting for it. The words are taken
// by value because the call wants writable strings; `arguments` points into them, so `command`
// must stay unchanged until the child is started.
pid_t Spawn(std::vector<std::string> command) {
    std::vector<char*> arguments;
    for (std::string& word : command) arguments.push_back(word.data());
    // The argument list has no count, so a null pointer has to end it.
    arguments.push_back(nullptr);

    // The child starts with none of this process's blocked or ignored signals.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the two sets above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments[0], nullptr, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself and does not report it through `errno`.
    if (error) throw IOException("Cannot run " + command[0] + ": " + std::strerror(error));
    return child;
}

// Gives the child's exit status as a shell would. A request to stop is passed on, and the servers outlast the child.
int AwaitChild(pid_t child, const sigset_t& signals) {
    int status = 0;
    // With WNOHANG, 0 means that the child still runs. If it ends between this check and the wait
    // below, its SIGCHLD is blocked and stays pending, so the wait returns at once and the next
    // check collects the status.
    while (waitpid(child, &status, WNOHANG) == 0) {
        // SIGINT and SIGHUP reach the child as SIGTERM too. SIGCHLD only leads to another check,
        // as it also comes when a child is merely stopped.
        if (NextSignal(signals) != SIGCHLD) kill(child, SIGTERM);
    }
    // A child that exits with 3 gives 3; one that SIGTERM (15) ended gives 128 + 15 = 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Publishes a new configuration at every start, but a release only if a content folder was given.
void Publish(Sandbox& sandbox, const Options& options) {
    using namespace std::chrono;
    // One reading of the clock serves both units: seconds for the issue time and the release
    // sequence, milliseconds for the revision, which thus rises even when the program restarts
    // within a second.
    const int64_t nowMilliseconds = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t now = nowMilliseconds / 1000;
    Json configuration = sandbox.Configuration(now, options.legacy ? Transport::Legacy : Transport::Pinned);
    // The app remembers the revisions of earlier runs and refuses to go back.
    configuration["revision"] = nowMilliseconds;
    sandbox.PublishConfiguration(configuration);

    if (options.content.empty()) return;
    for (const std::string platform : {"Android", "iOS"}) {
        const ReleaseLabel label = ReleasePublisher(sandbox, platform).PublishChanges(options.content, now);
        Log::Info("[Sandbox] The " + platform + " release is " + label.version);
    }
}

// The sandbox is a local of this function, so its servers run until the wait for a signal or for
// the child is over.
int Serve(Options options) {
    const sigset_t signals = BlockSignals();
    Sandbox sandbox(options.folder, options.folder + "/keys");
    sandbox.Web().KeepRequests(false);
    sandbox.Login().KeepRequests(false);
    // The product is taken in 64 bits, because a rate of 2097152 KiB is already 2^31 bytes, one
    // more than an int holds.
    if (options.rate > 0) sandbox.Web().Inject(ResourcesPath, Fault::Slow(options.rate * uint64_t{1024}));
    Publish(sandbox, options);

    const std::vector<std::string> arguments = sandbox.Arguments();
    if (options.command.empty()) {
        Log::Info("[Sandbox] Serving until interrupted. Start the app with: " + Join(arguments, " "));
        NextSignal(signals);
        return 0;
    }
    // The sandbox's options go behind the user's own words, so the command may carry arguments of
    // its own.
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    return AwaitChild(Spawn(std::move(options.command)), signals);
}

// What a phone would refuse, or that would change a folder that phones may be reading, is refused before anything is
// written.
void SignRelease(const Options& options) {
    const auto& release = options.release;
    // Up to 2^53 - 1 a JSON reader that keeps numbers as doubles still holds every integer
    // exactly.
    if (release.sequence < FirstSequence || release.sequence > (int64_t{1} << 53) - 1) {
        throw ArgumentException(fmt::format("A phone accepts no sequence below {} or above 2^53 - 1.", FirstSequence));
    }
    // A phone makes the release's folder of this, so it takes nothing else.
    if (!Pattern(R"re((0|[1-9][0-9]{0,4})\.(0|[1-9][0-9]{0,4})\.(0|[1-9][0-9]{0,4}))re").Matches(release.version)) {
        throw ArgumentException("A version is three numbers of at most five digits, such as 1.0.2.");
    }
    const SigningKey key{release.keyId, Files::ReadText(release.keyFile)};
    // Both platforms are checked in a loop of their own, so that a refusal for iOS cannot come
    // after Android has been signed.
    for (const std::string platform : {"Android", "iOS"}) {
        const ReleasePublisher publisher(release.resources, platform, key);
        // Publish empties a version's folder before filling it, so without this check it would
        // replace a release that phones may have.
        if (Files::FolderExists(publisher.ReleaseFolder(release.version))) {
            throw ArgumentException(fmt::format("{} exists, and a version's folder never changes: publish another.",
                                                publisher.ReleaseFolder(release.version)));
        }
        // An equal sequence is refused as well: after 10000100090 the next is at least
        // 10000100091. With no current release there is nothing to compare.
        if (const auto current = publisher.Current(); current && current->sequence >= release.sequence) {
            throw ArgumentException(
                fmt::format("The current {} release has the sequence {}: a phone that has it "
                            "refuses one that is not higher.",
                            platform, current->sequence));
        }
    }
    for (const std::string platform : {"Android", "iOS"}) {
        ReleasePublisher(release.resources, platform, key)
            .Publish(release.content, {release.version, release.sequence});
        Log::Info(fmt::format("[Sandbox] Signed the {} release {} with the sequence {}", platform, release.version,
                              release.sequence));
    }
}

// Signing comes before packing, and packing before serving, so if several modes are asked for, the
// first of these runs alone.
int Run(Options options) {
    if (!options.release.content.empty()) {
        SignRelease(options);
        return 0;
    }
    if (options.pack.first.empty()) return Serve(std::move(options));
    PackBundles(options.pack.first, options.pack.second);
    return 0;
}

}  // namespace
}  // namespace torvane::sandbox

int main(int argc, char** argv) {
    torvane::sandbox::Options options;
    CLI::App app("A stand-in for the platform's servers, on loopback.", "torvane-sandbox");
    app.add_option("--folder", options.folder, "Where keys and what is published are kept");
    app.add_option("--pack", options.pack, "Only pack the folders below SOURCES into bundles in CONTENT, and end")
        ->type_name("SOURCES CONTENT");
    app.add_option("--publish", options.content, "A folder to publish as the current release of both phones")
        ->check(CLI::ExistingDirectory);
    app.add_option("--rate", options.rate, "Serve each file of a release at so many KiB a second")
        ->check(CLI::PositiveNumber);
    app.add_flag("--legacy", options.legacy, "Configure the game server without TLS");
    auto& release = options.release;
    const auto sign = app.add_option("--sign-release", release.content,
                                     "Only sign CONTENT as a release with your own key, below --to, and end")
                          ->type_name("CONTENT")
                          ->check(CLI::ExistingDirectory);
    for (CLI::Option* needed :
         {app.add_option("--to", release.resources, "With --sign-release: the folder that resourceRoot names"),
          app.add_option("--key", release.keyFile, "With --sign-release: the release-signing key, in PEM")
              ->check(CLI::ExistingFile),
          app.add_option("--key-id", release.keyId, "With --sign-release: the id that the configuration gives it"),
          app.add_option("--version", release.version, "With --sign-release: the release's version, such as 1.0.2"),
          app.add_option("--sequence", release.sequence, "With --sign-release: higher than every earlier release's")}) {
        // The two calls bind both ways: --sign-release is refused unless all five options are
        // there, and each of the five is refused without it.
        sign->needs(needed);
        needed->needs(sign);
    }
    app.add_option("command", options.command,
                   "After --: the app to run, with the options that lead it here added. The sandbox ends with it.");
    try {
        app.parse(argc, argv);
        // Only serving needs a folder, so the parser cannot simply require it. Thrown inside the
        // `try`, the error is reported like any other mistake on the command line.
        if (options.folder.empty() && options.pack.first.empty() && release.content.empty()) {
            throw CLI::RequiredError("--folder");
        }
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help, for which `exit` prints the text and returns 0. Any other
        // code becomes 2, which sets wrong usage apart from a failed run.
        return app.exit(error) == 0 ? 0 : 2;
    }

    // Run's result replaces this only if Run returns, so a run that an exception cuts short counts
    // as failed.
    int status = 1;
    torvane::Log::Guard([&] { status = torvane::sandbox::Run(std::move(options)); });
    return status;
}

#include "engine/devices/browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "base/log.h"
#include "base/pattern.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

// The processes that were started and have not ended yet.
struct Openers {
    Openers() {
        Engine::Current().On(Phase::NativeMessages, [this] {
            std::erase_if(running, [](pid_t process) { return waitpid(process, nullptr, WNOHANG) != 0; });
        });
    }

    // What begins with a scheme cannot be taken for an option or a file.
    const Pattern url{R"([A-Za-z][A-Za-z0-9+.-]*:[^\x00]*)"};
    std::vector<pid_t> running;
};

}  // namespace

void OpenInBrowser(const std::string& url) {
    Openers& openers = Slot<Openers>();
    if (!openers.url.Matches(url)) return Log::Warning("The browser was not opened: the address has no scheme");

    std::string program = "xdg-open";
    std::string argument = url;
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    // The browser outlives this program, and must not keep its sockets and files open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t process = 0;
    const int failure = posix_spawnp(&process, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure) return Log::Warning("The browser was not opened: xdg-open could not be started");
    openers.running.push_back(process);
}

}  // namespace torvane

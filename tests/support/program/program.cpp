/*
 * Runs a child process with both its output streams on one pipe, which is read only while WaitFor
 * runs, directly or through Finish. Finish also reaps the child; otherwise the destructor kills
 * and reaps it.
 */
#include "support/program/program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <utility>

#include "base/errors.h"

namespace torvane {

Program::Program(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    // Everything is made before the fork: the test may have threads, so the child must not allocate.
    std::vector<const char*> arguments = {"env"};
    // `env` takes the assignments before the command: "A=1" and {"ls", "-l"} become `env A=1 ls
    // -l`.
    for (const std::string& entry : environment) arguments.push_back(entry.c_str());
    for (const std::string& argument : command) arguments.push_back(argument.c_str());
    arguments.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0 || (process = fork()) < 0) throw IOException("Cannot start " + command.at(0));
    if (process == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The copies made by `dup2` do not inherit O_CLOEXEC, so they stay open across the exec
        // while the pipe's own ends close.
        dup2(ends[1], STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        execv("/usr/bin/env", const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    // While the parent held a write end, `read` would never report the end of the output.
    close(ends[1]);
    pipe = ends[0];
}

Program::~Program() {
    Signal(SIGKILL);
    if (process) waitpid(process, nullptr, 0);
    close(pipe);
}

bool Program::WaitFor(std::string_view text, double seconds) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration<double>(seconds);
    while (output.find(text, seen) == output.npos) {
        if (ended || steady_clock::now() > deadline) return false;
        // A short poll, so that the deadline is checked even when the program is silent.
        pollfd readable{pipe, POLLIN};
        if (poll(&readable, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t length = read(pipe, buffer, sizeof buffer);
        ended = length == 0;
        if (length > 0) output.append(buffer, length);
    }
    seen = output.find(text, seen) + text.size();
    return true;
}

void Program::Signal(int signal) const {
    // After Finish `process` is 0, and `kill(0, ...)` would signal the test's own process group.
    if (process) kill(process, signal);
}

int Program::Finish() {
    // No program of ours writes a NUL, so this reads to the end.
    if (WaitFor(std::string_view("\0", 1)) || !ended) Signal(SIGKILL);
    int status = 0;
    waitpid(std::exchange(process, 0), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace torvane

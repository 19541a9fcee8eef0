// Runs a real program for a test. Link with `USES test_program`, which also defines TORVANE_PROGRAM as the path of
// ours.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// A child process whose standard output and error are collected. It is killed if it outlives this object or the test.
class Program {
public:
    // `command` begins with the program, which may be on the search path. `environment` holds "NAME=value" entries to
    // add to this process's.
    explicit Program(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads on until `text` comes, after whatever was last waited for. False when the program ends first, or after
    // `seconds`.
    [[nodiscard]] bool WaitFor(std::string_view text, double seconds = 60);
    void Signal(int signal) const;
    // Waits for the end and gives the exit code, or minus the signal that ended it. It is killed after 60 seconds.
    int Finish();

    // All that has been read so far.
    const std::string& Output() const { return output; }

private:
    pid_t process = 0;
    int pipe = -1;
    bool ended = false;
    std::string output;
    size_t seen = 0;
};

}  // namespace torvane

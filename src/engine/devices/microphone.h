// Recording from a microphone, in one channel. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace torvane {

// A microphone that is open. Destroying the recording closes it.
class Recording {
public:
    struct Settings {
        std::string device;  // one of `Devices`, or "" for the default one
        bool loop = false;   // when it is full, the oldest samples make room; otherwise it ends there
        int seconds = 1;
        int frequency = 44100;
    };

    static std::vector<std::string> Devices();
    // Null when there is no such microphone, or the system refuses it.
    static std::unique_ptr<Recording> Start(const Settings& settings);
    ~Recording();

    // Lets go of the microphone if the recording does not loop and has reached its end. The samples stay.
    void CloseIfEnded();
    bool IsOpen() const;

    size_t Count() const;
    // The samples that it holds, oldest first. A loud sound may pass the range from -1 to 1.
    std::vector<float> Samples() const;
    // The newest `count` of them; none while it holds fewer.
    std::vector<float> Latest(size_t count) const;

private:
    struct State;
    explicit Recording(std::unique_ptr<State> state);

    std::unique_ptr<State> state;
};

}  // namespace torvane

#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace torvane {

// Adds up the sounds that are playing. Any thread may call.
class Mixer {
public:
    // The mix has two channels, interleaved.
    static constexpr int Frequency = 44100;

    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        int channels = 1;
        int frequency = Frequency;
        float volume = 1;
        bool loop = false;
        double position = 0;  // in the voice's own frames; negative while it waits to begin
    };

    // A player, known by any number of its own, has at most one voice.
    void Play(int player, Voice voice);
    void Adjust(int player, float volume, bool loop);
    void Stop(int player);
    bool IsPlaying(int player) const;

    // Both move every voice on, and end those that are over.
    void Mix(std::span<float> output);
    void Skip(double seconds);

private:
    mutable std::mutex mutex;
    std::map<int, Voice> voices;
};

}  // namespace torvane

/*
 * Mixes the playing voices into interleaved stereo, resampling each to the mix's frequency. A
 * voice carries its own fractional position: `Mix` reads around it and moves it on per output
 * frame, while `Skip` moves it on without sound. Both then erase the voices that are over, so a
 * voice found in the map is one still waiting or sounding. One mutex guards the map and the
 * positions in it.
 */
#include "engine/devices/mixer.h"

#include <algorithm>
#include <cmath>

namespace torvane {
namespace {

size_t FramesOf(const Mixer::Voice& voice) { return voice.samples->size() / voice.channels; }

bool IsOver(const Mixer::Voice& voice) { return FramesOf(voice) == 0 || voice.position >= FramesOf(voice); }

void Advance(Mixer::Voice& voice, double frames) {
    voice.position += frames;
    // Wrapping keeps what is left over, so a loop stays in time: with 10 frames, position 10.4
    // becomes 0.4.
    if (voice.loop && FramesOf(voice) > 0 && IsOver(voice)) voice.position = std::fmod(voice.position, FramesOf(voice));
}

// Between two frames the signal runs straight. One channel goes to both sides; of many, the first two are heard.
float SampleOf(const Mixer::Voice& voice, int side) {
    const auto frame = static_cast<size_t>(voice.position);
    // After the last frame a loop blends towards its first, which avoids a jump at the seam; other
    // voices hold the last frame.
    const size_t next = frame + 1 < FramesOf(voice) ? frame + 1 : voice.loop ? 0 : frame;
    const auto at = [&](size_t index) { return (*voice.samples)[index * voice.channels + side % voice.channels]; };
    return std::lerp(at(frame), at(next), static_cast<float>(voice.position - frame));
}

}  // namespace

void Mixer::Play(int player, Voice voice) {
    const std::lock_guard lock(mutex);
    voices[player] = std::move(voice);
}

void Mixer::Adjust(int player, float volume, bool loop) {
    const std::lock_guard lock(mutex);
    if (const auto found = voices.find(player); found != voices.end()) {
        found->second.volume = volume;
        found->second.loop = loop;
    }
}

void Mixer::Stop(int player) {
    const std::lock_guard lock(mutex);
    voices.erase(player);
}

bool Mixer::IsPlaying(int player) const {
    const std::lock_guard lock(mutex);
    return voices.contains(player);
}

void Mixer::Mix(std::span<float> output) {
    std::ranges::fill(output, 0.0f);
    const std::lock_guard lock(mutex);
    for (auto& [player, voice] : voices) {
        // A voice at 22050 moves 0.5 of a frame per output frame, so each of its frames lasts for
        // two.
        const double step = static_cast<double>(voice.frequency) / Frequency;
        for (size_t i = 0; i + 1 < output.size() && !IsOver(voice); i += 2) {
            // A waiting voice adds nothing but still advances, which is how its delay runs out.
            if (voice.position >= 0) {
                output[i] += SampleOf(voice, 0) * voice.volume;
                output[i + 1] += SampleOf(voice, 1) * voice.volume;
            }
            Advance(voice, step);
        }
    }
    std::erase_if(voices, [](const auto& entry) { return IsOver(entry.second); });
    // Clamped only after all voices are added, so a loud sum can still be brought down by a later
    // voice.
    for (float& sample : output) sample = std::clamp(sample, -1.0f, 1.0f);
}

void Mixer::Skip(double seconds) {
    const std::lock_guard lock(mutex);
    for (auto& [player, voice] : voices) Advance(voice, seconds * voice.frequency);
    std::erase_if(voices, [](const auto& entry) { return IsOver(entry.second); });
}

}  // namespace torvane

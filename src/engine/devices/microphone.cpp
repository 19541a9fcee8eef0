#include "engine/devices/microphone.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <span>
#include <utility>

#include "engine/devices/sdl_subsystem.h"

namespace torvane {

struct Recording::State {
    // On the sound device's thread.
    static void Hear(void* self, Uint8* input, int bytes) {
        State& state = *static_cast<State*>(self);
        const std::lock_guard lock(state.mutex);
        for (const float sample : std::span(reinterpret_cast<const float*>(input), bytes / sizeof(float))) {
            if (state.samples.size() >= state.capacity) {
                if (!state.loop) return;
                state.samples.pop_front();
            }
            state.samples.push_back(sample);
        }
    }

    SdlSubsystem subsystem{SDL_INIT_AUDIO};
    SDL_AudioDeviceID device = 0;
    bool loop = false;
    size_t capacity = 1;
    std::mutex mutex;
    std::deque<float> samples;
};

std::vector<std::string> Recording::Devices() {
    const SdlSubsystem subsystem(SDL_INIT_AUDIO);
    std::vector<std::string> names;
    for (int i = 0, count = subsystem.IsStarted() ? SDL_GetNumAudioDevices(SDL_TRUE) : 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, SDL_TRUE)) names.emplace_back(name);
    }
    return names;
}

std::unique_ptr<Recording> Recording::Start(const Settings& settings) {
    auto state = std::make_unique<State>();
    if (!state->subsystem.IsStarted() || settings.seconds < 1 || settings.frequency < 1) return nullptr;
    state->loop = settings.loop;
    state->capacity = static_cast<size_t>(settings.seconds) * settings.frequency;

    // SDL converts from whatever the device gives.
    const SDL_AudioSpec format{.freq = settings.frequency,
                               .format = AUDIO_F32SYS,
                               .channels = 1,
                               .samples = 512,
                               .callback = State::Hear,
                               .userdata = state.get()};
    const char* name = settings.device.empty() ? nullptr : settings.device.c_str();
    state->device = SDL_OpenAudioDevice(name, SDL_TRUE, &format, nullptr, 0);
    if (!state->device) return nullptr;
    SDL_PauseAudioDevice(state->device, 0);
    return std::unique_ptr<Recording>(new Recording(std::move(state)));
}

Recording::Recording(std::unique_ptr<State> state) : state(std::move(state)) {}

Recording::~Recording() {
    if (IsOpen()) SDL_CloseAudioDevice(state->device);
}

void Recording::CloseIfEnded() {
    if (IsOpen() && !state->loop && Count() >= state->capacity) SDL_CloseAudioDevice(std::exchange(state->device, 0));
}

bool Recording::IsOpen() const { return state->device != 0; }

size_t Recording::Count() const {
    const std::lock_guard lock(state->mutex);
    return state->samples.size();
}

std::vector<float> Recording::Samples() const {
    const std::lock_guard lock(state->mutex);
    return {state->samples.begin(), state->samples.end()};
}

std::vector<float> Recording::Latest(size_t count) const {
    const std::lock_guard lock(state->mutex);
    if (state->samples.size() < count) return {};
    return {state->samples.end() - static_cast<ptrdiff_t>(count), state->samples.end()};
}

}  // namespace torvane

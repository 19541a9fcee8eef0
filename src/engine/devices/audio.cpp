#include "engine/devices/audio.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "base/errors.h"
#include "base/scope_exit.h"
#include "engine/codecs/mp3.h"
#include "engine/devices/mixer.h"
#include "engine/devices/sdl_subsystem.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

bool IsSoundFormat(int channels, int frequency) {
    return channels >= 1 && channels <= 8 && frequency >= 1000 && frequency <= 384000;
}

// The mixer, and what moves it on: the sound device's thread, or else the engine's clock.
class Speaker {
public:
    Speaker() {
        Engine::Current().On(Phase::NativeMessages, [this] { KeepTime(); });
        Engine::Current().On(Phase::Stop, [this] { Close(); });
    }
    ~Speaker() { Close(); }

    bool Open() {
        if (device) return true;
        const SDL_AudioSpec format{.freq = Mixer::Frequency,
                                   .format = AUDIO_F32SYS,
                                   .channels = 2,
                                   .samples = 1024,
                                   .callback = Feed,
                                   .userdata = &mixer};
        if (subsystem.emplace(SDL_INIT_AUDIO).IsStarted())
            device = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
        if (device) SDL_PauseAudioDevice(device, 0);
        return device != 0;
    }

    Mixer mixer;

private:
    static void Feed(void* mixer, Uint8* output, int bytes) {
        static_cast<Mixer*>(mixer)->Mix({reinterpret_cast<float*>(output), bytes / sizeof(float)});
    }

    void KeepTime() {
        const double now = Time::RealtimeSinceStartup();
        if (!device) mixer.Skip(now - lastTime);
        lastTime = now;
    }

    void Close() {
        if (device) SDL_CloseAudioDevice(std::exchange(device, 0));
        subsystem.reset();
    }

    std::optional<SdlSubsystem> subsystem;
    SDL_AudioDeviceID device = 0;
    double lastTime = Time::RealtimeSinceStartup();
};

Mixer& TheMixer() { return Slot<Speaker>().mixer; }

[[noreturn]] void RefuseWav(const std::string& reason) { throw InvalidDataException("Bad WAV sound: " + reason); }

}  // namespace

AudioClip::AudioClip(std::vector<float> samples, int channels, int frequency)
    : data(std::make_shared<const std::vector<float>>(std::move(samples))), channels(channels), frequency(frequency) {
    if (!IsSoundFormat(channels, frequency) || data->size() % channels != 0) {
        throw ArgumentException("An audio clip cannot have those channels or that frequency");
    }
}

std::shared_ptr<AudioClip> AudioClip::DecodeWav(ByteView file) {
    if (file.empty() || file.size() > SDL_MAX_SINT32 / sizeof(float)) RefuseWav("the file is empty or too long");
    // As it comes, SDL takes a file that is cut short for a shorter sound.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
    SDL_AudioSpec format{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    const ScopeExit release([&] { SDL_FreeWAV(raw); });
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &format, &raw, &length)) {
        RefuseWav(SDL_GetError());
    }
    if (!IsSoundFormat(format.channels, format.freq)) RefuseWav("its channels or frequency are out of range");

    // Only the kind of sample changes, so they are converted as one channel, in place.
    const size_t count = length / (SDL_AUDIO_BITSIZE(format.format) / 8) / format.channels * format.channels;
    SDL_AudioCVT conversion;
    if (SDL_BuildAudioCVT(&conversion, format.format, 1, format.freq, AUDIO_F32SYS, 1, format.freq) < 0)
        RefuseWav(SDL_GetError());
    std::vector<float> samples(size_t{length} * conversion.len_mult / sizeof(float) + 1);
    conversion.buf = reinterpret_cast<Uint8*>(samples.data());
    conversion.len = static_cast<int>(length);
    std::copy_n(raw, length, conversion.buf);
    if (SDL_ConvertAudio(&conversion) < 0) RefuseWav(SDL_GetError());
    samples.resize(count);
    return std::make_shared<AudioClip>(std::move(samples), format.channels, format.freq);
}

std::shared_ptr<AudioClip> AudioClip::DecodeMp3(ByteView file) {
    DecodedSound sound = torvane::DecodeMp3(file);
    return std::make_shared<AudioClip>(std::move(sound.samples), sound.channels, sound.frequency);
}

void AudioClip::OnDestroy() { data = std::make_shared<const std::vector<float>>(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    if (value != clip) Stop();
    clip = std::move(value);
}

void AudioSource::SetVolume(float value) {
    volume = value > 0 ? std::min(value, 1.0f) : 0;
    TheMixer().Adjust(GetInstanceID(), volume, loop);
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    TheMixer().Adjust(GetInstanceID(), volume, loop);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!IsAlive(clip) || !IsActiveAndEnabled()) return;
    const double wait = seconds > 0 ? static_cast<double>(seconds) * clip->frequency : 0;
    TheMixer().Play(GetInstanceID(), {clip->data, clip->channels, clip->frequency, volume, loop, -wait});
}

void AudioSource::Stop() { TheMixer().Stop(GetInstanceID()); }

bool AudioSource::IsPlaying() const { return TheMixer().IsPlaying(GetInstanceID()); }

void AudioSource::Describe(Fields& fields) {
    fields("clip", clip);
    fields("volume", volume);
    fields("loop", loop);
    fields("playOnAwake", playOnAwake);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

bool Audio::OpenSpeaker() { return Slot<Speaker>().Open(); }

void RegisterDevicesComponents(ComponentCatalog& catalog) { catalog.Add<AudioSource>("AudioSource"); }

}  // namespace torvane

// Sound. Without a sound device everything here works the same, in silence. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "engine/scene/component.h"

namespace torvane {

class ComponentCatalog;

// Samples from -1 to 1, with the channels interleaved. A destroyed clip is empty.
class AudioClip final : public Asset {
public:
    // ArgumentException unless there are 1 to 8 channels, whole frames of them, at 1,000 to 384,000 Hz.
    AudioClip(std::vector<float> samples, int channels, int frequency);
    // From a WAV file of integer or floating-point samples. InvalidDataException when it is none or is cut short.
    static std::shared_ptr<AudioClip> DecodeWav(ByteView file);
    // Likewise from an MP3 file.
    static std::shared_ptr<AudioClip> DecodeMp3(ByteView file);

    int Channels() const { return channels; }
    int Frequency() const { return frequency; }
    // The number of samples in each channel, and how many seconds they last.
    int Samples() const { return static_cast<int>(data->size()) / channels; }
    float Length() const { return static_cast<float>(Samples()) / static_cast<float>(frequency); }
    std::span<const float> Data() const { return *data; }

private:
    friend class AudioSource;
    void OnDestroy() override;

    std::shared_ptr<const std::vector<float>> data;  // shared with the mixer's thread, so never changed in place
    int channels;
    int frequency;
};

// Plays one clip at a time, in real time whatever the time scale. It stops when it is disabled.
class AudioSource final : public Component {
public:
    bool playOnAwake = true;  // whether it plays its clip each time it is enabled

    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    // Another clip stops the one that is playing.
    void SetClip(std::shared_ptr<AudioClip> value);
    // Clamped to the range from 0 to 1.
    float Volume() const { return volume; }
    void SetVolume(float value);
    bool Loop() const { return loop; }
    void SetLoop(bool value);

    // Starts the clip from its beginning. Nothing happens without a clip, or unless the source is active and enabled.
    void Play() { PlayDelayed(0); }
    void PlayDelayed(float seconds);
    void Stop();
    // From `Play` to the clip's end, a delay included.
    bool IsPlaying() const;

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
};

namespace Audio {

// Sends the mix to the system's sound device for the rest of the run. False when there is none.
bool OpenSpeaker();

}  // namespace Audio

void RegisterDevicesComponents(ComponentCatalog& catalog);

}  // namespace torvane

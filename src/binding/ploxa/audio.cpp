/*
 * Exposes audio clips and sources to scripts. AudioClip gets neither constructor nor setters, so
 * scripts can only inspect a clip and hand it to a source.
 */
#include "engine/devices/audio.h"

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"

namespace torvane {

void BindPloxaAudio(ScriptSurface& surface) {
    const auto ploxa = surface.Ploxa();
    ploxa.Class<AudioClip, Object>("AudioClip")
        .Property("Channels", &AudioClip::Channels)
        .Property("Frequency", &AudioClip::Frequency)
        .Property("Samples", &AudioClip::Samples)
        .Property("Length", &AudioClip::Length);
    // PlayOnAwake is bound to the data member itself, while Clip, Volume and Loop go through
    // setters, so AudioSource can react to those changes.
    ploxa.Class<AudioSource, Component>("AudioSource")
        .Field("PlayOnAwake", &AudioSource::playOnAwake)
        .Property("Clip", &AudioSource::Clip, &AudioSource::SetClip)
        .Property("Volume", &AudioSource::Volume, &AudioSource::SetVolume)
        .Property("Loop", &AudioSource::Loop, &AudioSource::SetLoop)
        .Property("IsPlaying", &AudioSource::IsPlaying)
        .Method("Play", &AudioSource::Play)
        .Method("PlayDelayed", &AudioSource::PlayDelayed, {"seconds"})
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace torvane

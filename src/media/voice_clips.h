// Voice clips: files of signed 16-bit little-endian samples of one channel, without a header. The phone's native layer
// plays them. Main thread only.
#pragma once

#include <span>
#include <string>

#include "base/bytes.h"
#include "binding/lua_value.h"

namespace torvane {

class Component;

namespace VoiceClips {

inline constexpr int Frequency = 16000;

// A sample beyond full scale is clamped.
Bytes ToPcm(std::span<const float> samples);

// Has a worker write the clip, and then calls `callback(msg, pcmPath)`. A failure is logged and calls nothing.
void Save(Bytes data, std::string pcmPath, std::string msg, LuaFunctionHandle callback);

// Returns where the clip of that address is cached. A routine on `host` fetches it if it is not there, and plays it; a
// fetch that fails leaves nothing behind.
std::string FetchAndPlay(Component& host, std::string serverPath);

// On a desktop these do nothing.
void Play(const std::string& path);
void Stop();

}  // namespace VoiceClips
}  // namespace torvane

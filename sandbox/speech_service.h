#pragma once

#include <string>

#include "sandbox/http_server.h"

namespace torvane::sandbox {

inline const std::string SpeechTokenPath = "/speech/token";
inline const std::string RecognitionPath = "/speech/recognize";
inline const std::string SynthesisPath = "/speech/synthesize";
// The one pair of keys that the stand-in knows. They open nothing else.
inline const std::string SpeechApiKey = "sandbox-speech-key";
inline const std::string SpeechSecretKey = "sandbox-speech-secret";

// Adds a stand-in for the speech service. It "recognises" any sound as "模拟语音" and its length, such as
// "模拟语音 1.5 秒", and silence as nothing; it "speaks" a text as its `Hum`.
void ServeSpeech(HttpServer& server);

inline const std::string StickerPath = "/made/die.gif";
inline const std::string GreetingPath = "/made/greeting.pcm";

// Adds what another player might have sent: an animated sticker and a voice clip.
void ServeMadeMedia(HttpServer& server);

}  // namespace torvane::sandbox

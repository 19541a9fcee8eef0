// The client of the speech service. Main thread only.
//
// The keys and the token travel in URLs. So only HTTPS is spoken, no redirect is followed, and no message quotes a URL
// or a text of the service's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/web/web_request.h"

namespace torvane {

class AudioClip;

// `Slot<SpeechSettings>()` starts out as the build settings TORVANE_SPEECH_*_URL; scripts may change it.
struct SpeechSettings {
    SpeechSettings();

    std::string TokenUrl;
    std::string RecognitionUrl;
    std::string SynthesisUrl;
};

// Its tasks raise whatever goes wrong, and must not outlive it.
class SpeechClient {
public:
    enum class Speaker { Female, Male };
    struct Voice {
        int speed = 5;
        int pitch = 5;
        int volume = 5;
        Speaker speaker = Speaker::Male;
    };

    SpeechClient(std::string apiKey, std::string secretKey);

    // Starts to fetch the access token, unless it is there or on its way. A request does so too, and waits for it; so
    // a fetch that failed costs the requests that were waiting, and not the later ones. A token that the service
    // refuses is dropped, and the request that met the refusal fetches a new one and tries once more.
    void FetchToken();

    // What may have been said, the likeliest first. `pcm` is 16-bit samples of one channel at 16 kHz.
    Task<std::vector<std::string>> Recognize(Bytes pcm);
    Task<std::shared_ptr<AudioClip>> Synthesize(std::string text, Voice voice);

private:
    Task<std::string> Token();
    void CollectToken();
    void DropToken(const std::string& refused);

    std::string apiKey;
    std::string secretKey;
    std::string token;
    std::optional<WebRequest> tokenRequest;
};

}  // namespace torvane

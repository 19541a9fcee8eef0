#pragma once

#include <optional>
#include <string>

#include "engine/scene/fields.h"
#include "media/speech_client.h"

namespace torvane {

// A component with a client of the speech service, which fetches its access token when the component starts.
class SpeechComponent : public Component {
public:
    // Read once: at the start, or by a request that comes before it.
    std::string APIKey;
    std::string SecretKey;

    void Describe(Fields& fields) override {
        fields("APIKey", APIKey);
        fields("SecretKey", SecretKey);
    }

protected:
    SpeechComponent() = default;
    SpeechClient& Speech() { return client ? *client : client.emplace(APIKey, SecretKey); }
    void Start() override { Speech().FetchToken(); }

private:
    std::optional<SpeechClient> client;
};

}  // namespace torvane

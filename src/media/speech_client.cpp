#include "media/speech_client.h"

#include <fmt/format.h>

#include "base/digest.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "base/url.h"
#include "engine/devices/audio.h"
#include "engine/scene/engine.h"
#include "engine/scene/preferences.h"

namespace torvane {
namespace {

constexpr double RequestSeconds = 30;
constexpr size_t MaxAnswerBytes = 8 << 20;
// The service no longer takes the token: it was revoked, or has run out.
constexpr int64_t TokenRefused = 3302;

using Query = std::initializer_list<std::pair<std::string_view, std::string>>;

std::string Address(std::string SpeechSettings::* endpoint, Query query) {
    std::string address = Slot<SpeechSettings>().*endpoint;
    if (const auto url = Url::Parse(address); !url || url->scheme != "https") {
        throw InvalidOperationException("SpeechSettings must hold the speech service's three https addresses");
    }
    for (const auto& [name, value] : query) {
        address += fmt::format("{}{}={}", Contains(address, "?") ? '&' : '?', name, EscapeUrlComponent(value));
    }
    return address;
}

// The service only needs to tell its callers apart, so it gets nothing that names the device to anyone else.
std::string DeviceIdentifier() {
    constexpr std::string_view Key = "speech_device_id";
    if (Preferences::GetString(Key).empty()) Preferences::SetString(Key, ToHex(RandomBytes(16)));
    return Preferences::GetString(Key);
}

WebRequest::Completion Send(WebRequest& request) {
    request.SetTimeout(RequestSeconds);
    request.SetRedirectLimit(0);
    request.SetMaxBytes(MaxAnswerBytes);
    return request.Send();
}

void RequireAnswer(const WebRequest& request) {
    if (!request.Succeeded()) throw IOException("The speech service did not answer: " + request.Error());
}

Json AnswerOf(const WebRequest& request) {
    RequireAnswer(request);
    Json answer = ParseJson(request.Text());
    if (!answer.is_object()) throw FormatException("The speech service's answer is no JSON object");
    if (const int64_t error = IntegerMember(answer, "err_no")) {
        throw InvalidDataException(fmt::format("The speech service refused with error {}", error));
    }
    return answer;
}

// A refusal of the token comes as JSON, with the same status as an answer.
bool RefusesToken(const WebRequest& request) {
    if (!request.Succeeded() || !AsText(request.Data()).starts_with('{')) return false;
    try {
        return IntegerMember(ParseJson(request.Text()), "err_no") == TokenRefused;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

SpeechSettings::SpeechSettings()
    : TokenUrl(TORVANE_SPEECH_TOKEN_URL),
      RecognitionUrl(TORVANE_SPEECH_RECOGNITION_URL),
      SynthesisUrl(TORVANE_SPEECH_SYNTHESIS_URL) {}

SpeechClient::SpeechClient(std::string apiKey, std::string secretKey)
    : apiKey(std::move(apiKey)), secretKey(std::move(secretKey)) {}

void SpeechClient::FetchToken() {
    CollectToken();
    if (!token.empty() || tokenRequest) return;
    const Query query{{"grant_type", "client_credentials"}, {"client_id", apiKey}, {"client_secret", secretKey}};
    Send(tokenRequest.emplace(WebRequest::Post(Address(&SpeechSettings::TokenUrl, query), {})));
}

void SpeechClient::CollectToken() {
    if (!tokenRequest || !tokenRequest->IsDone()) return;
    Log::Guard([this] { token = TextMember(AnswerOf(*tokenRequest), "access_token"); });
    tokenRequest.reset();
}

Task<std::string> SpeechClient::Token() {
    FetchToken();
    co_await WaitUntil([this] { return !tokenRequest || tokenRequest->IsDone(); });
    CollectToken();
    if (token.empty()) throw InvalidOperationException("The speech service gave no access token");
    co_return token;
}

void SpeechClient::DropToken(const std::string& refused) {
    if (token == refused) token.clear();
}

Task<std::vector<std::string>> SpeechClient::Recognize(Bytes pcm) {
    std::optional<WebRequest> sent;
    // A refused token is dropped and a new one fetched, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string access = co_await Token();
        auto& request = sent.emplace(WebRequest::PostForm(
            Address(&SpeechSettings::RecognitionUrl, {{"lan", "zh"}, {"cuid", DeviceIdentifier()}, {"token", access}}),
            {FormField::File("audio", pcm, "audio.pcm", "audio/pcm;rate=16000")}));
        co_await Send(request);
        if (!RefusesToken(request)) break;
        DropToken(access);
    }
    const WebRequest& request = *sent;

    const Json answer = AnswerOf(request);
    std::vector<std::string> texts;
    for (const Json& text : ListMember(answer, "result")) {
        if (!text.is_string()) throw FormatException("The speech service's result is no text");
        texts.push_back(text.get<std::string>());
    }
    co_return texts;
}

Task<std::shared_ptr<AudioClip>> SpeechClient::Synthesize(std::string text, Voice voice) {
    std::optional<WebRequest> sent;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string access = co_await Token();
        auto& request = sent.emplace(WebRequest::Get(
            Address(&SpeechSettings::SynthesisUrl, {{"tex", text},
                                                    {"lan", "zh"},
                                                    {"ctp", "1"},
                                                    {"cuid", DeviceIdentifier()},
                                                    {"tok", access},
                                                    {"spd", std::to_string(voice.speed)},
                                                    {"pit", std::to_string(voice.pitch)},
                                                    {"vol", std::to_string(voice.volume)},
                                                    {"per", std::to_string(static_cast<int>(voice.speaker))}})));
        co_await Send(request);
        if (!RefusesToken(request)) break;
        DropToken(access);
    }
    const WebRequest& request = *sent;
    RequireAnswer(request);
    // A refusal comes as JSON, with the same status as a sound.
    if (AsText(request.Data()).starts_with('{')) AnswerOf(request);
    co_return AudioClip::DecodeMp3(request.Data());
}

}  // namespace torvane

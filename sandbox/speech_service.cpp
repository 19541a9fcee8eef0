/*
 * Imitates a speech service on a sandbox server and serves two generated media files beside it. A
 * client first trades the fixed key pair for a token, then sends that token in the query of each
 * recognition or synthesis request. ServeSpeech draws one random token per call and gives its
 * three handlers a copy, so they agree without any shared state.
 */
#include "sandbox/speech_service.h"

#include <fmt/format.h>

#include "base/digest.h"
#include "base/json.h"
#include "base/text.h"
#include "sandbox/made_media.h"

namespace torvane::sandbox {
namespace {

constexpr size_t MaxTextBytes = 1024;

// The service tells its refusals in the body of a 200.
Response Refusal(int number, std::string_view message) {
    return Response::JsonText(ToJsonText({{"err_no", number}, {"err_msg", message}}));
}

Response Token(const Request& request, const std::string& token) {
    if (request.Query("grant_type") != "client_credentials" || request.Query("client_id") != SpeechApiKey ||
        request.Query("client_secret") != SpeechSecretKey) {
        // A wrong key pair is told by the status 401, unlike the refusals of the other two
        // endpoints.
        return Response::JsonText(R"({"error":"invalid_client"})", 401);
    }
    return Response::JsonText(ToJsonText({{"access_token", token}}));
}

Response Recognize(const Request& request, const std::string& token) {
    if (request.Query("token") != token) return Refusal(1, "Not a token of this service.");
    const auto audio = request.form.find("audio");
    if (audio == request.form.end() || audio->second.contentType != "audio/pcm;rate=16000" ||
        request.Query("lan") != "zh" || request.Query("cuid").empty()) {
        return Refusal(2, "The request is incomplete.");
    }
    const std::string& pcm = audio->second.content;
    Json result = Json::array();
    // Silence means that all bytes are zero. An empty clip counts as silence too, because the
    // search then finds nothing.
    if (pcm.find_first_not_of('\0') != pcm.npos) {
        // A sample takes two bytes: at 16000 samples a second, 48000 bytes are 24000 samples, told
        // as 1.5 seconds.
        result.push_back(fmt::format("模拟语音 {:.1f} 秒", static_cast<double>(pcm.size()) / 2 / VoiceFrequency));
    }
    return Response::JsonText(ToJsonText({{"err_no", 0}, {"result", result}}));
}

Response Synthesize(const Request& request, const std::string& token) {
    if (request.Query("tok") != token) return Refusal(1, "Not a token of this service.");
    const std::string text = request.Query("tex");
    // The limit counts bytes, not characters: at three UTF-8 bytes each, 341 Chinese characters
    // (1023 bytes) pass and 342 (1026) do not.
    if (IsBlank(text) || text.size() > MaxTextBytes) return Refusal(2, "The text is empty or too long.");
    return {.body = std::string(AsText(EncodeMp3(Hum(text)))), .contentType = "audio/mp3"};
}

}  // namespace

void ServeSpeech(HttpServer& server) {
    const std::string token = "speech." + ToHex(RandomBytes(16));
    // The handlers outlive this call, so they capture the token by value.
    server.Route("POST", SpeechTokenPath, [=](const Request& request) { return Token(request, token); });
    server.Route("POST", RecognitionPath, [=](const Request& request) { return Recognize(request, token); });
    server.Route("GET", SynthesisPath, [=](const Request& request) { return Synthesize(request, token); });
}

void ServeMadeMedia(HttpServer& server) {
    server.Route("GET", StickerPath, [](const Request&) {
        // Drawing it takes far longer than sending it.
        static const std::string sticker(AsText(RollingDie().Encode()));
        return Response{.body = sticker, .contentType = "image/gif"};
    });
    server.Route("GET", GreetingPath, [](const Request&) {
        const std::vector<int16_t> samples = Hum("快来一起玩吧");
        // The length is passed explicitly because samples may contain zero bytes, at which a C
        // string would end.
        return Response{.body = {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t)},
                        .contentType = "application/octet-stream"};
    });
}

}  // namespace torvane::sandbox

/*
 * Runs speech recording, recognition and synthesis against a sandbox speech service, with SDL's
 * disk driver playing a prepared file as the microphone. Speak writes what is to be heard, the Lua
 * buttons start and stop a recording, and the handler notes the recognised text and the path of
 * the saved clip, joined by a comma. Faults put into the sandbox server show which failures are
 * logged and what is still saved. A recording phone takes down the calls that would reach the
 * native player.
 */
#include <cstdlib>

#include "base/files.h"
#include "base/text.h"
#include "chat/chat_data_manager.h"
#include "engine/devices/audio.h"
#include "media/asr_voice.h"
#include "media_test.h"
#include "platform/android_manager.h"
#include "sandbox/made_media.h"
#include "sandbox/speech_service.h"
#include "support/phone/recording_phone.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using namespace sandbox;
using namespace ::testing;

class Voice : public WithSandbox<MediaTest> {
protected:
    Voice() {
        Speak({0.25f});
        SetGlobal("origin", WebOrigin);
        // The addresses are set before the component exists, because it asks for a token without a
        // button being pressed. No frame runs in this constructor, so a test can still change
        // them.
        Lua(R"lua(
            local settings, chat = Host.SpeechSettings, Host.ChatDataManager.Instence
            settings.TokenUrl = origin .. "/speech/token"
            settings.RecognitionUrl = origin .. "/speech/recognize"
            settings.SynthesisUrl = origin .. "/speech/synthesize"
            function withKeys(component)
                component.APIKey, component.SecretKey = "sandbox-speech-key", "sandbox-speech-secret"
                return component
            end
            chat:SetUid("7")
            voice = withKeys(chat:AddComponentAsrVoice(Ploxa.SceneObject("voice")))
            voice:BaiduVoiceInit(note)
        )lua");
    }
    ~Voice() override {
        // Checked after every test, so that even the failure paths are held to keeping the keys
        // out of the log.
        EXPECT_THAT(log.Text(), Not(AnyOf(HasSubstr(SpeechApiKey), HasSubstr(SpeechSecretKey), HasSubstr("=speech."))));
        // The environment belongs to the process and would outlive the fixture, leaking the disk
        // driver into later tests.
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIODELAY"}) unsetenv(name);
    }

    // What the microphone hears from the moment it is opened; silence follows.
    void Speak(const std::vector<float>& samples) {
        const std::string_view raw(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
        // SDL reads the raw 32-bit floats from the file, and the delay of one millisecond a buffer
        // replaces real time, so that ten seconds of sound pass much faster.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", folder.Write("microphone.raw", raw).c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }

    // Records until something has been heard.
    void Record() {
        Lua("voice:OnClickStartButton()");
        const AsrVoice& voice = *Eval<AsrVoice*>("voice");
        // Stopping before the first sample arrives would leave no clip to send.
        ASSERT_TRUE(StepUntil([&] { return voice.RecordedSamples() > 0; }));
        Lua("voice:OnClickStopButton()");
    }

    static std::string UserRoot() { return ChatDataManager::Instence().ToGetFilesPath(); }
    HttpServer& web = servers.Web();
};

TEST_F(Voice, ARecordingIsSavedSampleForSampleWithItsTextAndEndsAfterTenSeconds) {
    std::vector<float> spoken{1.5f, -3, 1, -1, 0.5f, -0.5f};
    // Samples beyond 1 are clamped, and the rest is cut towards zero: 0.5 * 32767 = 16383.5
    // becomes 16383, and -0.5 becomes -16383.
    std::vector<int16_t> expected{32767, -32767, 32767, -32767, 16383, -16383};
    while (spoken.size() < 11 * 16000) {
        expected.push_back(static_cast<int16_t>(spoken.size() % 30000));
        // Half a step is added so that rounding in the float cannot tip the cut to a neighbour:
        // the sample for 6 is 6.5 / 32767, which comes back as 6.
        spoken.push_back((expected.back() + 0.5f) / 32767);
    }
    // Eleven seconds are spoken at 16000 samples a second, but ten are to be kept.
    expected.resize(10 * 16000);
    Speak(spoken);
    Lua("voice:OnClickStartButton()");
    // Listening ends by itself at the limit. The stop pressed afterwards must not produce a second
    // clip, or the next check of Notes()[1] would find it.
    ASSERT_TRUE(StepUntil([&] { return !Eval<AsrVoice*>("voice")->IsListening(); }));
    Lua("voice:OnClickStopButton()");
    ASSERT_TRUE(AwaitNotes(1));

    const std::string note = Notes()[0], path(Split(note, ",")[1]);
    EXPECT_THAT(note, StartsWith("模拟语音 10.0 秒," + UserRoot()));
    EXPECT_THAT(path.substr(UserRoot().size()), MatchesRegex("pcm[0-9]{20}\\.pcm"));
    const std::string_view pcm(reinterpret_cast<const char*>(expected.data()), expected.size() * 2);
    // Compared inside EXPECT_TRUE so that a failure does not print 320000 bytes.
    EXPECT_TRUE(AsText(Files::Read(path)) == pcm);
    EXPECT_TRUE(web.Requests(RecognitionPath).at(0).form.at("audio").content == pcm);

    Speak({0});
    Record();
    ASSERT_TRUE(AwaitNotes(2));
    EXPECT_THAT(Notes()[1], StartsWith(","));
    // Both recordings were recognised with a single token, so it is kept between them.
    EXPECT_THAT(web.Requests(SpeechTokenPath), SizeIs(1));
}

TEST_F(Voice, AFailedRecognitionIsLoggedAndTheClipIsSavedWithoutText) {
    const auto answer = [](std::string json) { return Fault::Answer(Response::JsonText(std::move(json))); };
    // The token case has to come first: once a token is held it is used again, and the fault on
    // that path would not be met.
    const std::tuple<std::string, Fault, const char*> cases[] = {
        {SpeechTokenPath, Fault::Status(503), "no access token"},
        {RecognitionPath, Fault::Cut(), "did not answer"},
        {RecognitionPath, answer(R"({"err_no":3301,"err_msg":"sandbox-speech-key"})"), "refused with error 3301"},
        {RecognitionPath, answer(R"({"result":["你)"), "FormatException"},
        {RecognitionPath, answer(R"({"result":[7]})"), "is no text"},
        {RecognitionPath, answer("[]"), "no JSON object"}};
    size_t saved = 0;
    for (const auto& [path, fault, error] : cases) {
        web.Inject(path, fault);
        Record();
        ASSERT_TRUE(AwaitNotes(++saved)) << error;
        EXPECT_GT(log.TakeErrors(error), 0) << error;
        web.ClearFaults();
        const std::string note = Notes().back();
        ASSERT_THAT(note, StartsWith("," + UserRoot())) << error;
        EXPECT_GT(Files::Length(note.substr(1)), 0u) << error;
    }
    Record();
    ASSERT_TRUE(AwaitNotes(saved + 1));
    EXPECT_THAT(Notes().back(), StartsWith("模拟语音"));
}

TEST_F(Voice, TheKeysNeverLeaveWithoutTls) {
    // No frame has run yet, so the address is changed before the token is asked for.
    Slot<SpeechSettings>().TokenUrl = "http://" + WebHost + SpeechTokenPath;
    ASSERT_TRUE(AwaitError("https addresses"));
    EXPECT_THAT(web.Requests(), IsEmpty());
}

TEST_F(Voice, WithoutAMicrophoneNothingIsRecordedOrMeasured) {
    setenv("SDL_AUDIODRIVER", "none", 1);
    Lua("meter = Ploxa.SceneObject():AddComponent(Host.MicrophoneInput)");
    Lua("voice:OnClickStopButton(); voice:OnClickStartButton(); voice:OnClickStopButton()");
    Step(3);
    EXPECT_TRUE(log.Has("没有声音....."));
    EXPECT_TRUE(log.Has("no microphone device is available"));
    EXPECT_EQ(Eval<float>("meter.volume"), 0);
    EXPECT_THAT(web.Requests(RecognitionPath), IsEmpty());
}

TEST_F(Voice, TheLevelFollowsTheHighestSampleWhileTheMeterIsEnabled) {
    std::vector<float> hum(4'000'000, -0.9f);
    // The largest swing is -0.9, yet 0.5 is what counts: the level is the highest signed sample
    // times 99, here 49.5. One peak in every hundred samples puts one into any longer stretch.
    for (size_t i = 0; i < hum.size(); i += 100) hum[i] = 0.5f;
    Speak(hum);
    Lua("meter = Ploxa.SceneObject():AddComponent(Host.MicrophoneInput)");
    ASSERT_TRUE(StepUntil([&] { return Eval<float>("meter.volume") != 0; }));
    EXPECT_EQ(Eval<float>("meter.volume"), 49.5f);
    Lua("meter.Enabled = false");
    Step();
    EXPECT_EQ(Eval<float>("meter.volume"), 0);
}

TEST_F(Voice, AClipThatCannotBeWrittenIsNotReported) {
    SetGlobal("path", folder / "missing/a.pcm");
    Lua("voice:SavePCMFile('ab', path, 'text', note)");
    ASSERT_TRUE(AwaitError("IOException"));
    Step(2);
    EXPECT_THAT(Notes(), IsEmpty());
}

TEST_F(Voice, AReceivedClipIsFetchedOnceAndPlayedTwiceAndHalfAClipNever) {
    RecordingPhone phone;
    SetGlobal("android", &SceneObject::Create("android").AddComponent<AndroidManager>());
    SetGlobal("url", WebOrigin + GreetingPath);
    Step();
    // Drops the calls made while the manager started, so that what follows holds playback alone.
    phone.TakeCalls();

    for (const Fault& fault : {Fault::Cut(100), Fault::Status(404), Fault::Answer(Response::Text(""))}) {
        web.Inject(GreetingPath, fault, 1);
        // The same message comes in each round, so the wait is for a count above the one before.
        const int failures = log.Count("was not fetched");
        const auto path = Eval<std::string>("android:SaveFromServerPCM(url)");
        ASSERT_TRUE(StepUntil([&] { return log.Count("was not fetched") > failures; }));
        EXPECT_FALSE(Files::Exists(path));
        EXPECT_THAT(phone.TakeCalls(), IsEmpty());
    }

    web.ClearRequests();
    const auto path = Eval<std::string>("android:SaveFromServerPCM(url)");
    // Asked before a frame has passed, the second component gets the same path and shares the
    // first one's fetch, yet each plays the clip.
    EXPECT_EQ(Eval<std::string>("voice:SaveFromServerPCM(url)"), path);
    std::string calls;
    const std::string play = "PloxaCall.PcmPlayer(\"" + path + "\")";
    // TakeCalls empties the list, so the pieces are gathered; more text than one call means that
    // the second has come.
    ASSERT_TRUE(StepUntil([&] { return (calls += Join(phone.TakeCalls(), "")).size() > play.size(); }));
    EXPECT_EQ(calls, play + play);
    EXPECT_THAT(web.Requests(GreetingPath), SizeIs(1));
    EXPECT_EQ(Files::Length(path), 6 * SamplesPerNote * 2u);

    Lua("android:ToStopPCM()");
    EXPECT_THAT(phone.TakeCalls(), ElementsAre("PloxaCall.StopPcmPlayer()"));
}

TEST_F(Voice, AnIPhonePlaysThroughItsOwnLayer) {
    RestartHost(RuntimePlatform::IPhone);
    RecordingPhone phone;
    SetGlobal("android", &SceneObject::Create("android").AddComponent<AndroidManager>());
    Lua("android:ToPlayPCM('a.pcm'); android:ToStopPCM()");
    EXPECT_THAT(phone.TakeCalls(), ElementsAre("pcmPlayer(\"a.pcm\")", "stopPcmPlayer()"));
}

TEST_F(Voice, SynthesisedSpeechIsDecodedPlayedAndPutAway) {
    Lua("speaker = withKeys(Ploxa.SceneObject():AddComponent(Host.TtsVoice)); speaker:OnClickSynthesisButton(' ')");
    ASSERT_TRUE(AwaitError("refused with error 2"));
    const Bytes mp3 = EncodeMp3(Hum("半"));
    // Nine bytes short, the last MP3 frame is incomplete, and the whole clip has to be refused.
    web.Inject(SynthesisPath, Fault::Answer(Response::Text(std::string(AsText(mp3).substr(0, mp3.size() - 9)))), 1);
    Lua("speaker:OnClickSynthesisButton('半')");
    ASSERT_TRUE(AwaitError("Bad MP3"));

    Lua("source = speaker:GetComponent(Ploxa.AudioSource); speaker:OnClickSynthesisButton('碰 & 杠')");
    ASSERT_TRUE(StepUntil([&] { return Eval<bool>("source.IsPlaying"); }));
    EXPECT_THAT(
        web.Requests(SynthesisPath).back().query,
        IsSupersetOf({Pair("tex", "碰 & 杠"), Pair("spd", "5"), Pair("pit", "5"), Pair("vol", "5"), Pair("per", "1")}));
    EXPECT_NEAR(Eval<float>("source.Clip.Length"), 1.1, 0.1);
    EXPECT_THAT(Eval<AudioSource*>("source")->Clip()->Data(), ::testing::Contains(Gt(0.3f)));

    // The clip lasts between 1.0 and 1.2 seconds, so it is still playing after 0.8 and over after
    // 1.4.
    StepFor(0.8);
    EXPECT_FALSE(log.Has("播放完毕"));
    StepFor(0.6);
    EXPECT_EQ(log.Count("播放完毕"), 1);
    EXPECT_EQ(Show("source.Clip"), "nil");
}

TEST_F(Voice, ARefusedTokenIsDroppedAndAFreshOneTriedOnce) {
    Lua("speaker = withKeys(Ploxa.SceneObject():AddComponent(Host.TtsVoice))");
    // Two requests before anything is spoken: the voice of the fixture and the speaker each fetch
    // a token of their own.
    ASSERT_TRUE(StepUntil([&] { return web.Requests(SpeechTokenPath).size() == 2; }));
    const Fault revoked = Fault::Answer(Response::JsonText(R"({"err_no": 3302, "err_msg": "revoked"})"));
    web.Inject(SynthesisPath, revoked, 1);
    Lua("speaker:OnClickSynthesisButton('碰')");
    ASSERT_TRUE(StepUntil([&] { return Eval<bool>("speaker:GetComponent(Ploxa.AudioSource).IsPlaying"); }));
    EXPECT_EQ(web.Requests(SpeechTokenPath).size(), 3u);
    EXPECT_EQ(web.Requests(SynthesisPath).size(), 2u);

    // Refused twice, the speaker fetches one more token, tries again and then reports the error:
    // four tokens and four attempts in all, without a third try.
    web.Inject(SynthesisPath, revoked, 2);
    Lua("speaker:OnClickSynthesisButton('杠')");
    ASSERT_TRUE(AwaitError("refused with error 3302"));
    EXPECT_EQ(web.Requests(SpeechTokenPath).size(), 4u);
    EXPECT_EQ(web.Requests(SynthesisPath).size(), 4u);
}

}  // namespace
}  // namespace torvane

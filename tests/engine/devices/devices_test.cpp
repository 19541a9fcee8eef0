/*
 * Checks the parts of the engine that touch the machine: sound, the browser and window input.
 * Sound is tested at three levels: decoded samples, the mixer's numbers, and a speaker that SDL
 * writes to a file. The browser is replaced by a script that records its arguments. SDL events are
 * fed straight to WindowInput, and after a step the tests look at what Input reports. Engine time
 * moves only when a test steps it, so steps must come between an action and its check.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/files.h"
#include "base/scope_exit.h"
#include "engine/devices/audio.h"
#include "engine/devices/browser.h"
#include "engine/devices/mixer.h"
#include "engine/devices/window_input.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using testing::ElementsAre;
using testing::FloatNear;

// A WAV file of one channel at 8,000 Hz.
Bytes Wav(int bits, std::string_view samples) {
    // Copies the low bytes of the value as they lie in memory, which on a little-endian machine is
    // the order WAV wants: 8000 in four bytes is 40 1F 00 00.
    const auto number = [](size_t value, size_t bytes) { return std::string(reinterpret_cast<char*>(&value), bytes); };
    return ToBytes("RIFF" + number(36 + samples.size(), 4) + "WAVEfmt " + number(16, 4) + number(1, 2) + number(1, 2) +
                   number(8000, 4) + number(1000 * bits, 4) + number(bits / 8, 2) + number(bits, 2) + "data" +
                   number(samples.size(), 4) + std::string(samples));
}

auto Samples(std::vector<float> values) { return std::make_shared<const std::vector<float>>(std::move(values)); }

class Sound : public EngineTest {
protected:
    // 2000 samples at 8000 Hz last a quarter of a second; the times and counts in the tests below
    // build on that and on the level of 0.5.
    Sound() { source.SetClip(std::make_shared<AudioClip>(std::vector<float>(2000, 0.5f), 1, 8000)); }

    AudioSource& source = SceneObject::Create().AddComponent<AudioSource>();
};

TEST_F(Sound, WavSamplesOfEitherWidthAreReadAndACutFileIsRefused) {
    // 16-bit samples are signed: 0x4000 is 16384 of 32768, or 0.5, and 0xC000 is -0.5. 8-bit
    // samples are unsigned around 128: 0xC0 is 64 above it and 0x40 is 64 below. The length of 4
    // is spelled out because the text contains zero bytes.
    for (const Bytes& file : {Wav(16, std::string_view("\0\x40\0\xC0", 4)), Wav(8, "\xC0\x40")}) {
        const auto clip = AudioClip::DecodeWav(file);
        EXPECT_EQ(clip->Frequency(), 8000);
        EXPECT_THAT(clip->Data(), ElementsAre(FloatNear(0.5f, 0.01f), FloatNear(-0.5f, 0.01f)));
        for (size_t length = 0; length < file.size(); ++length) {
            EXPECT_THROW(AudioClip::DecodeWav(ByteView(file).first(length)), InvalidDataException) << length;
        }
    }
}

TEST_F(Sound, VoicesAreResampledDelayedLoopedAndAdded) {
    Mixer mixer;
    mixer.Play(1, {.samples = Samples({0, 0.5f}), .frequency = Mixer::Frequency / 2, .loop = true});
    mixer.Play(2, {.samples = Samples({2, -1}), .channels = 2, .volume = 0.5f, .position = -1});
    std::vector<float> mix(10);
    mixer.Mix(mix);
    // Ten values are five stereo frames. Voice 1 runs at half speed, so it gives 0, 0.25, 0.5,
    // 0.25 on the way back to its start, and 0 again, on both sides. Voice 2 waits one frame and
    // then adds 1 and -0.5 once. In that frame the left side would be 1.25 and is held to 1, while
    // the right is -0.25.
    EXPECT_THAT(mix, ElementsAre(0, 0, 1, -0.25f, 0.5f, 0.5f, 0.25f, 0.25f, 0, 0));
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_FALSE(mixer.IsPlaying(2));
}

TEST_F(Sound, WithoutADeviceAClipStillEndsOnTime) {
    source.PlayDelayed(0.5f);
    // The delay of 0.5 s and the clip of 0.25 s end at 0.75 s, between the two checks at 0.65 and
    // 0.8.
    StepFor(0.65);
    EXPECT_TRUE(source.IsPlaying());
    StepFor(0.15);
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.Play();
    StepFor(1);
    EXPECT_TRUE(source.IsPlaying());
    source.GetSceneObject().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(Sound, TheDeviceGetsTheClipAtItsVolume) {
    const std::string recording = folder / "speaker.raw";
    // SDL's disk driver writes the raw samples to a file. Both variables must be set before the
    // speaker is opened, because SDL reads them then.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    ASSERT_TRUE(Audio::OpenSpeaker());
    source.SetVolume(0.5f);
    source.Play();
    ASSERT_TRUE(StepUntil([&] { return !source.IsPlaying(); }));
    // Ends the engine before the recording is read, so that nothing is still being written to it.
    engine.reset();

    const Bytes heard = Files::Read(recording);
    const std::span samples(reinterpret_cast<const float*>(heard.data()), heard.size() / sizeof(float));
    // The clip's 0.5 at half volume is 0.25. A quarter of a second in two channels makes 2 *
    // Frequency / 4 samples, give or take a few at the edges.
    EXPECT_NEAR(std::ranges::count(samples, 0.25f), 2 * Mixer::Frequency / 4, 4);
}

using Desktop = EngineTest;

TEST_F(Desktop, AUrlReachesTheBrowserAsOneArgumentAndNeverAsAnOption) {
    const std::string heard = folder / "arguments";
    const std::string opener =
        folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' $# \"$1\" >> " + heard + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // Keeps its own copy of the old PATH, since setenv may invalidate the pointer from getenv. It
    // also runs when an assertion leaves the test early.
    const ScopeExit restore([path = std::string(std::getenv("PATH"))] { setenv("PATH", path.c_str(), 1); });
    setenv("PATH", (folder / "bin").c_str(), 1);

    OpenInBrowser("--manual");
    OpenInBrowser("/etc/passwd");
    EXPECT_EQ(log.Count("has no scheme"), 2);
    // A shell would run the $(id) and split the line at the space and the semicolon. The count of
    // 1 in the record shows that the URL arrived whole.
    const std::string url = "https://example.com/?a=1&b=$(id) ;x";
    OpenInBrowser(url);
    // The opener runs as a process of its own, and its shell creates the file before printf fills
    // it, so waiting for the file alone would be too early.
    ASSERT_TRUE(StepUntil([&] { return Files::Exists(heard) && Files::Length(heard) > 0; }));
    EXPECT_EQ(Files::ReadText(heard), "1|" + url + "\n");
}

TEST_F(Desktop, AClickInAShrunkenWindowIsATouchOfThePhonesScreen) {
    Restart(RuntimePlatform::Android);
    Screen::Resize(2000, 1000);
    SDL_Event click{.button = {.type = SDL_MOUSEBUTTONDOWN, .button = SDL_BUTTON_LEFT, .x = 100, .y = 150}};
    // The screen is shown at half size, 100 pixels below the window's top. The middle of the
    // clicked pixel is 100.5 across, times 2 is 201. Down the picture it is 50.5, times 2 is 101,
    // and counted from below 1000 - 101 = 899.
    WindowInput().Take(click, {1000, 700}, {0, 100, 1000, 500});
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 201, 0.01);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 899, 0.01);
}

// Each kind of SDL event as it comes out, in a window of 400 x 300 that shows a screen of 800 x 600 from (0, 0).
TEST_F(Desktop, WindowEventsBecomeTheEnginesWithTheOriginBelow) {
    using Kind = Input::PointerEvent::Kind;
    using Pointer = Input::PointerEvent;
    const auto finger = [](uint32_t type, int64_t id, float x, float y) {
        return SDL_Event{.tfinger = {.type = type, .fingerId = id, .x = x, .y = y}};
    };
    SDL_Event text{.text = {.type = SDL_TEXTINPUT}};
    std::ranges::copy("麻将", text.text.text);
    // The mouse counts in whole pixels and is taken at their middle: 9 becomes 9.5 * 2 = 19, and
    // 19 becomes 600 - 39 = 561. Fingers come as fractions of the window: 0.25 of 800 is 200. On a
    // phone the mouse plays the first finger, so moving it with no button held is dropped.
    const struct {
        SDL_Event event;
        std::optional<Input::Event> desktop, phone;  // none: the event is dropped
    } cases[] = {
        {{.motion = {.type = SDL_MOUSEMOTION, .x = 9, .y = 19}}, Pointer{Kind::Move, {19, 561}}, std::nullopt},
        {{.motion = {.type = SDL_MOUSEMOTION, .state = SDL_BUTTON_LMASK, .x = 9, .y = 19}},
         Pointer{Kind::Move, {19, 561}},
         Pointer{Kind::Move, {19, 561}, 0}},
        {{.button = {.type = SDL_MOUSEBUTTONDOWN, .button = SDL_BUTTON_LEFT, .x = 0, .y = 299}},
         Pointer{Kind::Down, {1, 1}},
         Pointer{Kind::Down, {1, 1}, 0}},
        {{.button = {.type = SDL_MOUSEBUTTONUP, .button = SDL_BUTTON_RIGHT, .x = 5, .y = 5}},
         std::nullopt,
         std::nullopt},
        {{.wheel = {.type = SDL_MOUSEWHEEL, .preciseX = -1, .preciseY = 2.5f}},
         Input::ScrollEvent{{-1, 2.5f}},
         Input::ScrollEvent{{-1, 2.5f}}},
        // Two fingers down, the first lifted and a third put down: it takes the first one's index.
        {finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), Pointer{Kind::Down, {200, 300}, 0},
         Pointer{Kind::Down, {200, 300}, 0}},
        {finger(SDL_FINGERDOWN, 12, 1, 0), Pointer{Kind::Down, {800, 600}, 1}, Pointer{Kind::Down, {800, 600}, 1}},
        {finger(SDL_FINGERMOTION, 12, 0.5f, 0.25f), Pointer{Kind::Move, {400, 450}, 1},
         Pointer{Kind::Move, {400, 450}, 1}},
        {finger(SDL_FINGERUP, 77, 0, 1), Pointer{Kind::Up, {0, 0}, 0}, Pointer{Kind::Up, {0, 0}, 0}},
        {finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), Pointer{Kind::Down, {400, 300}, 0}, Pointer{Kind::Down, {400, 300}, 0}},
        {{.key = {.type = SDL_KEYDOWN, .keysym = {.sym = SDLK_KP_ENTER}}},
         Input::KeyEvent{KeyCode::Return, true},
         Input::KeyEvent{KeyCode::Return, true}},
        {{.key = {.type = SDL_KEYUP, .keysym = {.sym = SDLK_AC_BACK}}},
         Input::KeyEvent{KeyCode::Escape, false},
         Input::KeyEvent{KeyCode::Escape, false}},
        {{.key = {.type = SDL_KEYDOWN, .keysym = {.sym = SDLK_F1}}}, std::nullopt, std::nullopt},
        {text, Input::TextEvent{"麻将"}, Input::TextEvent{"麻将"}},
        {{.type = SDL_WINDOWEVENT}, std::nullopt, std::nullopt},
    };

    for (const RuntimePlatform platform : {RuntimePlatform::Desktop, RuntimePlatform::Android}) {
        Restart(platform);
        Screen::Resize(800, 600);
        // One object takes all the rows, because it remembers which finger holds which index. The
        // finger rows therefore depend on their order.
        WindowInput input;
        for (int row = 0; const auto& [event, desktop, phone] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "row " << row++ << (platform == RuntimePlatform::Android ? " phone" : ""));
            input.Take(event, {400, 300}, {0, 0, 400, 300});
            Step();
            const auto& wanted = platform == RuntimePlatform::Android ? phone : desktop;
            // This must stop the test when it fails, as the code below reads the first event.
            ASSERT_EQ(Input::Events().size(), wanted ? 1u : 0u);
            if (!wanted) continue;
            const Input::Event& got = Input::Events()[0];
            // Once the kinds agree, the std::get calls below cannot throw.
            ASSERT_EQ(got.index(), wanted->index());
            if (const auto* pointer = std::get_if<Pointer>(&got)) {
                const auto& expected = std::get<Pointer>(*wanted);
                EXPECT_EQ(pointer->kind, expected.kind);
                EXPECT_EQ(pointer->pointer, expected.pointer);
                EXPECT_NEAR(pointer->position.x, expected.position.x, 0.01);
                EXPECT_NEAR(pointer->position.y, expected.position.y, 0.01);
            } else if (const auto* scroll = std::get_if<Input::ScrollEvent>(&got)) {
                EXPECT_EQ(scroll->delta, std::get<Input::ScrollEvent>(*wanted).delta);
            } else if (const auto* key = std::get_if<Input::KeyEvent>(&got)) {
                EXPECT_EQ(key->key, std::get<Input::KeyEvent>(*wanted).key);
                EXPECT_EQ(key->down, std::get<Input::KeyEvent>(*wanted).down);
            } else {
                EXPECT_EQ(std::get<Input::TextEvent>(got).text, std::get<Input::TextEvent>(*wanted).text);
            }
        }
    }
}

}  // namespace
}  // namespace torvane

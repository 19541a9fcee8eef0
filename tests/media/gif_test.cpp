/*
 * Plays small generated GIFs in a sticker component and reads the colour of one screen pixel over
 * time, so that a string such as rgbrgb stands for the frames shown. Files come from the content
 * folder, from a sandbox web server that can be told to fail or hang, or from a packaged asset.
 * Load waits until loading is over, and Watch then steps the clock and looks. The later tests also
 * count web requests to see what the file cache kept.
 */
#include <array>

#include "media/animated_gif_texture.h"
#include "media_test.h"
#include "sandbox/made_media.h"
#include "sandbox/speech_service.h"
#include "support/pixels/pixel_test.h"
#include "support/sandbox/test_sandbox.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

using namespace sandbox;
using namespace ::testing;
using STATE = AnimatedGifTexture::STATE;

// Red, green and blue in turn, 40 by 20 pixels, with a delay each.
std::string Lights(std::array<int, 3> delays, int loopCount, std::string loopExtension = "NETSCAPE2.0") {
    Gif gif{40, 20, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {}, loopCount, std::move(loopExtension)};
    // Each frame is filled with one palette index. Delays are in hundredths of a second, so 25 is
    // a quarter of one, and a loop count of 0 plays without end.
    for (uint8_t color = 0; color < 3; ++color) gif.frames.push_back({40, Bytes(40 * 20, color), delays[color]});
    return std::string(AsText(gif.Encode()));
}

std::string Lights(int delay, int loopCount) { return Lights({delay, delay, delay}, loopCount); }

class Sticker : public WithUi<WithSandbox<WithPixels<MediaTest>>> {
protected:
    Sticker() {
        SetGlobal("gif", &gif);
        folder.Write("content/twice.gif", Lights(25, 2));
        folder.Write("content/endless.gif", Lights(25, 0));
    }

    AnimatedGifTexture& MakeSticker() {
        SceneObject& object = MakeRect("sticker", canvas, {100, 100, 2, 2});
        object.AddComponent<RawImage>();
        return object.AddComponent<AnimatedGifTexture>();
    }

    void Load(const std::string& url) {
        SetGlobal("url", url);
        Lua("gif:StartGif(url)");
        Step(1, 0);
        ASSERT_TRUE(StepUntil([&] { return !gif.IsLoading(); }));
    }

    // The colour on the screen now and after each of the next quarters of a second.
    std::string Watch(int count) {
        std::string seen;
        for (int i = 0; i < count; ++i) {
            // Slightly longer than a delay of 0.25 seconds, so that each look finds the next
            // frame. The first look lets no time pass.
            Step(1, i == 0 ? 0 : 0.26);
            // The rectangle was made 2 by 2 at (100, 100), so this pixel is covered only once the
            // sticker has grown to the picture's 40 by 20 around its middle: 81 to 121 across and
            // 91 to 111 up.
            const Color32 pixel = PixelAt(85, 95);
            seen += pixel.r > 250 ? 'r' : pixel.g > 250 ? 'g' : pixel.b > 250 ? 'b' : '?';
        }
        return seen;
    }

    Canvas& canvas = MakeCanvas();
    AnimatedGifTexture& gif = MakeSticker();
};

TEST_F(Sticker, ItShowsItsFramesAsOftenAsTheFileSaysAndStaysOnTheLast) {
    Load("twice.gif");
    EXPECT_EQ(Show("gif.width, gif.height, gif.loopCount, gif.state == Host.GifState.PLAYING"), "40, 20, 2, true");
    EXPECT_EQ(Watch(9), "rgbrgbbbb");
    Lua("gif:Play()");
    EXPECT_TRUE(log.Has("State is not READY. state is : PLAYING"));
    // The pause comes after the stop and so has nothing to hold; the play that follows starts
    // again at red.
    Lua("gif:Stop(); gif:Pause(); gif:Play()");
    EXPECT_EQ(Watch(2), "rg");
}

TEST_F(Sticker, APauseHoldsTheFrameAndDoesNotOutlastAStop) {
    Load("endless.gif");
    Lua("gif:Pause()");
    EXPECT_EQ(Watch(3), "rrr");
    Lua("gif:Resume()");
    // The time of the red frame ran out during the pause, so green is there at once, without
    // another quarter of a second.
    EXPECT_EQ(Watch(3), "gbr");
    Lua("gif:Pause(); gif:Stop(); gif:Play()");
    EXPECT_EQ(Watch(3), "rgb");
}

// A file without any delay plays as viewers play it; one that rushes through some frames keeps its own timing, and an
// endless one still gives the frame back.
TEST_F(Sticker, AFileWithoutDelaysTakesATenthOfASecondAFrameAndTheOlderLoopMarkIsRead) {
    // At a tenth of a second a frame, a step of 0.26 still moves on by one frame, so a long step
    // skips none that has a delay. Frames without one, beside a frame that has one, pass within a
    // single step and leave blue in sight.
    const std::tuple<const char*, std::string, const char*> files[] = {
        {"undelayed.gif", Lights(0, 0), "0: rgbrg"},
        {"rushed.gif", Lights({0, 0, 25}, 0), "0: bbbbb"},
        {"older.gif", Lights({25, 25, 25}, 0, "ANIMEXTS1.0"), "0: rgbrg"},
        {"once.gif", Lights({25, 25, 25}, 0, "ANIMEXTS1.1"), "1: rgbbb"},
    };
    for (const auto& [name, file, seen] : files) {
        folder.Write(std::string("content/") + name, file);
        Load(name);
        EXPECT_EQ(Eval<std::string>("gif.loopCount .. ': '") + Watch(5), seen) << name;
    }
}

TEST_F(Sticker, TheLastLoadWinsAndTheOldAnimationEnds) {
    Load("endless.gif");
    servers.Web().Inject(StickerPath, Fault::Hang());
    // Started by hand to keep a handle on the slow load. Its end can then be awaited, and the
    // newer animation must still be the one on the screen.
    const RoutineHandle slow = gif.StartRoutine(gif.SetGifFromUrlCoroutine(WebOrigin + StickerPath, true));
    Load("twice.gif");
    servers.Web().ClearFaults();
    ASSERT_TRUE(StepUntil([&] { return slow.IsDone(); }));
    EXPECT_EQ(Watch(9), "rgbrgbbbb");
}

TEST_F(Sticker, AFailedLoadEndsTheTurningCachesNothingAndAGoodOneIsFetchedOnce) {
    gif.rotateOnLoading = gif.useCoroutineGetTexture = true;
    const std::string url = WebOrigin + "/lights.gif", file = Lights(25, 0);
    servers.Web().Route("GET", "/lights.gif", [file](const Request&) { return Response::Text(file); });
    // The header claims 8192 by 8192 pixels, 256 MiB a frame at four bytes each, while the frames
    // hold a single pixel. Such a file has to be refused like a broken one.
    const Bytes huge = Gif{8192, 8192, {{}, {}}, {{1, {0}}, {1, {0}}}}.Encode();
    for (const Fault& fault : {Fault::Status(404), Fault::Answer(Response::Text(file.substr(0, file.size() / 2))),
                               Fault::Answer(Response::Text(std::string(AsText(huge))))}) {
        servers.Web().Inject("/lights.gif", fault, 1);
        Load(url);
        EXPECT_EQ(log.TakeErrors("File load error.\n"), 1);
        EXPECT_EQ(gif.State(), STATE::NONE);
    }
    Step(3);
    EXPECT_EQ(gif.GetTransform().LocalEulerAngles().z, 0);

    servers.Web().ClearRequests();
    servers.Web().Inject("/lights.gif", Fault::Hang());
    gif.StartGif(url);
    Step(30);
    // Thirty frames turn the sticker by 30 degrees, one a frame, for as long as the answer hangs.
    EXPECT_NEAR(gif.GetTransform().LocalEulerAngles().z, 30, 0.1);
    servers.Web().ClearFaults();
    ASSERT_TRUE(StepUntil([&] { return !gif.IsLoading(); }));
    EXPECT_EQ(gif.GetTransform().LocalEulerAngles().z, 0);
    EXPECT_EQ(Watch(4), "rgbr");

    SetGlobal("other", &MakeSticker());
    Lua("other:StartRoutine(other:SetGifFromUrlCoroutine(url, false))");
    // No step lies between the start of the routine and this check, so the cached file is ready at
    // once. The false passed above keeps it from playing.
    EXPECT_TRUE(Eval<bool>("other.state == Host.AnimatedGifTexture.STATE.READY"));
    EXPECT_THAT(servers.Web().Requests(), SizeIs(1));
}

// A sticker of about `bytes`, most of them in comments, which a reader skips.
std::string Padded(size_t bytes) {
    std::string file = Lights(25, 0);
    std::string comments;
    // A comment block is two marker bytes, a length of 255, that many characters and a closing
    // zero, 259 bytes in all. The result therefore reaches the wanted size and exceeds it by at
    // most 258.
    while (comments.size() + file.size() < bytes)
        comments += "\x21\xFE" + std::string(1, '\xFF') + std::string(255, 'c') + '\0';
    // The last byte ends a GIF, so the comments have to go in before it.
    return file.insert(file.size() - 1, comments);
}

TEST_F(Sticker, TheFileCacheKeepsTheStickersUsedLastWithinItsBound) {
    // Three eighths of the bound: two such files take 6/8 and fit, a third makes 9/8 and pushes
    // one out.
    const size_t third = AnimatedGifTexture::MaxCachedFileBytes * 3 / 8;
    for (const char* name : {"/a.gif", "/b.gif", "/c.gif"}) {
        servers.Web().Route("GET", name, [file = Padded(third)](const Request&) { return Response::Text(file); });
    }
    const auto fetches = [&](const char* name) { return servers.Web().Requests(name).size(); };
    // Loading c lets a go, and the second use of b makes c the oldest. Fetching a again therefore
    // drops c and keeps b.
    for (const char* name : {"/a.gif", "/b.gif", "/c.gif", "/b.gif"}) Load(WebOrigin + name);
    EXPECT_EQ(Watch(2), "rg");
    EXPECT_EQ(fetches("/a.gif") + fetches("/b.gif") + fetches("/c.gif"), 3u);
    Load(WebOrigin + "/a.gif");
    EXPECT_EQ(fetches("/a.gif"), 2u) << "the one used least recently was let go";
    Load(WebOrigin + "/b.gif");
    EXPECT_EQ(fetches("/b.gif"), 1u);
    Load(WebOrigin + "/c.gif");
    EXPECT_EQ(fetches("/c.gif"), 2u);

    servers.Web().Route("GET", "/huge.gif", [](const Request&) {
        return Response::Text(Padded(AnimatedGifTexture::MaxCachedFileBytes + 1));
    });
    Load(WebOrigin + "/huge.gif");
    Load(WebOrigin + "/huge.gif");
    EXPECT_EQ(fetches("/huge.gif"), 2u);
    EXPECT_EQ(gif.State(), STATE::PLAYING);
}

TEST_F(Sticker, ANameCannotLeadOutOfTheContentAndAnEmptyOneIsLogged) {
    // A valid GIF, so that a failure to load it can come only from where it lies.
    const std::string outside = folder.Write("outside.gif", Lights(25, 0));
    for (const std::string& url : {std::string("../outside.gif"), outside, "file://" + outside}) Load(url);
    EXPECT_EQ(log.TakeErrors("File load error.\n"), 3);
    Load("");
    EXPECT_EQ(log.TakeErrors("URL is nothing."), 1);
}

TEST_F(Sticker, APackagedAssetComesBeforeTheUrlAndMayLoseItsComponentWhileItIsDecoded) {
    gif.gifTextAsset = std::make_shared<TextAsset>(ToBytes(Lights(25, 1)));
    auto& doomed = MakeSticker();
    doomed.gifTextAsset = gif.gifTextAsset;
    doomed.StartGif("");
    // The asset loops once and the named file without end, so staying on blue shows that the asset
    // was taken.
    gif.StartGif("endless.gif");
    Step(2, 0);
    Destroy(&doomed.GetSceneObject());
    ASSERT_TRUE(StepUntil([&] { return gif.State() == STATE::PLAYING; }));
    EXPECT_EQ(Watch(5), "rgbbb");
}

}  // namespace
}  // namespace torvane

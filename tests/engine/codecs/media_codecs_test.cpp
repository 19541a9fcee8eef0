/*
 * Checks the GIF and MP3 decoders and the QR reader against media that the tests build in memory.
 * GIF frames are turned into short strings of letters, so that a whole animation compares as a
 * list of words. The MP3 test encodes a sound, decodes it and measures the largest difference
 * between the two. Cut or damaged input must end in InvalidDataException and in nothing else,
 * while a picture without a code simply gives nullopt.
 */
#include <cmath>

#include "engine/codecs/gif.h"
#include "engine/codecs/mp3.h"
#include "engine/codecs/qr.h"
#include "sandbox/made_media.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using sandbox::Gif;
using ::testing::ElementsAre;

constexpr Color32 Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, White = Color32::White();

// Each frame as a letter a pixel, with "." for a transparent one and "/" between the rows, from the top.
std::vector<std::string> Frames(ByteView file) {
    std::vector<std::string> frames;
    GifReader reader(file);
    while (const auto frame = reader.Next()) {
        std::string& text = frames.emplace_back();
        // Rows of a picture count from the bottom, so the loop runs downwards to write the top row
        // first.
        for (int y = reader.Height() - 1; y >= 0; --y) {
            for (int x = 0; x < reader.Width(); ++x) {
                const Color32 c = frame->picture.At(x, y);
                text += c.a == 0 ? '.' : c == Red ? 'r' : c == Green ? 'g' : c == Blue ? 'b' : c == White ? 'w' : '?';
            }
            if (y > 0) text += '/';
        }
    }
    return frames;
}

// Frame by frame: the first fills the canvas, rrr/ggg. The second puts blue at x = 1, and its
// other pixel is transparent: rbr/ggg; Restore then takes the blue back. The third uses its own
// palette for white over blue in column 0, and Clear leaves that column empty: .rr/.gg. The fourth
// starts at the last column of the lower row, so just one of its four pixels lands: .rr/.gb, and
// Clear empties that pixel too. The fifth lies wholly outside and changes nothing.
Gif Composed() {
    using enum Gif::Disposal;
    return {3,
            2,
            {Red, Green, Blue, White},
            {{.width = 3, .pixels = {0, 0, 0, 1, 1, 1}, .delay = 25},
             {.width = 2, .pixels = {2, 3}, .left = 1, .disposal = Restore, .transparent = 3},
             {.width = 1, .pixels = {0, 1}, .disposal = Clear, .palette = {White, Blue}},
             {.width = 2, .pixels = {2, 3, 3, 3}, .left = 2, .top = 1, .disposal = Clear},
             {.width = 1, .pixels = {3}, .left = 9, .top = 9}},
            2};
}

TEST(GifReader, FramesAreComposedByDisposalTransparencyAndTheirOwnPalettes) {
    const Bytes file = Composed().Encode();
    EXPECT_THAT(Frames(file), ElementsAre("rrr/ggg", "rbr/ggg", "wrr/bgg", ".rr/.gb", ".rr/.g."));
    GifReader reader(file);
    EXPECT_EQ(reader.LoopCount(), 2);
    // Delays are in hundredths of a second in the file, so 25 becomes 0.25.
    EXPECT_FLOAT_EQ(reader.Next()->delay, 0.25f);
}

TEST(GifReader, InterlacedRowsFindTheirPlacesAndAFileWithoutALoopCountPlaysOnce) {
    // Ten rows reach all four passes of an interlaced GIF: rows 0 and 8, then 4, then 2 and 6,
    // then the odd ones. The pixels are listed in the order of the picture, so the expected
    // letters follow them one for one.
    const Bytes file = Gif{1,
                           10,
                           {Red, Green, Blue, White},
                           {{.width = 1, .pixels = {0, 1, 2, 3, 3, 2, 1, 0, 2, 3}, .interlaced = true}}}
                           .Encode();
    EXPECT_THAT(Frames(file), ElementsAre("r/g/b/w/w/b/g/r/b/w"));
    EXPECT_EQ(GifReader(file).LoopCount(), 1);
}

TEST(GifReader, ACutFileIsRefusedAndADamagedOneNeverCrashes) {
    const Bytes file = Composed().Encode();
    for (size_t at = 0; at < file.size(); ++at) {
        // The constructor itself must throw, before a single frame is asked for.
        EXPECT_THROW(GifReader(ByteView(file).first(at)), InvalidDataException) << at;
        for (const uint8_t flip : {0x01, 0x08, 0x80, 0xFF}) {
            Bytes damaged = file;
            damaged[at] ^= flip;
            // A flipped byte may still leave a readable file, so no exception is demanded; one of
            // another type would escape the catch and fail the test.
            try {
                for (GifReader reader(damaged); reader.Next();) continue;
            } catch (const InvalidDataException&) {
            }
        }
    }
}

TEST(GifReader, ASmallFileCannotAskForMoreThan256MiB) {
    // A canvas of 2048 by 2048 at four bytes a pixel takes 16 MiB, so 16 frames make exactly 256
    // MiB and the 17th goes over. What counts is the canvas, since each frame stores a single
    // pixel.
    Gif gif{2048, 2048, {Red, Green}, std::vector<Gif::Frame>(16, {.width = 1, .pixels = {0}})};
    const Bytes atTheLimit = gif.Encode();
    EXPECT_NO_THROW(GifReader{atTheLimit});
    gif.frames.push_back(gif.frames.back());
    EXPECT_RAISES(GifReader(gif.Encode()), InvalidDataException, "more than 256 MiB");
}

TEST(Mp3, TheSoundComesBackAndACutOrDamagedFileIsRefused) {
    const std::vector<int16_t> hum = sandbox::Hum("你好");
    const Bytes file = sandbox::EncodeMp3(hum);
    const DecodedSound sound = DecodeMp3(file);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.frequency, 16000);
    constexpr size_t CodecDelay = 1105;
    // The decoded sound starts 1105 samples late, so hum[0] is compared with samples[1105]. The
    // assertion keeps the loop below inside the vector.
    ASSERT_GE(sound.samples.size(), hum.size() + CodecDelay);
    float worst = 0;
    for (size_t i = 0; i < hum.size(); ++i) {
        worst = std::max(worst, std::abs(sound.samples[i + CodecDelay] - hum[i] / 32768.0f));
    }
    EXPECT_LT(worst, 0.05f);

    Bytes tagged = file;
    tagged.insert(tagged.end(), {'T', 'A', 'G'});
    // An old-style tag is 128 bytes long and starts with TAG; the resize fills the rest with
    // zeros. It must add no samples.
    tagged.resize(file.size() + 128);
    EXPECT_EQ(DecodeMp3(tagged).samples, sound.samples);

    Bytes holed = file;
    std::fill_n(holed.begin() + file.size() / 2, 300, 0);
    const ByteView whole = file;
    for (const ByteView bad : {whole.first(0), whole.first(3), whole.first(file.size() / 2 + 7),
                               whole.first(file.size() - 1), ByteView(holed), AsBytes("<html>no sound</html>")}) {
        EXPECT_THROW(DecodeMp3(bad), InvalidDataException) << bad.size();
    }
}

TEST(Qr, LightAndDarkModulesOnATransparentGroundAreBothRead) {
    for (const Color32 modules : {Color32{0, 0, 0, 255}, White}) {
        EXPECT_EQ(ReadQrCode(DrawQrCode("房间 7", 120, 120, {.background = {}, .modules = modules})), "房间 7");
    }
}

// The search halves the picture twice, and a side of one to three pixels halves to nothing.
TEST(Qr, PicturesOfAFewPixelsASideHoldNoCode) {
    for (const auto [width, height] : {std::pair{1, 1}, {1, 4}, {4, 1}, {3, 300}, {300, 2}}) {
        EXPECT_EQ(ReadQrCode(Picture(width, height, White)), std::nullopt) << width << " by " << height;
    }
}

}  // namespace
}  // namespace torvane

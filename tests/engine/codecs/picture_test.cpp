/*
 * Checks that pictures survive being written as PNG and JPEG, and that broken or oversized files
 * are refused. Most tests start from one small picture of two bands, whose colours tell top from
 * bottom and whose faint half shows what becomes of alpha. Some tests go below the codec: they
 * unpack the PNG data with zlib or overwrite header fields at their fixed offsets.
 */
#include "engine/codecs/picture.h"

#include <zlib.h>

#include <algorithm>

#include "support/engine_test.h"

namespace torvane {
namespace {

constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 FaintBlue{0, 0, 255, 100};

// Red below, blue above.
Picture TwoBands() {
    Picture picture(48, 32, Red);
    // Row 0 is the lowest, so pasting at y = 16 covers the upper half, rows 16 to 31.
    picture.Paste(Picture(48, 16, FaintBlue), 0, 16);
    return picture;
}

void PutBigEndian(Bytes& file, size_t at, uint32_t value, int bytes) {
    // The highest byte goes first: 16000 is 0x3E80, so four bytes become 00 00 3E 80. The caller
    // must see to it that they fit into the file.
    for (int i = 0; i < bytes; ++i) file[at + i] = value >> 8 * (bytes - 1 - i);
}

TEST(Picture, PngKeepsEveryPixelAndDropsAlphaOnlyWhenAsked) {
    const Picture picture = TwoBands();
    EXPECT_TRUE(std::ranges::equal(DecodePicture(EncodePng(picture)).Pixels(), picture.Pixels()));
    // The blue stays at 255 and is not blended by its alpha of 100.
    EXPECT_EQ(DecodePicture(EncodePng(picture, PngChannels::Rgb)).At(0, 31), (Color32{0, 0, 255, 255}));
}

TEST(Picture, FilesHoldTheTopRowFirst) {
    Picture column(1, 2, Red);
    column.At(0, 1) = FaintBlue;
    const Bytes file = EncodePng(column);
    const size_t data = AsText(file).find("IDAT") + 4;
    // Each row is one filter byte and one pixel of four bytes, and there are two rows. The check
    // below skips the filter byte; the first pixel has no neighbours, so no filter changes it.
    uint8_t rows[10];
    uLongf length = sizeof rows;
    ASSERT_EQ(uncompress(rows, &length, &file[data], file.size() - data), Z_OK);
    EXPECT_THAT(std::span(rows + 1, 4), testing::ElementsAre(0, 0, 255, 100));
}

TEST(Picture, JpegComesBackUprightAndOpaque) {
    const Picture picture = DecodePicture(EncodeJpeg(TwoBands(), 95));
    ASSERT_EQ(picture.Width(), 48);
    ASSERT_EQ(picture.Height(), 32);
    EXPECT_GT(picture.At(5, 2).r, 240);
    EXPECT_GT(picture.At(5, 29).b, 240);
    EXPECT_EQ(picture.At(5, 29).a, 255);
}

TEST(Picture, AFileCutAnywhereInItsPixelsIsRefused) {
    for (const Bytes& file : {EncodePng(TwoBands()), EncodeJpeg(TwoBands())}) {
        // The last bytes are only checksums and the end mark.
        for (size_t length = 0; length + 24 < file.size(); ++length) {
            EXPECT_THROW(DecodePicture(ByteView(file).first(length)), InvalidDataException) << length;
        }
    }
}

TEST(Picture, AnAbsurdSizeIsRefusedFromTheHeader) {
    Bytes png = EncodePng(TwoBands());
    PutBigEndian(png, 16, 16000, 4);
    PutBigEndian(png, 20, 16000, 4);
    // The checksum covers the chunk's type and its 13 bytes of data. Without a new one, the file
    // could be refused for the checksum instead of the size.
    PutBigEndian(png, 29, crc32(0, &png[12], 17), 4);
    EXPECT_RAISES(DecodePicture(png), InvalidDataException, "claims a size of 16000 by 16000");

    Bytes jpeg = EncodeJpeg(TwoBands());
    // After the two marker bytes come two of length, one of precision and two of height, so the
    // width is at offset 7.
    PutBigEndian(jpeg, AsText(jpeg).find("\xFF\xC0") + 7, 60000, 2);
    EXPECT_RAISES(DecodePicture(jpeg), InvalidDataException, "claims a size of 60000 by 32");
}

}  // namespace
}  // namespace torvane

#include "engine/codecs/gif.h"

#include <gif_lib.h>

#include <algorithm>

#include "base/errors.h"
#include "engine/codecs/picture_formats.h"

namespace torvane {
namespace {

// Even a frame of one pixel has a cost to whoever keeps it, and a file could hold millions of those.
constexpr int64_t MinFramePixels = 1024;
constexpr GraphicsControlBlock NoControl{.TransparentColor = NO_TRANSPARENT_COLOR};

[[noreturn]] void Refuse(const char* reason) {
    throw InvalidDataException(std::string("Bad GIF picture: ") + (reason ? reason : "it is damaged"));
}

// The rows of an image, counted from its top, in the order that the file holds them.
std::vector<int> RowOrder(const GifImageDesc& image) {
    std::vector<int> rows;
    const auto pass = [&](int first, int step) {
        for (int row = first; row < image.Height; row += step) rows.push_back(row);
    };
    if (image.Interlace) {
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) pass(first, step);
    } else {
        pass(0, 1);
    }
    return rows;
}

}  // namespace

// One walk through a file, from image to image.
class GifReader::Records {
public:
    explicit Records(ByteView file) : rest(file) {
        int error = 0;
        gif = DGifOpen(this, Read, &error);
        if (!gif) Refuse(GifErrorString(error));
    }
    ~Records() { DGifCloseFile(gif, nullptr); }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    // Goes on to the next image, whose pixels must then be skipped or drawn. False at the end of the file.
    bool NextImage() {
        control = NoControl;
        while (record != TERMINATE_RECORD_TYPE) {
            Check(DGifGetRecordType(gif, &record));
            if (record == EXTENSION_RECORD_TYPE) ReadExtension();
            if (record != IMAGE_DESC_RECORD_TYPE) continue;
            Check(DGifGetImageHeader(gif));
            if (gif->Image.Width < 1 || gif->Image.Height < 1) Refuse("a frame has no size");
            return true;
        }
        return false;
    }

    void SkipPixels() {
        int codeSize = 0;
        GifByteType* block = nullptr;
        Check(DGifGetCode(gif, &codeSize, &block));
        while (block) Check(DGifGetCodeNext(gif, &block));
    }

    // What lies outside the picture is left out, and so is a pixel whose colour the palette lacks.
    void DrawPixels(Picture& picture) {
        const GifImageDesc& image = gif->Image;
        const ColorMapObject* palette = image.ColorMap ? image.ColorMap : gif->SColorMap;
        if (!palette) Refuse("a frame has no palette");
        std::vector<GifPixelType> line(image.Width);
        const int columns = std::min(image.Width, picture.Width() - image.Left);
        for (const int row : RowOrder(image)) {
            Check(DGifGetLine(gif, line.data(), image.Width));
            const int y = picture.Height() - 1 - image.Top - row;
            for (int x = 0; y >= 0 && x < columns; ++x) {
                if (line[x] == control.TransparentColor || line[x] >= palette->ColorCount) continue;
                const GifColorType color = palette->Colors[line[x]];
                picture.At(image.Left + x, y) = {color.Red, color.Green, color.Blue, 255};
            }
        }
    }

    GifFileType* gif = nullptr;
    GraphicsControlBlock control = NoControl;  // of the present image
    std::optional<int> loopCount;

private:
    static int Read(GifFileType* gif, GifByteType* buffer, int length) {
        ByteView& rest = static_cast<Records*>(gif->UserData)->rest;
        const size_t count = std::min<size_t>(length, rest.size());
        std::copy_n(rest.begin(), count, buffer);
        rest = rest.subspan(count);
        return static_cast<int>(count);
    }

    void Check(int result) const {
        if (result != GIF_OK) Refuse(GifErrorString(gif->Error));
    }

    // A block is its length and then that many bytes.
    void ReadExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        Check(DGifGetExtension(gif, &code, &block));
        if (!block) return;
        if (code == GRAPHICS_EXT_FUNC_CODE) Check(DGifExtensionToGCB(block[0], block + 1, &control));
        // Two names for the same loop count, the second written by older programs.
        const std::string_view application = AsText({block + 1, block[0]});
        const bool loops =
            code == APPLICATION_EXT_FUNC_CODE && (application == "NETSCAPE2.0" || application == "ANIMEXTS1.0");
        while (block) {
            Check(DGifGetExtensionNext(gif, &block));
            if (loops && block && block[0] >= 3 && block[1] == 1) loopCount = block[2] | block[3] << 8;
        }
    }

    ByteView rest;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
};

GifReader::GifReader(ByteView file) {
    Records survey(file);
    const int64_t screenPixels = int64_t{survey.gif->SWidth} * survey.gif->SHeight;
    int64_t pixels = 0;
    bool anyDelay = false;
    while (survey.NextImage()) {
        anyDelay = anyDelay || survey.control.DelayTime > 0;
        const GifImageDesc& image = survey.gif->Image;
        pixels += std::max({screenPixels, int64_t{image.Width} * image.Height, MinFramePixels});
        if (pixels * int64_t{sizeof(Color32)} > MaxBytes) Refuse("its frames would take more than 256 MiB");
        survey.SkipPixels();
    }
    if (pixels == 0) Refuse("it has no frame");

    loopCount = survey.loopCount.value_or(1);
    // Viewers give a file that sets no delay at all a tenth of a second a frame, rather than show only its last.
    if (!anyDelay) delayOfEveryFrame = 0.1f;
    canvas = PictureOfClaimedSize(survey.gif->SWidth, survey.gif->SHeight);
    records = std::make_unique<Records>(file);
}

GifReader::~GifReader() = default;

std::optional<GifReader::Frame> GifReader::Next() {
    if (!records->NextImage()) return std::nullopt;
    Frame frame{canvas, delayOfEveryFrame.value_or(static_cast<float>(records->control.DelayTime) / 100)};
    records->DrawPixels(frame.picture);

    const int disposal = records->control.DisposalMode;
    if (disposal == DISPOSE_BACKGROUND) {
        // The background is whatever the picture is shown over.
        const GifImageDesc& image = records->gif->Image;
        const Picture hole(std::min(image.Width, Width()), std::min(image.Height, Height()));
        canvas.Paste(hole, image.Left, Height() - image.Top - hole.Height());
    } else if (disposal != DISPOSE_PREVIOUS) {
        canvas = frame.picture;
    }
    return frame;
}

}  // namespace torvane

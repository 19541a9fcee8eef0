#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "base/scope_exit.h"
#include "engine/codecs/picture_formats.h"

// clang-format off: each needs the one before it, and the first needs <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace torvane {
namespace {

// Each scan of a progressive file costs a pass over the picture, and takes only a few bytes to ask for.
constexpr int MaxScans = 100;

// The library allows its error handler to leave by unwinding, as long as the codec is destroyed afterwards.
[[noreturn]] void Fail(j_common_ptr codec) {
    char message[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, message);
    throw InvalidDataException(std::string("Bad JPEG picture: ") + message);
}

// The library only warns when data is missing, and paints the rest grey.
void FailOnLostData(j_common_ptr codec, int /*level*/) {
    const int code = codec->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE) Fail(codec);
}

void FailOnTooManyScans(j_common_ptr codec) {
    if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > MaxScans) {
        throw InvalidDataException("Bad JPEG picture: too many scans");
    }
}

jpeg_error_mgr RaisingErrors() {
    jpeg_error_mgr errors{};
    jpeg_std_error(&errors);
    errors.error_exit = Fail;
    errors.emit_message = FailOnLostData;
    return errors;
}

}  // namespace

Picture DecodeJpeg(ByteView file) {
    jpeg_error_mgr errors = RaisingErrors();
    jpeg_progress_mgr progress{.progress_monitor = FailOnTooManyScans};
    jpeg_decompress_struct codec{.err = &errors};
    const ScopeExit destroy([&] { jpeg_destroy_decompress(&codec); });
    jpeg_create_decompress(&codec);
    codec.progress = &progress;
    jpeg_mem_src(&codec, file.data(), file.size());
    jpeg_read_header(&codec, TRUE);

    Picture picture = PictureOfClaimedSize(codec.image_width, codec.image_height);
    codec.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&codec);
    for (int y = picture.Height() - 1; y >= 0; --y) {
        auto* row = reinterpret_cast<JSAMPLE*>(&picture.At(0, y));
        jpeg_read_scanlines(&codec, &row, 1);
    }
    return picture;
}

Bytes EncodeJpeg(const Picture& picture, int quality) {
    jpeg_error_mgr errors = RaisingErrors();
    jpeg_compress_struct codec{.err = &errors};
    unsigned char* file = nullptr;
    unsigned long length = 0;
    const ScopeExit destroy([&] {
        jpeg_destroy_compress(&codec);
        std::free(file);
    });
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &file, &length);
    codec.image_width = picture.Width();
    codec.image_height = picture.Height();
    codec.input_components = 4;
    codec.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, std::clamp(quality, 1, 100), TRUE);

    jpeg_start_compress(&codec, TRUE);
    for (int y = picture.Height() - 1; y >= 0; --y) {
        auto* row = reinterpret_cast<JSAMPLE*>(const_cast<Color32*>(&picture.At(0, y)));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    return {file, file + length};
}

}  // namespace torvane

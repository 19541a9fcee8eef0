#include "media/qr_code_manager.h"

#include <fmt/format.h>

#include "binding/marshal.h"
#include "engine/codecs/qr.h"

namespace torvane {
namespace {

Picture DrawExactly(std::string_view text, int width, int height) {
    Picture code = DrawQrCode(text, width, height);
    if (code.Width() != width || code.Height() != height) {
        throw ArgumentException(fmt::format("This QR code does not fit in {} by {} pixels", width, height));
    }
    return code;
}

std::string TextIn(const Texture2D& texture) { return ReadQrCode(texture.GetPicture()).value_or(""); }

}  // namespace

std::vector<Color> QRCodeManager::Encode(std::string_view text, int width, int height) {
    const Picture code = DrawExactly(text, width, height);
    std::vector<Color> colors;
    colors.reserve(code.Pixels().size());
    for (const Color32 pixel : code.Pixels()) colors.push_back(ToColor(pixel));
    return colors;
}

std::shared_ptr<Texture2D> QRCodeManager::GetTexture2D(std::string_view text, int width, int height) {
    return std::make_shared<Texture2D>(DrawExactly(text, width, height));
}

std::shared_ptr<Texture2D> QRCodeManager::GenerateQRImage3(std::string_view content, int width, int height,
                                                           Color background, Color modules) {
    const QrStyle style{ToColor32(background), ToColor32(modules), 1, true};
    // The turn swaps the sides back.
    return std::make_shared<Texture2D>(DrawQrCode(content, height, width, style).TurnedLeft());
}

void QRCodeManager::DecodeQR(const Texture2D& texture, const std::function<void(std::string)>& onComplete) {
    if (onComplete) onComplete(TextIn(texture));
}

void QRCodeManager::DecodeQRByLua(Texture2D& texture, const LuaFunctionHandle& luaHandler) {
    DeCodeImage::Decodeing(texture, luaHandler);
}

void DeCodeImage::Decodeing(Texture2D& texture, const LuaFunctionHandle& luaHandler) {
    luaHandler(&texture, TextIn(texture));
}

}  // namespace torvane

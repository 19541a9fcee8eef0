// QR codes as textures. A text that is empty or too long, or a size that is not sound, raises ArgumentException. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binding/lua_value.h"
#include "engine/render/texture.h"

namespace torvane {

namespace QRCodeManager {

// Black on white, of exactly that size, the pixels row by row from the bottom. ArgumentException when the code does not
// fit.
std::vector<Color> Encode(std::string_view text, int width, int height);
std::shared_ptr<Texture2D> GetTexture2D(std::string_view text, int width, int height);

// With the strongest error correction and a quiet zone of one module, turned a quarter. It is larger than asked for
// where the code needs that.
std::shared_ptr<Texture2D> GenerateQRImage3(std::string_view content, int width, int height, Color background,
                                            Color modules);

// Both call back at once, with "" when the texture shows no code.
void DecodeQR(const Texture2D& texture, const std::function<void(std::string)>& onComplete);
void DecodeQRByLua(Texture2D& texture, const LuaFunctionHandle& luaHandler);

}  // namespace QRCodeManager

namespace DeCodeImage {

// Calls `luaHandler(texture, text)`.
void Decodeing(Texture2D& texture, const LuaFunctionHandle& luaHandler);

}  // namespace DeCodeImage
}  // namespace torvane

// usage: torvane-sample-painter FOLDER
//
// Draws the sample's pictures into the bundle sources in FOLDER. The sprite sheets beside them name their cells.
#include <fmt/format.h>

#include <cstdio>

#include "base/files.h"
#include "sample_pictures.h"

namespace torvane {
namespace {

void PaintSample(const std::string& folder) {
    Gallery gallery;
    PaintStickers(gallery);
    PaintTable(gallery);
    for (const auto& [name, picture] : gallery) {
        Files::Replace(fmt::format("{}/{}.png", folder, name), EncodePng(picture), Files::Durability::Cached);
    }
}

}  // namespace
}  // namespace torvane

int main(int count, char** arguments) try {
    if (count != 2) throw std::invalid_argument("usage: torvane-sample-painter FOLDER");
    torvane::PaintSample(arguments[1]);
} catch (const std::exception& error) {
    fmt::print(stderr, "torvane-sample-painter: {}\n", error.what());
    return 1;
}

// usage: torvane-pack OUTPUT FOLDER [FILE]...
//
// Writes the source file that defines `Packaged::Files`: the given files of FOLDER, and the pictures drawn here. The
// pictures are also saved in the folder "pictures" beside OUTPUT, to be looked at.
#include <fmt/format.h>

#include <cstdio>

#include "base/files.h"
#include "pictures.h"

namespace torvane {
namespace {

constexpr void (*Painters[])(Gallery&) = {
    PaintCards,
    PaintEffects,
    PaintStart,
    PaintEmoji,
};

std::string Literal(ByteView bytes) {
    constexpr size_t LineLength = 4096;
    std::string text = "{\"";
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = bytes[i];
        if (i % LineLength == LineLength - 1) text += "\"\n\"";
        text += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + (byte >> 3 & 7)),
                 static_cast<char>('0' + (byte & 7))};
    }
    return text + fmt::format("\", {}}}", bytes.size());
}

void Pack(const std::string& output, const std::string& folder, std::span<char*> names) {
    std::map<std::string, Bytes> files;
    for (const char* name : names) files[name] = Files::Read(Files::Combine(folder, name));

    Gallery gallery;
    for (const auto paint : Painters) paint(gallery);
    for (const auto& [name, picture] : gallery) {
        const std::string copy = fmt::format("{}/pictures/{}.png", Files::FolderOf(output), name);
        Files::CreateFolder(Files::FolderOf(copy));
        Files::Replace(copy, files[name + ".png"] = EncodePng(picture), Files::Durability::Cached);
    }

    std::string source =
        "#include \"engine/packaged/packaged.h\"\n"
        "std::span<const torvane::Packaged::File> torvane::Packaged::Files() {\n"
        "static constexpr File files[] = {\n";
    for (const auto& [path, content] : files)
        source += fmt::format("{{{}, {}}},\n", Literal(AsBytes(path)), Literal(content));
    source += "};\nreturn files;\n}\n";
    // An unchanged file keeps its time, and nothing is compiled or linked again.
    if (!Files::Exists(output) || AsText(Files::Read(output)) != source)
        Files::Replace(output, source, Files::Durability::Cached);
}

}  // namespace
}  // namespace torvane

int main(int count, char** arguments) try {
    if (count < 3) throw std::invalid_argument("usage: torvane-pack OUTPUT FOLDER [FILE]...");
    torvane::Pack(arguments[1], arguments[2], {arguments + 3, arguments + count});
} catch (const std::exception& error) {
    fmt::print(stderr, "torvane-pack: {}\n", error.what());
    return 1;
}

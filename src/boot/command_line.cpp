#include "boot/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"

namespace torvane {
namespace {

constexpr int MaxScreenSide = 8192;

const std::map<std::string, RuntimePlatform> Platforms = {
    {"desktop", RuntimePlatform::Desktop}, {"android", RuntimePlatform::Android}, {"ios", RuntimePlatform::IPhone}};

std::string DefaultDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return Files::Combine(data, "torvane");
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return Files::Combine(home, ".local/share/torvane");
    throw ArgumentException("--data is needed, as neither XDG_DATA_HOME nor HOME names a folder");
}

std::string DefaultContentFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "content"; }

void ReadScreenSize(std::string_view text, ApplicationSettings& settings) {
    const auto sides = Split(text, "x");
    const auto side = [&](size_t index) {
        const int pixels = sides.size() == 2 ? ParseInteger<int>(sides[index]).value_or(0) : 0;
        if (pixels < 1 || pixels > MaxScreenSide) {
            throw ArgumentException("--screen takes WxH, each from 1 to " + std::to_string(MaxScreenSide));
        }
        return pixels;
    };
    settings.screenWidth = side(0);
    settings.screenHeight = side(1);
}

ConnectMapping ReadMapping(const std::string& text) {
    try {
        return ConnectMapping::Parse(text);
    } catch (const ArgumentException& error) {
        throw ArgumentException(std::string("--connect-to: ") + error.what());
    }
}

}  // namespace

std::variant<CommandLine, CommandLine::Exit> CommandLine::Parse(std::span<const char* const> arguments) {
    CommandLine line;
    std::string platform = "desktop", screen = "1280x720", data, content;
    std::vector<std::string> mappings;
    bool unthrottled = false;

    CLI::App app("Runs a game's Lua scripts, as a desktop program or as a simulated phone.", "torvane");
    app.set_version_flag("--version", line.application.version);
    app.add_option("--platform", platform, "Run as a desktop program (the default), or simulate a phone")
        ->check(CLI::IsMember(Platforms));
    app.add_option("--data", data, "The persistent data folder; by default torvane under XDG_DATA_HOME")
        ->type_name("DIR");
    app.add_option("--content", content, "The packaged content; by default the folder content beside the program")
        ->check(CLI::ExistingDirectory);
    app.add_option("--bootstrap", line.bootstrapFile, "The bootstrap record, in place of the packaged one")
        ->check(CLI::ExistingFile);
    app.add_flag("--headless", line.headless, "Draw off-screen");
    app.add_option("--screen", screen, "The screen's size in pixels")->type_name("WxH")->capture_default_str();
    app.add_flag("--unthrottled", unthrottled, "Do not wait between frames");
    app.add_option("--ca-file", line.network.caFile, "The roots for ordinary certificate validation")
        ->check(CLI::ExistingFile);
    app.add_option("--connect-to", mappings,
                   "Send a destination's sockets to a local port, and refuse all unmapped ones")
        ->type_name("HOST:PORT:127.0.0.1:PORT");

    try {
        app.parse(static_cast<int>(arguments.size()), arguments.data());
        ReadScreenSize(screen, line.application);
        for (const std::string& mapping : mappings) line.network.connectTo.push_back(ReadMapping(mapping));
        line.application.persistentDataPath = Files::FullPath(app.count("--data") ? data : DefaultDataFolder());
    } catch (const CLI::ParseError& error) {
        return Exit{app.exit(error) == 0 ? 0 : 2};
    } catch (const Exception& error) {
        app.exit(CLI::ValidationError(error.what()));
        return Exit{2};
    }

    line.application.platform = Platforms.at(platform);
    line.application.streamingAssetsPath = Files::FullPath(content.empty() ? DefaultContentFolder() : content);
    line.application.throttled = !unthrottled;
    for (std::string* file : {&line.bootstrapFile, &line.network.caFile}) {
        if (!file->empty()) *file = Files::FullPath(*file);
    }
    return line;
}

}  // namespace torvane

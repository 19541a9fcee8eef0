#pragma once

#include <span>
#include <string>
#include <variant>

#include "engine/scene/application.h"
#include "engine/web/network_settings.h"

namespace torvane {

// How the program was asked to run. Every path is absolute.
struct CommandLine {
    // There is nothing to run: help or the version was printed (0), or what is wrong with the command line (2).
    struct Exit {
        int code;
    };
    // `arguments` begins with the program's name.
    static std::variant<CommandLine, Exit> Parse(std::span<const char* const> arguments);

    ApplicationSettings application;
    NetworkSettings network;
    std::string bootstrapFile;  // "" for the packaged record
    bool headless = false;
};

}  // namespace torvane

#include "base/log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "base/errors.h"

namespace torvane::Log {
namespace {

// Standard output belongs to the process, so its lock and its stand-in do too.
std::mutex mutex;
Redirect::Sink redirected;

std::string_view Prefix(Level level) {
    switch (level) {
        case Level::Info:
            return "[info] ";
        case Level::Warning:
            return "[warning] ";
        case Level::Error:
            break;
    }
    return "[error] ";
}

}  // namespace

void Write(Level level, std::string_view text) {
    const std::lock_guard lock(mutex);
    if (redirected) return redirected(level, text);

    // Further lines are indented, so that no logged text can pass for an entry of its own.
    std::string entry(Prefix(level));
    for (const char c : text) {
        entry += c;
        if (c == '\n') entry += "    ";
    }
    entry += '\n';
    std::fwrite(entry.data(), 1, entry.size(), stdout);
    std::fflush(stdout);
}

void Exception(const std::exception& error) { Error(Describe(error)); }

Redirect::Redirect(Sink sink) {
    const std::lock_guard lock(mutex);
    previous = std::exchange(redirected, std::move(sink));
}

Redirect::~Redirect() {
    const std::lock_guard lock(mutex);
    redirected = std::move(previous);
}

}  // namespace torvane::Log

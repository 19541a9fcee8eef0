// The process's log. Any thread may write; entries go to standard output, whole and with their level.
#pragma once

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace torvane::Log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view text);
inline void Info(std::string_view text) { Write(Level::Info, text); }
inline void Warning(std::string_view text) { Write(Level::Warning, text); }
inline void Error(std::string_view text) { Write(Level::Error, text); }

// Writes the full text of `error` at the error level.
void Exception(const std::exception& error);

// Runs `action` and logs what it raises, for work that must not break its caller. False when it raised.
template <class F>
bool Guard(F&& action) {
    try {
        std::forward<F>(action)();
        return true;
    } catch (const std::exception& error) {
        Exception(error);
        return false;
    }
}

// While it lives, entries go to `sink` instead of standard output. The sink is called by one thread at a time.
class Redirect {
public:
    using Sink = std::function<void(Level, std::string_view)>;

    explicit Redirect(Sink sink);
    ~Redirect();
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

private:
    Sink previous;
};

}  // namespace torvane::Log

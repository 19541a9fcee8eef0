#include "transcript.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/text.h"

namespace torvane::tour {

Transcript::Transcript()
    : redirect([this](Log::Level level, std::string_view text) {
          const std::lock_guard lock(mutex);
          entries.push_back({level, std::string(text)});
      }) {}

bool Transcript::Has(std::string_view text) const {
    const std::lock_guard lock(mutex);
    return std::ranges::any_of(entries, [&](const Entry& entry) { return Contains(entry.text, text); });
}

std::string Transcript::FirstError() const {
    const std::lock_guard lock(mutex);
    const auto found = std::ranges::find(entries, Log::Level::Error, &Entry::level);
    return found == entries.end() ? "" : "[error] " + found->text;
}

std::string Transcript::Text() const {
    constexpr const char* Levels[] = {"info", "warning", "error"};
    const std::lock_guard lock(mutex);
    std::string text;
    for (const Entry& entry : entries)
        text += fmt::format("[{}] {}\n", Levels[static_cast<int>(entry.level)], entry.text);
    return text;
}

}  // namespace torvane::tour

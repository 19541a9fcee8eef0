// Small values that last from run to run, in one file of the persistent data folder. Main thread only.
//
// Changes are written by `Save`, when the application pauses and when it stops: atomically, and synced. A key holds
// one kind of value; reading it as another kind gives the fallback.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torvane::Preferences {

inline constexpr std::string_view FileName = "preferences.json";

bool HasKey(std::string_view key);
int GetInt(std::string_view key, int fallback = 0);
float GetFloat(std::string_view key, float fallback = 0);
std::string GetString(std::string_view key, std::string_view fallback = "");

void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
void DeleteKey(std::string_view key);

// IOException when the file cannot be written; the changes then stay pending.
void Save();

}  // namespace torvane::Preferences

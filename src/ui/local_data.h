// What scripts keep in the preferences, under keys that start with `GameConst::AppPrefix`.
#pragma once

#include <string>
#include <string_view>

namespace torvane {

namespace Util {

// The key "passwd" is refused: nothing is stored under it and it always reads as "". So does a key that is not set.
void SetSaveLocalData(std::string_view key, std::string_view saveStr);
std::string GetSaveLocalData(std::string_view key);

}  // namespace Util

namespace LocalDataManager {

void SaveLastLoginAccount(std::string_view account);
std::string GetLastAccount();

}  // namespace LocalDataManager
}  // namespace torvane

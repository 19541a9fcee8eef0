#include "ui/local_data.h"

#include "core/game_const.h"
#include "engine/scene/preferences.h"

namespace torvane {
namespace {

// Older scripts kept the password here, in the clear. It belongs in the secure login store.
constexpr std::string_view PasswordKey = "passwd";
constexpr std::string_view LastAccountKey = "lastAccount";

std::string Prefixed(std::string_view key) { return std::string(GameConst::AppPrefix).append(key); }

}  // namespace

void Util::SetSaveLocalData(std::string_view key, std::string_view saveStr) {
    if (key != PasswordKey) Preferences::SetString(Prefixed(key), saveStr);
}

std::string Util::GetSaveLocalData(std::string_view key) {
    return key == PasswordKey ? "" : Preferences::GetString(Prefixed(key));
}

void LocalDataManager::SaveLastLoginAccount(std::string_view account) {
    Util::SetSaveLocalData(LastAccountKey, account);
}

std::string LocalDataManager::GetLastAccount() { return Util::GetSaveLocalData(LastAccountKey); }

}  // namespace torvane

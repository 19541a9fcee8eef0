/*
 * Keeps two login records in a Java store that is reached through the current activity, and moves
 * them there from preferences or a plain file. Read asks the store first and the older place
 * second. Read and Write delete the older copies only after the store has answered without a
 * failure. Exceptions from the helpers end in those two methods, as a logged kind and a failure
 * result.
 */
#include "config/secure_login_store.h"

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/native/java.h"
#include "engine/scene/application.h"
#include "engine/scene/preferences.h"

namespace torvane::SecureLoginStore {
namespace {

constexpr std::string_view NativeStore = "com.quorpadle.velmorastix.compat.TorvaneSecureLoginStore";
constexpr std::string_view LegacyGuestKey = "torvane_production_guest_credential_v1";
constexpr std::string_view LegacyHistoryName = "torvane_production_login_data_cache.txt";

std::string ReadNative(std::string_view slot) {
    return Java::Class(NativeStore).Call<std::string>("read", Java::CurrentActivity(), slot);
}

bool WriteVerified(std::string_view slot, std::string_view value) {
    // Java would be given U+FFFD in place of what is not UTF-8, and a changed credential is a lost one.
    if (!IsValidUtf8(value)) throw FormatException("A login record is not UTF-8.");
    // An oversized value gives false without a call to Java: 262144 bytes still go through, 262145
    // do not.
    return value.size() <= MaxBytes &&
           Java::Class(NativeStore).Call<bool>("write", Java::CurrentActivity(), slot, value);
}

std::string LegacyHistoryPath() {
    std::string folder = Application::PersistentDataPath();
    if (Application::Platform() == RuntimePlatform::IPhone) folder = Files::Combine(folder, "ploxa6/ios");
    // Replaces the folder altogether, where the iPhone case adds to it.
    if (Application::Platform() == RuntimePlatform::Desktop) folder = Util::DataPath();
    return Files::Combine(folder, LegacyHistoryName);
}

std::string ReadLegacy(std::string_view slot) {
    if (slot == "guest") return Preferences::GetString(LegacyGuestKey);
    const std::string path = LegacyHistoryPath();
    if (!Files::Exists(path)) return "";
    // Raising, instead of cutting the record short, leaves the file in place, since Read then does
    // not reach RemoveLegacy.
    if (Files::Length(path) > MaxBytes) throw IOException("Login migration record is too large");
    return std::string(WithoutByteOrderMark(DecodeUtf8Strict(Files::Read(path, MaxBytes))));
}

void RemovePreference(std::string_view key) {
    if (!Preferences::HasKey(key)) return;
    Preferences::DeleteKey(key);
    Preferences::Save();
}

// Whatever is not the guest slot is taken for the history, so callers check IsSlot first.
void RemoveLegacy(std::string_view slot) {
    if (slot == "guest") return RemovePreference(LegacyGuestKey);
    Files::Delete(LegacyHistoryPath());
    Files::Delete(Files::Combine(Application::PersistentDataPath(), "HistoryLoginData.xml"));
    RemovePreference("qomu_passwd");
}

}  // namespace

bool IsSlot(std::string_view slot) { return slot == "history" || slot == "guest"; }

std::optional<std::string> Read(std::string_view slot) {
    if (!IsSlot(slot)) return std::nullopt;
    try {
        std::string value = ReadNative(slot);
        if (value.empty()) {
            value = ReadLegacy(slot);
            // When the move fails, the old copy stays for the next Read to try again, and the
            // caller gets nothing although the value was found.
            if (!value.empty() && !WriteVerified(slot, value)) return std::nullopt;
        }
        // Also reached when the store already had the value, so copies left behind by an
        // interrupted move go too.
        RemoveLegacy(slot);
        return value;
    } catch (const std::exception& error) {
        Log::Warning("Secure login storage read failed: " + KindOf(error));
        return std::nullopt;
    }
}

bool Write(std::string_view slot, std::string_view value) {
    try {
        if (!IsSlot(slot) || !WriteVerified(slot, value)) return false;
        RemoveLegacy(slot);
        return true;
    } catch (const std::exception& error) {
        Log::Warning("Secure login storage write failed: " + KindOf(error));
        return false;
    }
}

}  // namespace torvane::SecureLoginStore

/*
 * Keeps preferences as one JSON object in memory, read from its file at first use. The getters and
 * setters go through a single PreferenceStore, which loads on demand, notes whether anything
 * changed and writes the file only in Save. The getters check the stored type before converting,
 * and otherwise return the fallback.
 */
#include "engine/scene/preferences.h"

#include <cmath>
#include <utility>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "engine/scene/engine_state.h"

namespace torvane {
namespace {

class PreferenceStore {
public:
    // A file that cannot be read raises, at every use until it can: saving without its contents would lose them.
    const Json& Values() {
        // Anything but an object means not loaded yet. When Load throws, `values` stays that way
        // and the next use tries again.
        if (!values.is_object()) Load();
        return values;
    }

    const Json* Find(std::string_view key) {
        const auto found = Values().find(key);
        return found == values.end() ? nullptr : &*found;
    }

    void Set(std::string_view key, Json value) {
        // Find also loads the file, which has to happen before the assignment below.
        const Json* old = Find(key);
        // A number read back from the file may have another integer type than the one it was set with.
        if (old && old->is_number_float() == value.is_number_float() && *old == value) return;
        values[key] = std::move(value);
        changed = true;
    }

    void Delete(std::string_view key) {
        // Without the check, deleting a missing key would reset `changed` and drop earlier changes
        // from the next Save.
        if (Find(key)) changed = values.erase(key) > 0;
    }

    void Save() {
        if (!changed) return;
        Files::Replace(path, ToJsonText(values));
        // Reached only if Replace did not throw.
        changed = false;
    }

private:
    void Load() {
        if (!Files::Exists(path)) {
            values = Json::object();
            return;
        }
        try {
            values = ParseJson(Files::ReadText(path));
        } catch (const FormatException&) {
            values = nullptr;
        }
        // Text that does not parse and valid JSON of another kind, such as [1], both go on to be
        // set aside.
        if (values.is_object()) return;
        // Moved before `values` becomes an empty object: if the move fails, the store still counts
        // as not loaded, and no later Save can overwrite the damaged file.
        Files::Move(path, path + ".damaged");
        Log::Error("The preferences were damaged and have been set aside as " + path + ".damaged");
        values = Json::object();
    }

    const std::string path = Files::Combine(Application::PersistentDataPath(), Preferences::FileName);
    Json values;
    bool changed = false;
};

PreferenceStore& Store() { return Slot<PreferenceStore>(); }

}  // namespace

void SavePendingPreferences() { Log::Guard(Preferences::Save); }

namespace Preferences {

bool HasKey(std::string_view key) { return Store().Find(key) != nullptr; }

int GetInt(std::string_view key, int fallback) {
    const Json* value = Store().Find(key);
    return value && value->is_number_integer() ? value->get<int>() : fallback;
}

float GetFloat(std::string_view key, float fallback) {
    const Json* value = Store().Find(key);
    return value && value->is_number_float() ? value->get<float>() : fallback;
}

std::string GetString(std::string_view key, std::string_view fallback) {
    const Json* value = Store().Find(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

void SetInt(std::string_view key, int value) { Store().Set(key, value); }

void SetFloat(std::string_view key, float value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) throw ArgumentException("A preference must be a finite number");
    Store().Set(key, value);
}

void SetString(std::string_view key, std::string_view value) { Store().Set(key, value); }
void DeleteKey(std::string_view key) { Store().Delete(key); }
void Save() { Store().Save(); }

}  // namespace Preferences
}  // namespace torvane

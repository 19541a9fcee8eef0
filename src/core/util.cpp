/*
 * Forwards calls to the log, the file helpers and the functions held in CoreHooks, and keeps the
 * shared variables and the upload token in slots. The one real decision is in SaveLoginData, which
 * chooses by file name between the secure store and a plain file.
 */
#include "core/util.h"

#include <fmt/core.h>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "core/core_hooks.h"
#include "core/util_files.h"
#include "engine/scene/engine.h"

namespace torvane::Util {
namespace {

constexpr std::string_view ProductionLoginCache = "torvane_production_login_data_cache.txt";

struct UploadToken {
    std::string text;
    float receivedAt = 0;
};

}  // namespace

Variables& Values() { return Slot<Variables>(); }

const std::string& MediaUploadToken() { return Slot<UploadToken>().text; }
float MediaUploadTokenReceivedAt() { return Slot<UploadToken>().receivedAt; }

void SetMediaUploadToken(std::optional<std::string> token) {
    // No token is stored as "", and the time is renewed in that case too.
    Slot<UploadToken>() = {std::move(token).value_or(""), static_cast<float>(Time::RealtimeSinceStartup())};
}

std::string ProductionNetworkJson() { return Slot<CoreHooks>().productionNetworkJson(); }

// Three digits are a minimum width: 2 and 15 give "V 2.015", 2 and 1234 give "V 2.1234".
std::string GetNowVersion() { return fmt::format("V {}.{:0>3}", Values().bigVer, Values().smallVer); }

std::string GetJpubshMessage() { return Values().JpubshOpen; }
void SetJpubshMessage(std::string mess) { Values().JpubshOpen = std::move(mess); }

std::optional<std::string> ReadSecureLoginData(const std::string& slot) {
    return Slot<CoreHooks>().readSecureLogin(slot);
}

bool WriteSecureLoginData(const std::string& slot, const std::string& value) {
    return Slot<CoreHooks>().writeSecureLogin(slot, value);
}

void SaveLoginData(std::string_view path, const std::string& data) {
    // The last part of the path decides, in any letter case, so the folder in front of it makes no
    // difference.
    if (EqualsIgnoreCase(Files::NameOf(path), ProductionLoginCache)) {
        // Nothing else keeps it, so a player whose history was dropped must not be told it was saved.
        if (!WriteSecureLoginData("history", data)) {
            throw IOException("The login history was not kept: the secure store did not take it");
        }
    } else {
        SaveFile(path, data);
    }
}

void Log(std::string_view str) { Log::Info(str); }
void LogWarning(std::string_view str) { Log::Warning(str); }
void LogError(std::string_view str) { Log::Error(str); }

}  // namespace torvane::Util

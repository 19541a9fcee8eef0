// The ways in which a run of the hot update fails. They are raised where they are found and unwind the run, so every
// request is aborted and every file is closed before the player hears of it. `what()` is the text for the log.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"

namespace torvane::DirectHotUpdateManager {

// What the player reads.
namespace Messages {
inline constexpr std::string_view UnsupportedPlatform = "当前平台不支持资源热更新。";
inline constexpr std::string_view NothingToStartFrom = "无法下载游戏资源，请检查网络后重试。";
inline constexpr std::string_view CannotCheckForNewer = "无法检查最新资源，请联网后重试。";
inline constexpr std::string_view LocalCatalogRefused = "电子资源目录校验失败，请联网重试。";
inline constexpr std::string_view CatalogUnavailable = "电子资源目录不可用，请重试。";
inline constexpr std::string_view ReleaseWithdrawn = "资源暂时不可用，请稍后重试。";
inline constexpr std::string_view CannotPrepare = "无法准备正式服资源，请重试。";
inline constexpr std::string_view FileUnavailable = "资源更新失败，请检查网络后重试。";
inline constexpr std::string_view Incomplete = "正式服资源不完整，请点击重试下载。";
inline constexpr std::string_view WrongTargetAtCommit = "资源平台校验失败，已停止应用本次更新。";
inline constexpr std::string_view CannotCommit = "正式服资源验证或保存失败，请点击重试。";
inline constexpr std::string_view WrongTargetAtFinish = "资源平台校验失败，已停止启动游戏。";
inline constexpr std::string_view CannotSave = "资源下载或保存失败，请检查网络和可用空间后重试。";
// In the place of another when the storage is the cause, as the configuration's prompt says it.
inline constexpr std::string_view StorageFull = "手机存储空间不足，无法更新正式服资源。请清理空间后点击重试。";
inline constexpr std::string_view StorageUnwritable =
    "手机存储无法写入，无法更新正式服资源。请检查应用的存储权限后点击重试。";

// `message`, or the storage's own where `error` is a full or unwritable disk.
std::string_view NamingTheStorage(std::string_view message, const std::exception& error);
}  // namespace Messages

class UpdateFailure : public Exception {
public:
    // `message` is one of `Messages`.
    UpdateFailure(std::string_view message, const std::string& error) : Exception(error), message(message) {}
    std::string_view Message() const { return message; }

private:
    std::string_view message;
};

// The server no longer has a file of the release that it named: there may be a newer one.
class MissingRelease final : public UpdateFailure {
public:
    explicit MissingRelease(int status)
        : UpdateFailure(Messages::ReleaseWithdrawn, "Signed resource missing, HTTP " + std::to_string(status)) {}

    static bool IsMeantBy(int status) { return status == 404 || status == 410; }
};

// The server has no release that can be accepted. The committed one may still serve.
class ManifestFailure final : public Exception {
public:
    using Exception::Exception;
};

}  // namespace torvane::DirectHotUpdateManager

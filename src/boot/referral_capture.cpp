#include "boot/referral_capture.h"

#include <initializer_list>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/pattern.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/scene/application.h"
#include "engine/scene/preferences.h"
#include "platform/device.h"

namespace torvane {
namespace {

constexpr size_t MaxLength = 4096;
constexpr std::string_view LastRecorded = "LastReferralClipboard";

// The first of these members that is a whole number, or a text that spells one.
std::optional<int64_t> Member(const Json& object, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const auto number = ParseInteger<int64_t>(MemberText(object, name).value_or(""))) return number;
    }
    return std::nullopt;
}

Referral ReadJsonForm(std::string_view content) {
    try {
        const Json object = ParseJson(content);
        return {Member(object, {"uid", "topUid", "inviterUid", "referrerUid"}).value_or(0),
                Member(object, {"gid", "topGid"}).value_or(-1),
                static_cast<int32_t>(Member(object, {"targetType", "topTargetType"}).value_or(0))};
    } catch (const FormatException&) {
        return {};
    }
}

std::optional<int64_t> Number(const Pattern& pattern, std::string_view content, size_t group = 1) {
    const auto match = pattern.Find(content);
    return match ? ParseInteger<int64_t>((*match)[group]) : std::nullopt;
}

Pattern Query(std::string_view names) { return Pattern("(?i)(?:^|[?&,])(?:" + std::string(names) + R"()=(-?\d+))"); }
Pattern InPath(std::string_view names) { return Pattern("(?i)/(?:" + std::string(names) + R"()/(-?\d+))"); }

void ReadLinkForms(std::string_view content, Referral& found) {
    static const Pattern uidQuery = Query("uid|topUid"), uidPath = InPath("uid|topUid"), gidQuery = Query("gid|topGid"),
                         gidPath = InPath("gid|topGid"), typeQuery = Query("targetType|topTargetType");
    if (found.uid <= 0) found.uid = Number(uidQuery, content).value_or(0);
    if (found.uid <= 0) found.uid = Number(uidPath, content).value_or(0);
    if (found.gid == -1) found.gid = Number(gidQuery, content).value_or(-1);
    if (found.gid == -1) found.gid = Number(gidPath, content).value_or(-1);
    if (found.targetType == 0) found.targetType = static_cast<int32_t>(Number(typeQuery, content).value_or(0));
}

// Chat apps pad what is copied with all kinds of space.
Pattern Spaced(std::string_view expression) { return Pattern(ReplaceAll(expression, " ", R"([\s\v\x85\p{Z}]*)")); }

void ReadPlainForms(std::string_view content, Referral& found) {
    static const Pattern pair = Spaced(R"(^ (\d+) \| (-?\d+) $)"), single = Spaced(R"(^ (\d+) ===== 1 $)");
    if (const auto uid = Number(pair, content), gid = Number(pair, content, 2); uid && gid) {
        found = {*uid, *gid, *gid > 0 ? 1 : 0};
    } else if (const auto alone = Number(single, content)) {
        found = {*alone};
    }
}

void CacheReferralFromClipboard(const std::string& content) {
    if (content.empty() || content == Preferences::GetString(LastRecorded)) return;
    const std::string path = Util::DataPath().append(ReferralFileName);
    if (Files::Exists(path)) return;
    const auto referral = TryParseReferral(content);
    if (!referral) return;
    Files::Replace(path,
                   ToJsonText({{"uid", referral->uid}, {"gid", referral->gid}, {"targetType", referral->targetType}}));
    Preferences::SetString(LastRecorded, content);
    Preferences::Save();
}

void OnDeepLinkActivated(const std::string& url) {
    try {
        CacheReferralFromClipboard(url);
    } catch (const std::exception& error) {
        Log::Warning(std::string("邀请链接解析失败: ") + error.what());
    }
}

}  // namespace

std::optional<Referral> TryParseReferral(std::string_view content) {
    if (content.empty() || Utf16Prefix(content, MaxLength).size() < content.size()) return std::nullopt;
    Referral found = ReadJsonForm(content);
    ReadLinkForms(content, found);
    if (found.uid <= 0) ReadPlainForms(content, found);

    if (found.gid == 0) found.gid = -1;
    if (found.gid < 0) {
        found.targetType = 0;
    } else if (found.targetType == 0) {
        found.targetType = 1;
    }
    if (found.uid < 1 || found.gid < -1 || found.targetType < 0 || found.targetType > 2) return std::nullopt;
    return found;
}

void ReferralCapture::Capture() {
    if (const std::string& url = Application::LaunchUrl(); !url.empty() && url != lastHandledUrl) {
        lastHandledUrl = url;
        OnDeepLinkActivated(url);
    }
    try {
        CacheReferralFromClipboard(ReadClipboard());
    } catch (const std::exception&) {
        Log::Info("获取粘贴板报错");
    }
}

}  // namespace torvane

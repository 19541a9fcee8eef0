// Who invited this player. The invitation comes in the launch link or through the clipboard; the first one found is
// written to "regist.txt" in the resource root, for the scripts' sign-in to read, and is never replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

struct Referral {
    int64_t uid = 0;         // the inviter
    int64_t gid = -1;        // the group, or -1
    int32_t targetType = 0;  // 0 without a group, else 1 or 2

    bool operator==(const Referral&) const = default;
};

// Recognises a JSON object, a link's query or path, "uid|gid" and "uid=====1". Any bytes at all may be passed.
std::optional<Referral> TryParseReferral(std::string_view content);

class ReferralCapture {
public:
    // Looks at the launch link, if it is new, and then at the clipboard. A failure is only logged. Main thread only.
    void Capture();

private:
    std::string lastHandledUrl;
};

}  // namespace torvane

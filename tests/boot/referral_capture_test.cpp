/*
 * Checks how an invitation is read from a text and how the first one found is kept in a file. The
 * parser tests hand literal texts to TryParseReferral. The capture tests put a text on the
 * clipboard of a recorded phone or set a launch URL, run a capture and compare the record it
 * leaves. Their steps depend on each other, because the capture remembers texts it has taken and
 * the record stays between calls.
 */
#include "boot/referral_capture.h"

#include <random>

#include "base/files.h"
#include "core/util_files.h"
#include "support/engine_test.h"
#include "support/phone/recording_phone.h"

namespace torvane {
namespace {

TEST(ReferralTest, EachFormIsRecognisedAndNothingElse) {
    // The values are uid, gid and target type. Without a usable gid they end in -1 and 0; a gid
    // without a type gets 1. The type 4294967298 is 2^32 + 2 and comes out as 2. In UTF-16 units
    // the first long text has 6 + 4087 + 1 + 2 = 4096 and is accepted, while the next has 4097 and
    // is refused.
    const std::pair<std::string, std::optional<Referral>> cases[] = {
        {"123|45", Referral{123, 45, 1}},
        {"\n123 |　0 ", Referral{123, -1, 0}},
        {"123|-2", {}},
        {"0|45", {}},
        {"123=====1", Referral{123, -1, 0}},
        {"123=====2", {}},
        {"https://a.example/i?topUid=77&topGid=9", Referral{77, 9, 1}},
        {"https://a.example/i?TOPUID=77&gid=9&targetType=2", Referral{77, 9, 2}},
        {"https://a.example/i?uid=77&gid=9&targetType=3", {}},
        {"https://a.example/i?uid=77&targetType=3", Referral{77, -1, 0}},
        {"app://invite/uid/5/topGid/6?uid=0", Referral{5, 6, 1}},
        {"?guid=5", {}},
        {"uid=9223372036854775807", Referral{INT64_MAX, -1, 0}},
        {"uid=9223372036854775808", {}},
        {R"({"uid": [1], "inviterUid": " +8 ", "gid": 3, "topTargetType": 4294967298})", Referral{8, 3, 2}},
        {R"({"uid": 0, "topUid": 5})", {}},
        {R"({"gid": 4, "link": "?uid=6&gid=9"})", Referral{6, 4, 1}},
        {"\xFF\xFE&uid=3", Referral{3, -1, 0}},
        {"uid=1&" + std::string(4087, 'x') + "中😀", Referral{1, -1, 0}},
        {"uid=1&" + std::string(4088, 'x') + "中😀", {}},
    };
    for (const auto& [text, referral] : cases) EXPECT_EQ(TryParseReferral(text), referral) << text.substr(0, 80);
}

TEST(ReferralTest, NoClipboardTextRaisesOrStalls) {
    for (const char c : {'[', '{', ' ', '1', '&', '\0', '\xF0'}) {
        // The shorter length is still within the limit, so 4096 open brackets do reach the parser
        // as deep nesting.
        for (const size_t length : {4096, 4 << 20}) EXPECT_EQ(TryParseReferral(std::string(length, c)), std::nullopt);
    }
    const char* pieces[] = {"{", "}", "[",     "\"uid\":", "\"",      "1e999", "-",
                            "7", "|", "&gid=", "/uid/",    "\\ud800", "\xC3",  ","};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int i = 0; i < 200; ++i) {
        std::string text;
        for (int count = random() % 10; count > 0; --count) text += pieces[random() % std::size(pieces)];
        EXPECT_NO_THROW(TryParseReferral(text)) << text;
    }
    EXPECT_EQ(TryParseReferral(R"({"uid": 1e999})"), std::nullopt);
}

class ReferralCaptureTest : public EngineTest {
protected:
    ReferralCaptureTest() : EngineTest(RuntimePlatform::Android) {}

    // The record after a capture with that text on the clipboard.
    std::string Capture(NativeValue clipboard) {
        // A null clipboard is allowed, and an absent record reads as an empty string.
        phone.Give("Activity.stringPaste", std::move(clipboard));
        capture.Capture();
        return Files::Exists(record) ? Files::ReadText(record) : "";
    }

    RecordingPhone phone;
    ReferralCapture capture;
    const std::string record = Util::DataPath() + "regist.txt";
};

TEST_F(ReferralCaptureTest, FirstReferralIsKeptAndItsTextIsNotTakenTwice) {
    EXPECT_EQ(Capture(nullptr), "");
    EXPECT_EQ(Capture("123|45"), R"({"uid":123,"gid":45,"targetType":1})");
    EXPECT_EQ(Capture("9|9"), R"({"uid":123,"gid":45,"targetType":1})");
    // With the record gone only the memory of the text can stop a second capture of it.
    Files::Delete(record);
    EXPECT_EQ(Capture("123|45"), "");

    Application::SetLaunchUrl("app://join?uid=7");
    // The launch URL provides the record although the clipboard holds a referral too.
    EXPECT_EQ(Capture("9|9"), R"({"uid":7,"gid":-1,"targetType":0})");
}

TEST_F(ReferralCaptureTest, FailureIsLoggedAndALaterCaptureSucceeds) {
    // A folder in the record's place makes the write fail, for the launch URL and for the
    // clipboard alike.
    Files::CreateFolder(record);
    Application::SetLaunchUrl("app://join?uid=7");
    EXPECT_EQ(Capture("123|45"), "");
    EXPECT_TRUE(log.Has("邀请链接解析失败: "));
    EXPECT_TRUE(log.Has("获取粘贴板报错"));

    Files::DeleteFolder(record);
    // The same text is taken now, so a capture that failed has not marked it as used.
    EXPECT_THAT(Capture("123|45"), testing::HasSubstr("123"));
}

}  // namespace
}  // namespace torvane

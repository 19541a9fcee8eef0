#include "base/text.h"

#include "base/date_time.h"
#include "base/pattern.h"
#include "base/url.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using namespace std::literals;
using ::testing::ElementsAre;

TEST(Text, InvalidUtf8IsReplacedOrRefusedAndItsNeighboursSurvive) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\xFFz", "a\uFFFDz"},       {"a\xE4\xB8", "a\uFFFD"},       {"\xE4\xB8z", "\uFFFDz"},
        {"\xC0\xAF", "\uFFFD\uFFFD"}, {"\xED\xA0\x80中", "\uFFFD中"}, {"\xF4\x90\x80\x80", "\uFFFD"},
    };
    for (const auto& [bytes, repaired] : cases) {
        EXPECT_EQ(DecodeUtf8(AsBytes(bytes)), repaired);
        EXPECT_THROW(DecodeUtf8Strict(AsBytes(bytes)), FormatException);
    }
    EXPECT_EQ(FromUtf16(std::u16string{0xD83D, 'a', 0xDE00}), "\uFFFDa\uFFFD");
}

TEST(Text, Utf16CountsPairsAndACutNeverSplitsOne) {
    const std::string text = "a中😀z";
    EXPECT_EQ(ToUtf16(text), u"a中😀z");
    EXPECT_EQ(FromUtf16(u"a中😀z"), text);
    EXPECT_EQ(Utf16Length(text), 5);
    EXPECT_EQ(Utf16Prefix(text, 3), "a中");
    EXPECT_EQ(Utf16Prefix(text, 4), "a中😀");
    EXPECT_EQ(Utf16Prefix(text, 9), text);
}

TEST(Text, CaseAndWhiteSpaceFollowUnicode) {
    EXPECT_EQ(ToUpper("straße é ı"), "STRAßE É ı");
    EXPECT_TRUE(EqualsIgnoreCase("ÉCOLE", "école"));
    EXPECT_FALSE(EqualsIgnoreCase("ab", "a"));
    EXPECT_EQ(Trim("\u3000\t中 文\u00A0\n"), "中 文");
    EXPECT_EQ(Trim(" \x80"), "\x80");
    EXPECT_TRUE(IsLetterOrDigit(U'中'));
    EXPECT_FALSE(IsLetterOrDigit(U'，'));
}

TEST(Text, SplittingKeepsEmptyPieces) {
    EXPECT_THAT(Split("|a||", "|"), ElementsAre("", "a", "", ""));
    EXPECT_THAT(SplitLines("a\r\n\nb\rc\n"), ElementsAre("a", "", "b", "c"));
    EXPECT_EQ(Join(std::vector{""s, "a"s, ""s}, ", "), ", a, ");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "aaaa"), "aaaaa");
}

TEST(Text, NumbersAreReadWholeOrNotAtAll) {
    EXPECT_EQ(ParseInteger<int>(" +12 "), 12);
    for (const auto text : {"", "+-1", "1x", "1.0", "2147483648"}) EXPECT_FALSE(ParseInteger<int>(text)) << text;
    EXPECT_EQ(ParseNumber("-1.5e2"), -150);
    for (const auto text : {"", "nan", "inf", "1e999", "1,5"}) EXPECT_FALSE(ParseNumber(text)) << text;
}

TEST(Pattern, FindsGroupsAndGetsPastEmptyMatches) {
    const Pattern pair(R"((\w+)=(\d+)?)");
    EXPECT_THAT(pair.FindAll("a=1, b="), ElementsAre(ElementsAre("a=1", "a", "1"), ElementsAre("b=", "b", "")));
    EXPECT_FALSE(pair.Matches("a=1,"));
    EXPECT_EQ(Pattern("x*").FindAll("中文").size(), 3);
    EXPECT_THROW(Pattern("("), ArgumentException);
}

TEST(Url, NamesTheHostThatWouldBeFetched) {
    const auto url = Url::Parse("HTTPS://good.example@Evil.Example/a/../b%20c?#");
    ASSERT_TRUE(url);
    EXPECT_EQ(std::tie(url->scheme, url->host, url->port, url->path),
              std::tuple("https", "evil.example", 443, "/b%20c"));
    EXPECT_TRUE(url->hasUserInfo && url->query && url->fragment);

    const auto socket = Url::Parse("wss://[::1]");
    ASSERT_TRUE(socket);
    EXPECT_EQ(std::tie(socket->host, socket->port, socket->path), std::tuple("[::1]", 443, "/"));
    EXPECT_FALSE(socket->hasUserInfo || socket->query || socket->fragment);

    for (const auto text : {""sv, "host/path"sv, "https:/host"sv, "https://"sv, "https:///host"sv, "https://a b/"sv,
                            "https://a:70000/"sv, "https://a/\0b"sv, "https://a/\r\nb"sv}) {
        EXPECT_FALSE(Url::Parse(text)) << text;
    }
    EXPECT_EQ(EscapeUrlComponent("a b/中~\0"sv), "a%20b%2F%E4%B8%AD~%00");
}

TEST(Url, OtherSpellingsOfAHostAreTheOneThatIsConnectedTo) {
    for (const auto& [spelling, connected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"192.88.99.1.", "192.88.99.1"},
             {"[::ffff:192.88.99.1]", "192.88.99.1"},
             {"[::FFFF:C058:6301]", "192.88.99.1"},
             {"０１９２.８８.９９.１", "0192.88.99.1"},
             {"１９２．８８．９９．１", "192.88.99.1"},
             {"192。88。99。1", "192.88.99.1"},
             {"0300.0130.0143.1", "192.88.99.1"},
             {"0xc0.88.25345", "192.88.99.1"},
             {"[0:0:0:0:0:0:0:1]", "[::1]"},
             {"Bücher.Example.", "xn--bcher-kva.example"},
             {"ＧＡＭＥ.test", "game.test"},
             {"game.test", "game.test"},
             {"192.88.99.1..", "192.88.99.1.."},
             {"192.88.99.256", "192.88.99.256"},
             {"[fe80::1%25eth0]", "[fe80::1%25eth0]"},
         }) {
        EXPECT_EQ(ConnectedHost(spelling), connected) << spelling;
    }
    const auto login = *Url::Parse("https://192.88.99.1:2300/v1/");
    for (const char* other :
         {"https://192.88.99.1.:2300/", "https://[::ffff:192.88.99.1]:2300/", "HTTPS://１９２。８８。９９。１:2300/"}) {
        EXPECT_TRUE(Url::Parse(other)->SameOrigin(login)) << other;
    }
    for (const char* other : {"http://192.88.99.1:2300/", "https://192.88.99.1:2301/", "https://192.88.99.11:2300/"}) {
        EXPECT_FALSE(Url::Parse(other)->SameOrigin(login)) << other;
    }
}

TEST(DateTime, KnowsLeapDaysAndTimesBefore1970AndItsOwnRange) {
    EXPECT_EQ(DateTime(2024, 2, 28, 23, 59, 59).AddSeconds(1).ToString(), "2024-02-29 00:00:00");
    const DateTime before = DateTime::FromUnixMicroseconds(-1);
    EXPECT_EQ(before.ToString(), "1969-12-31 23:59:59");
    EXPECT_EQ(before.Millisecond(), 999);
    EXPECT_EQ(before.UnixSeconds(), -1);

    EXPECT_THROW(DateTime(2023, 2, 29), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(2023, 257, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(9999, 12, 31).AddDays(1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime().AddDays(1e300), ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace torvane

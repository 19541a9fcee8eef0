/*
 * Word masking is driven from Lua: Map sets the paired traditional and simplified characters that
 * FBWords returns, F.Init takes the words, separated by '$', and F.Find and F.Replace then search
 * a text. Map has to run before the Init that is to use it.
 */
#include "chat/bindings.h"
#include "support/host/host_test.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

class WordFilter : public HostTest {
protected:
    WordFilter() : HostTest({BindChat}) {
        Lua(R"(F = Host.FilterKeyWords
               function Map(...) traditional, simplified = ... end
               FBWords = {TraditionalChinese = function() return traditional end,
                          SimplifiedChinese = function() return simplified end})");
    }
};

TEST_F(WordFilter, SeesThroughDisguisesAndMasksNothingElse) {
    Lua("Map('賭國', '赌国'); F.Init('ABC$$xy$xyzw$賭博$😈$abc$q.r-s$...')");
    // Spaces, dots and hyphens inside a match are masked with it, so "a.b- c" gives six stars, but
    // those around it stay. An emoji gives two, one for each UTF-16 unit.
    const std::pair<const char*, const char*> cases[] = {
        {"ooABcoo", "oo***oo"},     {"a.b- c", "******"}, {"ａ．Ｂc", "****"},
        {"赌博 賭博", "** **"},     {"赌、博", "赌、博"}, {"..xy!", "..**!"},
        {"abab.abc", "abab.***"},   {"abcabc", "******"}, {"ab.", "ab."},
        {"xyz xyz", "xyz xyz"},  // no falling back to the shorter word
        {"xyzw", "****"},           {"😀😈😀", "😀**😀"}, {"", ""},
        {"qrs q r.s", "*** *****"}, {"q.r-s.", "*****."}, {"a ...", "a ..."},  // listed as they would be written
    };
    for (const auto& [text, masked] : cases) {
        SetGlobal("text", text);
        EXPECT_EQ(Show("F.Replace(text, '*')"), masked);
        EXPECT_EQ(Eval<bool>("Host.Util.FindFilterKeyWord(text)"), std::string(text) != masked) << text;
    }
    // Only the first character of a mask is used, and 42 is the code of '*'.
    EXPECT_EQ(Show("Host.Util.FilterKeyWordReplace('xy', '＃*'), F.Replace('xy', 42)"), "＃＃, **");
    EXPECT_THAT(LuaError("Host.Util.FilterKeyWordReplace('xy', '')"), HasSubstr("must not be empty"));
}

TEST_F(WordFilter, ReportsMatchesAsTheTextSpellsThem) {
    Lua("F.Init('ab$cd'); found, words = F.Find('cd AB cd a-b')");
    EXPECT_EQ(Show("found, table.concat(words, ' '), (F.Find(nil)), #F.FindKeyWord('ac')"),
              "true, cd AB a-b, false, 0");
    // The function gets the match, its start and its length in UTF-16 units: 😀 takes 0 and 1, so
    // Ab starts at 2.
    EXPECT_EQ(Show("F.Replace('😀Ab中c.d!', function(...) return '<' .. table.concat({...}, ' ') .. '>' end)"),
              "😀<Ab 2 2>中<c.d 5 3>!");
}

TEST_F(WordFilter, OnlyASoundInitCountsAndOnlyTheFirstList) {
    EXPECT_THAT(LuaError("Map('國國', '国国'); F.Init('a')"), HasSubstr("twice"));
    EXPECT_THAT(LuaError("F.FindKeyWord('')"), HasSubstr("未初始化"));

    Lua("Map(); F.Init('国')");
    EXPECT_EQ(Show("F.Replace('国國b', '*')"), "*國b");
    // This Init takes the new map but not the new list: 國 is now masked and b is not.
    Lua("Map('國', '国'); F.Init('b')");
    EXPECT_THAT(LuaError("Map('賭國', '赌'); F.Init('')"), HasSubstr("shorter"));
    EXPECT_EQ(Show("F.Replace('国國b', '*')"), "**b");
}

}  // namespace
}  // namespace torvane

/*
 * Checks how text is laid out: line breaks, tags, alignment, fitted sizes and limits. Most tests
 * change the fixture's request, run the generator through Set and compare the lines it returns as
 * readable strings. Two others measure a Text component on a canvas instead, for its preferred
 * size and for characters that arrive over several frames.
 */
#include "engine/canvas/text.h"

#include "base/text.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class TextTest : public EngineTest {
protected:
    // The characters of each line, with "#" for a tag that reserves a glyph.
    std::vector<std::string> Set(const std::string& text) {
        // Replaces the generator's previous result, so lines, glyphs and vertices below belong to
        // this text.
        generator.Generate(text, request);
        std::vector<std::string> lines(generator.Lines().size());
        for (size_t i = 0; i < generator.Glyphs().size(); ++i) {
            const auto& glyph = generator.Glyphs()[i];
            // Offsets count bytes of the source, tags included, so the character is decoded from
            // there.
            std::string_view rest = std::string_view(text).substr(glyph.offset);
            // Each glyph owns four vertices; a fully transparent first one marks room kept for a
            // tag.
            const bool reserved = generator.Vertices()[i * 4].color.a == 0;
            lines[glyph.line] += reserved ? "#" : FromCodePoints(std::u32string(1, TakeCharacter(rest)));
        }
        return lines;
    }

    // Room for five Chinese characters in a line.
    TextGenerator::Request request{*Font::Builtin(), {.fontSize = 20}, {0, 0, 100, 500}};
    TextGenerator generator;
};

TEST_F(TextTest, LinesBreakWhereAReaderExpects) {
    // A space stays on the line it ends, and a final line break opens an empty line. 。 may not
    // begin a line nor （ end one, so a neighbour or the bracket itself moves down. The quad is 30
    // * 2 = 60 wide and no longer fits after three characters.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {""}},
        {"one two three", {"one two ", "three"}},
        {"a\n\nb\n", {"a\n", "\n", "b\n", ""}},
        {"一二三四五六", {"一二三四五", "六"}},
        {"一二三四五。六", {"一二三四", "五。六"}},
        {"一二三四（五）", {"一二三四", "（五）"}},
        {"mmmmmmmm", {"mmmmm", "mmm"}},
        {"一二三<quad name=a size=30 width=2 />四", {"一二三", "#四"}},
    };
    for (const auto& [text, lines] : cases) EXPECT_THAT(Set(text), ElementsAreArray(lines)) << text;

    request.area.height = 50;
    EXPECT_THAT(Set("a\nb\nc"), ElementsAre("a\n", "b\n"));
    // Even an area too low for any line keeps the first one.
    request.area.height = 1;
    EXPECT_THAT(Set("a\nb"), ElementsAre("a\n"));
}

TEST_F(TextTest, OnlySoundTagsAreTakenOut) {
    // Keeps each case on a single line, whatever its length.
    request.settings.horizontalWrap = HorizontalWrap::Overflow;
    // An opening tag may stay unclosed, but a closing tag without its opening remains as text, as
    // do tags with bad or missing values. An invalid byte turns into the replacement character.
    const std::pair<std::string, std::string> cases[] = {
        {"<b>a</b><i>b</i><size=9>c</size><color=#12345678>d", "abcd"},
        {"a</b></color>", "a</b></color>"},
        {"<color=#12345>a<size=big><u>", "<color=#12345>a<size=big><u>"},
        {"1 < 2 <b>x</b> >", "1 < 2 x >"},
        {"<quad name=a size=x width=1 /><quad name=a size=1 />",
         "<quad name=a size=x width=1 /><quad name=a size=1 />"},
        {"<quad name=a <quad name=b size=.5 width=50% />", "<quad name=a #"},
        {"<sprite=1>", "<sprite=1>"},
        {"a\xff", "a\xEF\xBF\xBD"},
    };
    for (const auto& [text, shown] : cases) EXPECT_THAT(Set(text), ElementsAre(shown));

    request.settings.richText = false;
    EXPECT_THAT(Set("<b>a</b>"), ElementsAre("<b>a</b>"));
}

TEST_F(TextTest, AlignmentPlacesTheBlockAtEveryScale) {
    request.area = {-50, -100, 100, 200};
    for (const float scale : {1.0f, 2.5f}) {
        request.pixelsPerUnit = scale;
        for (int i = 0; i < 9; ++i) {
            request.settings.alignment = static_cast<TextAnchor>(i);
            Set("一二");
            const auto& line = generator.Lines()[0];
            // The two characters are 40 wide and leave 60 free, so the left edge is at -50, -20 or
            // 10.
            EXPECT_NEAR(generator.Glyphs()[0].left, -50 + 30 * (i % 3), 0.5);
            const float edge[] = {line.top, (line.top + line.bottom) / 2, line.bottom};
            EXPECT_NEAR(edge[i / 3], 100 - 100 * (i / 3), 0.01);
        }
    }
}

TEST_F(TextTest, BestFitTakesTheLargestSizeThatFits) {
    request.settings = {.bestFit = true, .minSize = 10, .maxSize = 34};
    request.area.height = 42;
    // Four characters across 100 units allow 25 each; the five lines fall to the minimum.
    for (const auto& [text, size] : {std::pair{"一", 34}, {"一二三四", 25}, {"一\n二\n三\n四\n五", 10}}) {
        Set(text);
        EXPECT_EQ(generator.FontSizeUsed(), size) << text;
    }
}

TEST_F(TextTest, PreferredSizeIsWhatTheTextTakes) {
    auto& text = UiDriver::MakeRect("label", UiDriver::MakeCanvas(), {0, 0, 100, 10}).AddComponent<Text>();
    text.SetFontSize(20);
    text.SetText("一");
    const float lineHeight = text.PreferredHeight();
    text.SetText("<color=red>一二三四五六七</color>");
    EXPECT_EQ(text.PreferredWidth(), 140);
    // The width ignores the rectangle, 7 * 20 = 140, while the height counts the lines after
    // wrapping at 100: five characters and two.
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 2 * lineHeight);
}

TEST_F(TextTest, ManyNewCharactersFillInOverSeveralFrames) {
    auto& text = UiDriver::MakeRect("label", UiDriver::MakeCanvas(), {0, 0, 1000, 1000}).AddComponent<Text>();
    std::u32string distinct;
    for (char32_t c = 0x4E00; c < 0x4E00 + 500; ++c) distinct += c;
    text.SetText(FromCodePoints(distinct));
    const auto lastHeight = [&] { return BoundsOf(QuadAt(text.GetMesh().vertices, 499)).height; };
    Step();
    // The last quad already exists but is empty until its character has been drawn into the atlas.
    EXPECT_EQ(lastHeight(), 0);
    Step(4);
    EXPECT_GT(lastHeight(), 0);
    const int64_t built = GetCanvasStatistics().meshesBuilt;
    Step();
    // Once all characters are there, the rebuilding must stop.
    EXPECT_EQ(GetCanvasStatistics().meshesBuilt, built);
}

TEST_F(TextTest, HostileTextIsBounded) {
    // Lets the area's height cut nothing off, so the generator's own limits are what is tested.
    request.settings.verticalWrap = VerticalWrap::Overflow;
    const auto repeated = [](std::string_view piece) {
        std::string text;
        while (text.size() < 2'000'000) text += piece;
        return text;
    };
    for (const char* piece :
         {"<", "<b>", "<size=1e30>W", "\n", "<quad name=", "<quad name=a size=99999 width=9999 />"}) {
        generator.Generate(repeated(piece), request);
        EXPECT_LE(generator.Glyphs().size(), MaxTextCharacters) << piece;
        EXPECT_EQ(generator.Vertices().size(), generator.Glyphs().size() * 4);
    }

    std::u32string distinct;
    for (char32_t c = 0x4E00; c < 0x9000; ++c) distinct += c;
    generator.Generate("<size=300>" + FromCodePoints(distinct), request);
    // Of 16,896 different characters at size 300, just a few dozen or so are laid out before the
    // generator gives up.
    EXPECT_THAT(generator.Glyphs().size(), ::testing::AllOf(::testing::Gt(10), ::testing::Lt(100)));
}

}  // namespace
}  // namespace torvane

/*
 * Checks pictures set into text by comparing pixels on the screen with the text's mesh. The
 * RichText fixture packs a red sprite into a bundle before the label is made, so the red pixels in
 * an area give the size of the picture shown. Say sets a text and runs a frame, which rebuilds
 * mesh and pictures, so glyph boxes must be read after it.
 */
#include "assets/resource_manager.h"
#include "base/text.h"
#include "sandbox/bundle_packer.h"
#include "support/pixels/pixel_test.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/rich_text.h"
#include "widget_test.h"

namespace torvane {
namespace {

constexpr Color Red{1, 0, 0};

// A glyph is four vertices. The box is in the label's own coordinates, which match the screen's
// because the fixtures put the label's origin there.
Rect GlyphBox(const Graphic& text, size_t index) { return BoundsOf(QuadAt(text.GetMesh().vertices, index)); }

// The label's origin is the screen's.
class RichTextTest : public WithPixels<WidgetTest> {
protected:
    RichTextTest() {
        folder.Write("sources/ui/texture/app/rose.png", AsText(EncodePng(Picture(4, 4, ToColor32(Red)))));
        sandbox::PackBundles(folder / "sources", settings.streamingAssetsPath);
        ResourceManager::Init();
        // Point makes a handler that both notes its call and keeps the reported place as a global
        // of the same name.
        Lua(R"(bubble = Box('bubble', canvas, 0, 0, 0, 0)
               label = Box('label', bubble, 0, 0, 320, 200, Host.RichText):GetComponent(Host.RichText)
               label.FontSize = 20
               function Point(name) return function(x, y) Note(name)(); _G[name] = Ploxa.Vector2(x, y) end end)");
        label = Eval<RichText*>("label");
    }

    void Say(std::string text) {
        label->SetText(std::move(text));
        Step();
    }
    int RedPixels(const Rect& area = {0, 0, 320, 240}) { return CountPixels(area, Red); }

    RichText* label;
};

TEST_F(RichTextTest, PictureSitsOnItsOwnGlyphAndTheLastLetterStays) {
    Say("<b>一</b><quad name=rose size=40 width=1 />二\n<quad name=rose|40|20 size=60 width=1 />三");
    // The six are 一, picture, 二, line break, picture and 三: formatting tags take no glyph but a
    // line break does. Hence index 4 for the second picture, whose own 40 by 20 overrides its size
    // of 60.
    ASSERT_EQ(label->GetMesh().vertices.size(), 6 * 4);
    EXPECT_EQ(GlyphBox(*label, 1).x, 21);
    EXPECT_EQ(RedPixels(GlyphBox(*label, 1)), 40 * 40);
    EXPECT_EQ(RedPixels(GlyphBox(*label, 4)), 40 * 20);
    EXPECT_GT(CountPixels(GlyphBox(*label, 5), Color::White(), 90), 20);

    Say("<quad name=rose size=10 width=1 />");
    // The picture left over from the longer text must be hidden, or its pixels would count here.
    EXPECT_EQ(RedPixels(), 10 * 10);
    SceneObject& copy = Instantiate(label->GetSceneObject(), &canvas.GetTransform());
    EXPECT_EQ(copy.GetTransform().ChildCount(), 2) << "images are reused, also by a clone";
}

TEST_F(RichTextTest, ChatBubbleScalesPicturesAndReportsItsEnds) {
    Lua("label:ShowDataInit(Point('start'), Point('finish'))");
    Say("a<quad name=rose size=20 width=2 />b");
    EXPECT_EQ(RedPixels(), 20 * 20);
    EXPECT_EQ(Heard(), "");

    // The handlers stay silent until the label is told that it serves a chat. With that and this
    // parent name the picture grows from 20 to 30. Neither changes the text, so the rebuild is
    // asked for.
    Lua("label:FromDataInit('chat'); bubble.Name = 'personmsg_pai_paopao_other2'; label:SetVerticesDirty()");
    Step();
    EXPECT_EQ(RedPixels(), 30 * 30);
    EXPECT_EQ(Spot("label/rose").pixels, GlyphBox(*label, 1).Center() + Vector2(10, -10));
    EXPECT_EQ(Heard(), "start finish");
    EXPECT_EQ(Eval<Vector2>("start"), GlyphBox(*label, 0).Min());
    EXPECT_EQ(Eval<Vector2>("finish"), Vector2(GlyphBox(*label, 2).Max().x, GlyphBox(*label, 2).y));
    EXPECT_FALSE(Eval<bool>("Host.RichText.TryGetTextEndpoints({Ploxa.Vector3(1, 1, 1)})"));
}

TEST_F(RichTextTest, MarkersReportTheirPlacesAndShowNothing) {
    Lua(R"(label:ShowDataInit(Point('start'), nil); label:FromDataInit('chat')
           label:InputDataInit(function(y) Note('height')(); height = y end, Point('caret')))");
    Say("<quad name=p98 size=0 width=0 />一二三<quad name=p99 size=55 width=0 />");
    EXPECT_EQ(Heard(), "height start caret");
    const auto bottom = Eval<float>("height");
    EXPECT_NEAR(bottom, 200 - 55, 1);
    EXPECT_EQ(Eval<Vector2>("start"), Vector2(0, bottom));
    EXPECT_FLOAT_EQ(Eval<float>("caret.x"), 60 + 55.0f / 4);
    EXPECT_FLOAT_EQ(Eval<float>("caret.y"), bottom + 55.0f / 3);
    EXPECT_EQ(CountPixels({62, 0, 200, 240}, Color::Black()), 200 * 240);
}

TEST_F(RichTextTest, TagWithoutASpriteOrAGlyphShowsNoPicture) {
    Say("<quad name=tulip size=40 width=1 />一");
    // The missing picture keeps its room of 40, so the character after it does not move up.
    EXPECT_EQ(CountPixels({0, 0, 40, 240}, Color::Black()), 40 * 240);
    EXPECT_GT(GlyphBox(*label, 1).x, 39);
    EXPECT_EQ(log.Count("no sprite \"tulip\""), 1);

    // The first has a malformed size; in the second, nine line breaks push the tag out of the
    // label.
    for (const char* text :
         {"<quad name=rose size=4x width=1 />", "\n\n\n\n\n\n\n\n\n<quad name=rose size=40 width=1 />"}) {
        Say(text);
        EXPECT_EQ(RedPixels(), 0) << text;
    }
    Lua("label.SupportRichText = false");
    Say("<quad name=rose size=40 width=1 />");
    EXPECT_EQ(RedPixels(), 0);
}

TEST_F(RichTextTest, HostileTextAndHandlersDoNoHarm) {
    // 1e99 is beyond a float and -4 is negative. The number of child objects must stay bounded
    // however many tags come.
    std::string flood;
    for (int i = 0; i < 20000; ++i)
        flood += "<quad name=rose|1e99|-4 size=1 width=1 /><quad name=p99 size=1 width=0 />";
    Say(flood);
    EXPECT_LT(label->GetTransform().ChildCount(), 200);

    // This handler changes the text it is called about, which must not keep the frame from ending.
    Lua("label:InputDataInit(function() label.Text = label.Text .. 'x' end, nil)");
    Say("<quad name=p98 size=0 width=0 /><quad name=p99 size=55 width=0 />");
    // The first handler destroys the label in the middle of its report, and the second is still
    // called. `label` dangles from here on.
    Lua("label:InputDataInit(function() Ploxa.SceneObject.DestroyImmediate(bubble) end, function() error('boom') end)");
    Step(2);
    EXPECT_EQ(log.TakeErrors("boom"), 1);
}

class EmojiTextTest : public WithPixels<WidgetTest> {
protected:
    EmojiTextTest() {
        label.SetFontSize(30);
        label.GetRectTransform().SetPivot({0, 0});
        label.GetRectTransform().SetAnchoredPosition({0, 0});
    }

    size_t Say(std::string text) {
        label.SetText(std::move(text));
        Step();
        return label.GetMesh().vertices.size() / 4;
    }

    // Initialised before the constructor body, which already uses it.
    EmojiText& label = MakeRect("label", canvas, {0, 0, 320, 240}).AddComponent<EmojiText>();
};

TEST_F(EmojiTextTest, TokenBecomesASquareAndTheLineClosesUp) {
    ASSERT_EQ(Say("<color=blue>中</color>[heart]b[smile]z"), 5);
    const Rect heart = GlyphBox(label, 1);
    EXPECT_EQ(heart.width, heart.height);
    EXPECT_THAT(PixelAt(heart.Center()), IsColor(ToColor({0xE8, 0x39, 0x4A, 255})));
    for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(GlyphBox(label, i).x, GlyphBox(label, i - 1).Max().x + 3, 4) << i;

    // An unknown token and a broken one stay letters: 6 + 8 = 14.
    EXPECT_EQ(Say("[nope][smile[]"), 14);
    label.SetSupportRichText(false);
    EXPECT_EQ(Say("[smile]"), 7);

    label.SetSupportRichText(true);
    Say("好[smile] [laugh] [wink]\n[sad] [cry] [angry]\n[wow] [cool] [love]\n[sleep] [heart] [star] end");
    SaveScreenshot("emoji");
}

TEST_F(EmojiTextTest, TokenBrokenOverTwoLinesTakesNoRoomOnTheSecond) {
    // Ten letters, the picture, x, the line break and y make 14. The token's letters would run
    // over the edge, but x still starts the second line at its left, with no gap left by them.
    ASSERT_EQ(Say("mmmmmmmmmm[smile]x\ny"), 14);
    EXPECT_GT(GlyphBox(label, 10).x, 270);
    EXPECT_LT(GlyphBox(label, 11).Max().y, GlyphBox(label, 10).y);
    EXPECT_NEAR(GlyphBox(label, 11).x, 0, 2);
    EXPECT_NEAR(GlyphBox(label, 13).x, 0, 2);
}

TEST(EmojiTableTest, FaultyLinesAreNamed) {
    EXPECT_EQ(ParseEmojiTable("header\n\na\t[a]\t\t0.5\t0.25\t0.125\r\n").at("[a]").size, 0.125f);
    EXPECT_RAISES(ParseEmojiTable("\n\t[a]\t\t0\t0"), FormatException, "Line 2");
    EXPECT_RAISES(ParseEmojiTable("\n\t[a]\t\t0\t0\t1\n\t[a]\t\t0\t0\t1"), FormatException, "repeats");
}

}  // namespace
}  // namespace torvane

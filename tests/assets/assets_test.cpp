/*
 * Tests the way from source files to loaded assets, through the Lua bindings and directly from
 * C++. The fixture writes a small set of sources, Publish packs them into bundles and sets the Lua
 * globals `R` and `ab`, and the tests then load from those. Extra sources must be written before
 * Publish, while damage to a packed bundle comes after it. Loads in the background are driven by
 * TickUntil, and expected errors are taken from the log by their text.
 */
#include "assets/ab_manager.h"
#include "assets/bindings.h"
#include "assets/resource_manager.h"
#include "base/files.h"
#include "core/timer_manager.h"
#include "engine/bundles/resources.h"
#include "engine/codecs/picture.h"
#include "engine/codecs/zip.h"
#include "engine/render/sprite.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"
#include "sandbox/bundle_packer.h"
#include "support/host/host_test.h"

namespace torvane {
namespace {

// Has a field of each kind that the templates below use: enum, small integer, colour, sprite, and
// references to a component and to an object. The names given in Describe are the keys in the JSON
// and appear in the expected messages, so renaming one means changing both.
struct Card : Component {
    enum class Side { Back, Face };
    void Describe(Fields& fields) override {
        fields("side", side, {"Back", "Face"});
        fields("rank", rank);
        fields("tint", tint);
        fields("picture", picture);
        fields("next", next);
        fields("spare", spare);
    }

    Side side = Side::Back;
    // The width of this type sets the range in the message for a bad rank: 256 is refused with
    // "from 0 to 255".
    uint8_t rank = 0;
    Color tint;
    std::shared_ptr<Sprite> picture;
    Ref<Card> next;
    Ref<SceneObject> spare;
};

struct AssetsTest : HostTest {
    AssetsTest() : HostTest({BindAssets}) {
        Slot<ComponentCatalog>().Add<Card>("Card");
        Source("ui/atals/poker/sheet.png", AsText(EncodePng(Picture(8, 4))));
        // The picture is 8 by 4, so this rectangle is its right half: 4 + 4 just reaches the edge.
        Source("ui/atals/poker/sheet.sprites", R"({"sprites": [{"name": "ace", "rect": [4, 0, 4, 4]}]})");
        // Nine bytes: three for the byte order mark and three for each of the two characters.
        // GetText drops the mark, GetBytes keeps it.
        Source("ui/hand/rules.txt", "\xEF\xBB\xBF规则");
        Source("ui/hand/felt.material", R"({"shader": "UI/Default", "floats": [{"name": "_Gloss", "value": 2}]})");
        // The first Card points to its child by name, and the child's picture lies in another
        // bundle. That picture is what makes ui/hand depend on ui/atals/poker.
        Source("ui/hand/hand.json", R"({
            "rect": {"sizeDelta": [300, 100]},
            "components": [{"type": "Card", "next": "second"}],
            "children": [{"name": "second", "active": false, "components": [
                {"type": "Card", "side": "Face", "rank": 13, "tint": "#ff000080",
                 "picture": "ui/atals/poker.assetbundle:ace"}]}]})");
    }

    void Source(const std::string& name, std::string_view content) { folder.Write("sources/" + name, content); }

    // Packs what has been written so far; a Source call after this reaches no bundle. `R` and `ab`
    // are globals so that later Lua chunks can use them.
    void Publish() {
        sandbox::PackBundles(folder / "sources", settings.streamingAssetsPath);
        Lua("R = Host.ResourceManager R.Init() ab = Host.ABManager() ab:Initialize()");
    }

    // Timers are updated before each look at the condition, with zero elapsed time.
    bool TickUntil(const std::string& condition) {
        return StepUntil([&] {
            TimerManager::Update(0);
            return Eval<bool>(condition);
        });
    }
};

TEST_F(AssetsTest, TemplateComesWithItsDependenciesAndItsReferences) {
    Publish();
    // The source folder is in lower case, so this also shows that the case of a bundle name does
    // not matter.
    EXPECT_EQ(Show("table.unpack(R.GetGetAllDependencies('UI/Hand'))"), "ui/atals/poker.assetbundle");
    const SceneObject& hand = Eval<SceneObject&>("R.GetSceneObjectInstance('UI/Hand', 'hand')");
    EXPECT_EQ(SceneObject::Find("hand"), &hand);
    EXPECT_EQ(hand.GetRectTransform().GetRect().width, 300);

    const Card& second = *hand.GetComponent<Card>()->next;
    EXPECT_EQ(second.GetTransform().Parent(), &hand.GetTransform());
    EXPECT_FALSE(second.GetSceneObject().ActiveSelf());
    EXPECT_EQ(second.side, Card::Side::Face);
    // The tint "#ff000080" ends in the alpha: 0x80 is 128, hence 128 / 255.
    EXPECT_EQ(second.tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(second.picture->GetRect(), (Rect{4, 0, 4, 4}));
    // Compares pointers: the template and the atlas lookup must share one Sprite object.
    EXPECT_EQ(second.picture, ResourceManager::LoadAtlasSprite("any", "ace"));

    EXPECT_EQ(Show("R.GetText('ui/hand', 'rules'), #R.GetBytes('ui/hand', 'rules'), R.GetBytes('ui/hand', 'none')"),
              "规则, 9, nil");
    EXPECT_EQ(Show("R.GetSceneObjectInstance('ui/hand', 'none'), R.LoadAtlasSprite('any', 'king')"), "nil, nil");
    EXPECT_EQ(log.TakeErrors("创建的文件不存在:none"), 1);
    // A single lookup of 'king' is expected to leave two matching lines.
    EXPECT_EQ(log.Count("图片名:king;在图集中找不到"), 2);
}

TEST_F(AssetsTest, ADamagedAtlasEntryCostsItsOwnSpriteAlone) {
    // Four kinds of damage: a PNG signature with no picture behind it, a sprite list without its
    // picture, a rectangle 99 wide on a picture 8 wide, and a list that is not valid JSON.
    Source("ui/atals/poker/torn.png", "\x89PNG\r\n\x1A\n torn");
    Source("ui/atals/poker/ghost.sprites", R"({"sprites": [{"name": "joker", "rect": [0, 0, 4, 4]}]})");
    Source("ui/atals/poker/wide.sprites", R"({"sprites": [{"name": "wide", "rect": [0, 0, 99, 4]}]})");
    Source("ui/atals/poker/wide.png", AsText(EncodePng(Picture(8, 4))));
    Source("ui/atals/poker/broken.sprites", "{");
    Publish();
    // Six lookups in the same atlas, yet each damaged entry below may be reported just once.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(Show("R.LoadAtlasSprite('hand', 'ace') == R.GetSprite('ui/atals/poker', 'ace')"), "true");
    }
    for (const char* damaged : {"torn.png", "joker", "wide", "broken.sprites"}) {
        EXPECT_EQ(log.TakeErrors(damaged), 1) << damaged;
    }
    EXPECT_FALSE(log.Has("AssetBundle load failed"));
}

TEST_F(AssetsTest, ALoadedBundleReadsItsOwnFileAndHoldsNoCopyOfIt) {
    // Incompressible, so that the file is as long as its content.
    Bytes noise(24 << 20);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    ZipWriter writer;
    writer.Add("noise.bytes", noise, ZipWriter::Method::Store);
    writer.Add("title.txt", ToBytes("old"), ZipWriter::Method::Store);
    Publish();
    // Written after Publish and straight into the output folder, so this bundle does not pass
    // through the packer.
    const std::string path = settings.streamingAssetsPath + "/ui/big.assetbundle";
    Files::Replace(path, writer.Finish());

    const int64_t before = HeapBytes();
    Lua("big = ab:LoadAssetBundle('ui/big')");
    // The content is 24 MiB, so a copy on the heap would exceed this bound six times over.
    EXPECT_LT(HeapBytes() - before, 4 << 20);

    // An update renames another file over it; the loaded bundle goes on reading the one it opened.
    ZipWriter replacement;
    replacement.Add("title.txt", ToBytes("new"), ZipWriter::Method::Store);
    Files::Replace(path, replacement.Finish());
    // The replacement has no noise entry at all, so both answers can come only from the file that
    // was opened first.
    EXPECT_EQ(Show("ab:LoadTextAsset('ui/big', 'title').Text, #ab:LoadTextAsset('ui/big', 'noise').Bytes"),
              "old, " + std::to_string(noise.size()));
}

TEST_F(AssetsTest, FaultyTemplateIsCountedAndNamesFileAndField) {
    // The index of a case is the name of its template, and some cases rely on it: "@5" stands at
    // index 5, and the last two-part messages name 7 and 9. A case inserted before them shifts
    // those numbers.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"components": [{"type": "Card", "rank": 256}]})", ".Card.rank: expected an integer from 0 to 255"},
        {R"({"components": [{"type": "Card", "side": 1}]})", ".Card.side: expected one of Back, Face"},
        {R"({"components": [{"type": "Card", "rnak": 1}]})", ".Card: there is no field 'rnak'"},
        {R"({"components": [{"type": "Card", "next": "x"}]})", ".Card.next: there is no object 'x'"},
        {R"({"components": [{"type": "Card", "picture": "cut"}]})", "bad.assetbundle:cut.png: "},
        {R"({"components": [{"type": "Card", "spare": "@5"}]})", "5.json: it refers to itself"},
        {R"({"components": [{"type": "Crad"}]})", "there is no component 'Crad'"},
        {R"({"children": [{"name": "a", "rect": {"pivot": [1]}}]})", "7/a.rect.pivot: expected a list of 2 numbers"},
        {R"({"children": [3]})", "expected an object"},
        {R"({"children": [)", "9.json: "},
    };
    // Forty bytes hold the PNG signature and the whole header chunk, 8 + 25 = 33, and then break
    // off inside the next chunk.
    Source("bad/cut.png", AsText(EncodePng(Picture(8, 8))).substr(0, 40));
    for (size_t i = 0; i < std::size(cases); ++i) Source("bad/" + std::to_string(i) + ".json", cases[i].first);
    Publish();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The counter runs on over the cases, so i + 1 means that each faulty template adds
        // exactly one.
        EXPECT_EQ(Show("ab:LoadAsset('bad', '" + std::to_string(i) + "'), ab.FailedAssetBundleLoadCount"),
                  "nil, " + std::to_string(i + 1));
        EXPECT_EQ(log.TakeErrors(cases[i].second), 1) << cases[i].first;
    }
}

TEST_F(AssetsTest, MissingOrDamagedBundleIsCountedAndItsWaitersAreStillCalled) {
    Publish();
    // Replaces the packed bundle with one that begins like a zip archive but has no usable
    // content.
    folder.Write("content/ui/hand.assetbundle", "PK\x03\x04 cut short");
    Lua(R"(calls = 0
           assert(ab:LoadAssetBundle("ui/hand") == nil)
           ab:LoadAssetBundleAsyncByLua("ui/none", function() calls = calls + 1 end)
           ab:LoadAssetBundleAsyncByLua("ui/hand", function() calls = calls + 1 end))");
    ASSERT_TRUE(TickUntil("calls == 2"));
    // Three failures: ui/hand in the direct call, ui/hand again in the background, and ui/none. A
    // failure is not remembered, so the damaged file is tried twice and logged twice.
    EXPECT_EQ(Show("ab.FailedAssetBundleLoadCount, ab.PendingAsyncLoadCount"), "3, 0");
    EXPECT_EQ(log.TakeErrors("AssetBundle load returned null: "), 2);
    EXPECT_EQ(log.TakeErrors("AssetBundle file does not exist: "), 1);
}

TEST_F(AssetsTest, WaitersShareOneLoadAndOneThatFailsStopsNoOther) {
    Publish();
    // Two spellings of one bundle name, and the same Lua function registered under both. The
    // direct load in between returns the bundle but calls no waiter: `order` is still empty and
    // one load is pending.
    Lua(R"(order = ""
           local function first() order = order .. "1" error("broken waiter") end
           ab:LoadAssetBundleAsyncByLua("ui/hand", first)
           ab:LoadAssetBundleAsyncByLua("UI/HAND.assetbundle", first)
           ab:LoadAssetBundleAsync("ui/hand", function() order = order .. "2" end)
           bundle = ab:LoadAssetBundle("ui/hand")
           assert(bundle and order == "" and ab.PendingAsyncLoadCount == 1))");
    // "12" rather than "112": the function registered twice is called once, and the error it
    // raises does not keep the next waiter from its turn.
    ASSERT_TRUE(TickUntil("order == '12'"));
    EXPECT_EQ(log.TakeErrors("AssetBundle completion callback failed: ui/hand.assetbundle"), 1);
    // With the bundle loaded, the callback runs inside the call and no further load is counted.
    // After the unload one bundle is left, the atlas that ui/hand depends on; the peak of 2 was
    // both together.
    Lua(R"(ab:LoadAssetBundleAsyncByLua("ui/hand", function() order = "at once" end)
           assert(order == "at once" and ab:LoadAssetBundle("ui/hand") == bundle and ab.CompletedAsyncLoadCount == 1)
           bundle:Unload(true)
           assert(not ab:HaveBundle("ui/hand.assetbundle") and ab.BundleCount == 1 and ab.PeakBundleCount == 2))");
}

TEST_F(AssetsTest, BundleIsLoadedOnceAndOutlivesTheManagerThatAScriptDropped) {
    Publish();
    Lua(R"(template = ab:LoadAsset("ui/hand", "hand")
           ab = nil
           collectgarbage()
           assert(template.Name == "hand")
           R.CreateAssetBundleAsyncByLua("ui/hand", function() again = R.GetSceneObjectTemplate("ui/hand", "hand") end))");
    // Equality here means the same object, so the second request must not have loaded the template
    // again.
    EXPECT_TRUE(TickUntil("again == template"));
}

TEST_F(AssetsTest, StoppingInTheMiddleOfALoadLetsGoOfItsWaiters) {
    Publish();
    // The callback becomes the sole owner of this pointer. The weak one can expire only if the
    // pending waiter is destroyed, and the callback itself fails the test if it is ever called.
    auto captured = std::make_shared<int>();
    const std::weak_ptr watched = captured;
    ResourceManager::CreateAssetBundleAsync("ui/hand", [kept = std::move(captured)] { ADD_FAILURE(); });
    Restart();
    EXPECT_TRUE(watched.expired());
}

TEST_F(AssetsTest, ManifestIsReadAnewAndItsVariantsFollowThePreference) {
    Source("manifest/AssetBundleManifest.json", R"({"bundles": {"a": {"dependencies": ["b.sd", "c"]},
        "b.sd": {"variant": true}, "b.hd": {"variant": true}, "c.hd": {"variant": true}}})");
    Publish();
    // The manager reads its manifest from a bundle named StreamingAssets, so the packed one is
    // moved there. `ab` was initialized before the move, hence the new manager.
    Files::Move(folder / "content/manifest.assetbundle", folder / "content/StreamingAssets");
    const auto manager = std::make_shared<ABManager>();
    EXPECT_THAT(manager->GetAllDependencies("a"), ::testing::IsEmpty());
    EXPECT_EQ(log.TakeErrors("AssetBundle manifest is not initialized."), 1);

    manager->Initialize();
    EXPECT_THAT(manager->GetAssetbundleDependencies("a"), ::testing::ElementsAre("b.sd", "c"));
    SetGlobal("manager", manager);
    Lua("manager.variants = {'4k', 'hd', 'sd'}");
    // No 4k variant exists, so b.sd gives way to b.hd, the next in preference. "c" names no
    // variant and stays as it is, although c.hd exists.
    EXPECT_EQ(Show("table.concat(manager.variants, ' '), table.concat(manager:GetAssetbundleDependencies('a'), ' ')"),
              "4k hd sd, b.hd c");
}

// Each template names the other's bundle, which is enough to make the two depend on each other.
// The asset x exists in neither, but only bundles are loaded here, so nothing counts as failed.
TEST_F(AssetsTest, DependencyCycleEnds) {
    Source("a/a.json", R"({"tag": "b.assetbundle:x"})");
    Source("b/b.json", R"({"tag": "a.assetbundle:x"})");
    Publish();
    Lua("ab:LoadAssetBundleAsync('a', nil)");
    ASSERT_TRUE(TickUntil("ab.PendingAsyncLoadCount == 0"));
    EXPECT_EQ(Show("ab.BundleCount, ab.FailedAssetBundleLoadCount"), "2, 0");
}

TEST_F(AssetsTest, OnlyUnusedAssetsAreUnloadedAndDestroyedOnesLoadAfresh) {
    Publish();
    auto sprite = ResourceManager::GetSprite("ui/atals/poker", "ace");
    // This reference does not keep the texture alive; it turns false once the texture is
    // destroyed.
    const Ref<Texture2D> texture = *sprite->GetTexture();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(sprite, ResourceManager::GetSprite("ui/atals/poker", "ace"));
    // Drops the last use held by the test, so the second sweep may take the sprite's texture,
    // which the first had to leave.
    sprite.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_FALSE(texture);

    // Repeated lookups give the same material until it is destroyed; the next one must then bring
    // a live object, not the dead one.
    Lua(R"(local felt = R.GetMaterial("ui/hand", "felt")
           assert(felt == R.GetMaterial("ui/hand", "felt"))
           Ploxa.Object.DestroyImmediate(felt)
           assert(R.GetMaterial("ui/hand", "felt").Name == "felt"))");
}

}  // namespace
}  // namespace torvane

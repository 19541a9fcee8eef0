// What is decoded, laid out and shown.
#include "base/json.h"
#include "base/text.h"
#include "engine/bundles/asset_bundle.h"
#include "engine/bundles/asset_kinds.h"
#include "engine/bundles/scene_document.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/codecs/gif.h"
#include "engine/codecs/mp3.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "fuzz.h"
#include "sandbox/made_media.h"
#include "stage.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/rich_text.h"

namespace torvane::fuzz {
namespace {

Transform& MakeCanvas() {
    SceneObject::Create("Camera").AddComponent<Camera>();
    SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    return SceneObject::Create("Canvas").AddComponent<Canvas>().GetTransform();
}

std::shared_ptr<AssetBundle> OpenBundle(std::string_view archive) {
    return std::make_shared<AssetBundle>("probe.assetbundle", ZipReader::FromBytes(ToBytes(archive)));
}

void LoadEverything(AssetBundle& bundle) {
    for (const AssetKind& kind : AssetKinds()) Passes([&] { bundle.LoadAsset("probe", *kind.type); });
    Passes([&] { bundle.LoadAllSprites(); });
    Passes([&] { bundle.LoadTemplate("probe"); });
}

// The first byte chooses the label's settings.
const Offer richText("rich-text", [] {
    const auto stage = std::make_shared<Stage>();
    Transform& canvas = MakeCanvas();
    const auto make = [&]() -> SceneObject& { return SceneObject::Create("label", &canvas); };
    RichText& bubble = make().AddComponent<RichText>();
    bubble.fromFlag = "chat";
    const std::vector<Text*> labels{&make().AddComponent<Text>(), &make().AddComponent<EmojiText>(),
                                    &make().AddComponent<RichText>(), &bubble};
    const auto run = [stage, labels](std::string_view input) {
        if (input.empty()) return;
        Text& label = *labels[input[0] & 3];
        label.SetBestFit(input[0] & 4);
        label.SetHorizontalOverflow(input[0] & 8 ? HorizontalWrap::Overflow : HorizontalWrap::Wrap);
        label.SetVerticalOverflow(input[0] & 16 ? VerticalWrap::Overflow : VerticalWrap::Truncate);
        label.SetAlignment(input[0] & 32 ? TextAnchor::MiddleCenter : TextAnchor::UpperLeft);
        label.SetText(DecodeUtf8(AsBytes(input.substr(1))));
        stage->Step();
        label.SetText("");
    };
    return Target{{"0<b>a</b> <i>\u4e2d</i>\n<size=40><color=#ff000080>b</color></size><color=red><sprite=3>",
                   "1a[smile] [b]<b>[smile]</b>", "2<quad name=rose|40|20 size=40 width=1 />a",
                   "3<quad name=p98 size=1% width=50% />a<quad name=p99 size=40 width=1 />"},
                  run,
                  nullptr,
                  1024};
});

// The input is tried as an archive, as the manifest, and as the file of each kind of asset. A checksum would keep most
// changes inside an archive from the decoders.
const Offer bundle("bundle", [] {
    const FileTree assets = SampleAssets();
    const auto run = [stage = std::make_shared<Stage>(), assets](std::string_view input) {
        Passes([&] { LoadEverything(*OpenBundle(input)); });
        Passes([&] { AssetBundleManifest::Parse(input).GetAllDependencies("a"); });
        const auto with = [&](std::initializer_list<std::string> names) {
            FileTree files = assets;
            for (const std::string& name : names) files[name] = input;
            LoadEverything(*OpenBundle(Zip(files)));
        };
        if (input.starts_with('{')) {
            with({"probe.sprites"});
            with({"probe.material"});
        } else {
            with({"probe.png", "probe.wav", "probe.ttf"});
        }
    };
    Seeds seeds{Zip(assets), std::string(AsText(EncodeJpeg(Picture(8, 8)))),
                R"({"bundles":{"a":{"dependencies":["b","c"]},"b":{"dependencies":["a"]},"c":{}}})"};
    for (const auto& [name, content] : assets) seeds.push_back(content);
    return Target{seeds, run, MutateJson};
});

// Builds the template, puts it on a canvas and plays with it.
const Offer templates("template", [] {
    Seeds seeds;
    {
        const Stage stage;
        for (const auto& [name, document] : SampleTemplates()) seeds.push_back(document);
    }
    const auto run = [archive = Zip(SampleAssets())](std::string_view input) {
        const Json document = ParseJson(input);
        Stage stage;
        const auto assets = OpenBundle(archive);
        Instantiate(BuildTemplate(document, "probe", *assets), &MakeCanvas());
        stage.Step(2);
        stage.Touch();
        BuildScene({{"objects", Json::array({document})}}, *assets);
        stage.Step(2, 0.3);
    };
    // Changed bytes seldom leave a document that builds.
    const auto mutate = [](std::string& input, Dice& dice) {
        return MutateJson(input, dice) || MutateJson(input, dice);
    };
    return Target{seeds, run, mutate, 16384};
});

const Offer gif("gif", [] {
    const auto run = [](std::string_view file) {
        GifReader reader(AsBytes(file));
        // A large screen is within the rules, and would only slow the search.
        if (int64_t{reader.Width()} * reader.Height() > 1 << 16) return;
        while (const auto frame = reader.Next()) {
            Expect(frame->picture.Width() == reader.Width() && frame->picture.Height() == reader.Height(),
                   "a frame is the whole picture");
        }
    };
    Expect(Passes([&] { run(SampleGif()); }), "the seed is a valid GIF");
    return Target{{SampleGif()}, run};
});

const Offer mp3("mp3", [] {
    const auto run = [](std::string_view file) {
        const DecodedSound sound = DecodeMp3(AsBytes(file));
        Expect(sound.channels > 0 && sound.samples.size() % sound.channels == 0, "every channel is whole");
    };
    return Target{{std::string(AsText(sandbox::EncodeMp3(sandbox::Hum("a"))))}, run};
});

}  // namespace
}  // namespace torvane::fuzz

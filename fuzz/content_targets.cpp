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
#include "script_writer.h"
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

// The first byte chooses the label's settings. Each input has an engine of its own: the glyphs of earlier inputs would
// fill the font's atlas, and once it is as large as it may be, almost every input would empty and redraw it.
const Offer richText("rich-text", [] {
    const auto run = [](std::string_view input) {
        if (input.empty()) return;
        Stage stage;
        SceneObject& object = SceneObject::Create("label", &MakeCanvas());
        const int kind = input[0] & 3;
        Text& label = kind == 0   ? object.AddComponent<Text>()
                      : kind == 1 ? static_cast<Text&>(object.AddComponent<EmojiText>())
                                  : object.AddComponent<RichText>();
        if (kind == 3) static_cast<RichText&>(label).fromFlag = "chat";
        label.SetBestFit(input[0] & 4);
        label.SetHorizontalOverflow(input[0] & 8 ? HorizontalWrap::Overflow : HorizontalWrap::Wrap);
        label.SetVerticalOverflow(input[0] & 16 ? VerticalWrap::Overflow : VerticalWrap::Truncate);
        label.SetAlignment(input[0] & 32 ? TextAnchor::MiddleCenter : TextAnchor::UpperLeft);
        label.SetText(DecodeUtf8(AsBytes(input.substr(1))));
        stage.Step();
        label.SetText("");
        stage.Step();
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

// An input that is no GIF file describes one, which the sandbox encodes: giflib decodes it without our coverage, and
// would refuse almost any change of its compressed bytes. So the search is about our own part: frames at any place and
// of any size over the screen, each disposal, transparency, interlacing, and indices that the palette lacks.
std::string DescribedGif(std::string_view description) {
    using Gif = sandbox::Gif;
    Choices choices(description);
    const std::vector<Color32> colours{{0, 0, 0, 255}, Color32::White(), {200, 40, 40, 255}, {40, 40, 200, 255}};
    const auto palette = [&] { return std::vector(colours.begin(), colours.begin() + 1 + choices.Below(4)); };
    Gif gif{.width = 1 + static_cast<int>(choices.Below(40)), .height = 1 + static_cast<int>(choices.Below(40))};
    gif.palette = palette();
    if (!choices.OneIn(3)) gif.loopCount = static_cast<int>(choices.Below(3));
    for (size_t frame = 0, count = 1 + choices.Below(6); frame < count; ++frame) {
        Gif::Frame& next = gif.frames.emplace_back(Gif::Frame{
            .width = 1 + static_cast<int>(choices.Below(48)),
            .delay = static_cast<int>(choices.Below(3)),
            .left = static_cast<int>(choices.Below(48)),
            .top = static_cast<int>(choices.Below(48)),
            .disposal = static_cast<Gif::Disposal>(1 + choices.Below(3)),
            .transparent = static_cast<int>(choices.Below(5)) - 1,
            .interlaced = choices.OneIn(2),
        });
        if (choices.OneIn(3)) next.palette = palette();
        const size_t height = 1 + choices.Below(48), first = choices.Below(5), step = choices.Below(5);
        for (size_t pixel = 0; pixel < height * next.width; ++pixel) {
            next.pixels.push_back(static_cast<uint8_t>((first + pixel * step + pixel / next.width) % 5));
        }
    }
    return std::string(AsText(gif.Encode()));
}

const Offer gif("gif", [] {
    const auto run = [](std::string_view input) {
        const std::string file = input.starts_with("GIF") ? std::string(input) : DescribedGif(input);
        GifReader reader(AsBytes(file));
        // A large screen is within the rules, and would only slow the search.
        if (int64_t{reader.Width()} * reader.Height() > 1 << 16) return;
        while (const auto frame = reader.Next()) {
            Expect(frame->picture.Width() == reader.Width() && frame->picture.Height() == reader.Height(),
                   "a frame is the whole picture");
        }
    };
    Expect(Passes([&] { run(SampleGif()); }), "the seed is a valid GIF");
    Seeds seeds{SampleGif()};
    for (Dice dice; seeds.size() < 8;) {
        std::string& description = seeds.emplace_back(Choices::Size * 2, '\0');
        for (char& byte : description) byte = static_cast<char>(dice() >> 8);
    }
    return Target{seeds, run};
});

// mpg123 decodes, without our coverage; what is ours is the format's staying the same, the limit and the cut.
const Offer mp3("mp3", [] {
    const auto run = [](std::string_view file) {
        const DecodedSound sound = DecodeMp3(AsBytes(file));
        Expect(sound.channels > 0 && sound.samples.size() % sound.channels == 0, "every channel is whole");
    };
    const std::string file(AsText(sandbox::EncodeMp3(sandbox::Hum("a"))));
    return Target{{file, file + file.substr(0, file.size() / 2), file + "TAG" + std::string(125, ' ')}, run};
});

}  // namespace
}  // namespace torvane::fuzz

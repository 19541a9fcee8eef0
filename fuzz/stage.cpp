/*
 * Runs an engine on emptied folders and a clock that moves only when told, and makes the sample
 * files that scripts load. A Stage prepares the folders before its engine starts, then wires the
 * host; Step and Touch move it on frame by frame. The templates need such an engine to be running,
 * because they are learned from live components: FieldWriter puts each one on a scrap object, has
 * it describe its fields, and turns these into JSON. Samples refer to each other by the name
 * "probe", so a rename in one place has to be followed in the others.
 */
#include "stage.h"

#include <fmt/core.h>

#include "base/files.h"
#include "base/json.h"
#include "boot/wiring.h"
#include "engine/canvas/image.h"
#include "engine/codecs/picture.h"
#include "engine/codecs/zip.h"
#include "engine/devices/audio.h"
#include "engine/render/font.h"
#include "engine/render/mesh.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_object.h"
#include "engine/web/network_settings.h"
#include "fuzz.h"
#include "sandbox/made_media.h"

namespace torvane::fuzz {
namespace {

using namespace std::string_literals;

// Deleting the folder first keeps what one input wrote from reaching the next. It runs while the
// Stage's engine is being constructed, so the engine never sees the old files.
ApplicationSettings EmptyFolders(RuntimePlatform platform) {
    const std::string root = ScratchFolder() + "/app";
    Files::DeleteFolder(root);
    Files::CreateFolder(root + "/content");
    // A small screen, since scripts capture it.
    return {.platform = platform,
            .persistentDataPath = root + "/data",
            .streamingAssetsPath = root + "/content",
            .screenWidth = 320,
            .screenHeight = 180};
}

Json Node(const std::string& name, Json components) {
    return {{"name", name}, {"rect", {{"sizeDelta", {300.0, 200.0}}}}, {"components", std::move(components)}};
}

// Writes down the fields that it is shown, and makes up a child for each link.
class FieldWriter final : public Fields {
public:
    // Adds the component to `scrap` to learn its fields.
    Json Write(SceneObject& scrap, const std::string& name) {
        // Only the fields start afresh. The children stay from one call to the next, so the links
        // of a companion and of its component get different numbers and can sit under one object.
        fields = {{"type", name}};
        // `at` throws for a name that the catalog lacks, so every companion named in
        // SampleTemplates must be a listed component.
        scrap.AddComponent(*Slot<ComponentCatalog>().Types().at(name)).Describe(*this);
        return fields;
    }

    Json children = Json::array();

private:
    // `place` is a path from the top of `fields`, and what it names is created when missing.
    // Entering a field "a" and then item 1 writes at /a/1, and each Leave takes off one part.
    Json& Current() { return fields[place]; }

    bool Enter(std::string_view name) override {
        place /= std::string(name);
        return true;
    }
    void EnterItem(size_t index) override { place /= index; }
    void Leave() override { place.pop_back(); }

    void Flag(bool& value) override { Current() = value; }
    void Integer(int64_t& value, int64_t, int64_t) override { Current() = value; }
    // A new component's text is often empty, and "probe" in its stead names something that exists
    // among the samples.
    void Text(std::string& value) override { Current() = value.empty() ? "probe" : value; }
    void Choice(size_t& index, std::span<const std::string_view> names) override { Current() = names[index]; }
    void Numbers(std::span<float> values) override {
        // A single number stands alone, and two or more become an array.
        Current() = values.size() == 1 ? Json(values[0]) : Json(std::vector(values.begin(), values.end()));
    }
    void Colour(Color&) override { Current() = {1.0, 1.0, 1.0, 1.0}; }
    void Rotation(Quaternion&) override { Current() = {0.0, 0.0, 0.0}; }
    void ListLength(size_t& length) override {
        // The length is the caller's own variable, so raising it gives even an empty list two
        // items to describe. The array is put in place before them.
        length = std::max<size_t>(length, 2);
        Current() = Json::array();
    }
    void Link(Object*&, const ComponentType* type) override {
        // The child gets the components that the catalog lists under the wanted type, or an Image
        // if there are none. Their own fields are not written, so a component that links to its
        // own type does not go on forever.
        Json components = Json::array();
        for (const auto& [name, listed] : Slot<ComponentCatalog>().Types()) {
            if (listed == type) components.push_back({{"type", name}});
        }
        if (components.empty()) components.push_back({{"type", "Image"}});
        const std::string name = fmt::format("link{}", children.size());
        children.push_back(Node(name, components));
        children.back()["children"] = Json::array({Node("probe", Json::array()), Node("probe", Json::array())});
        // The path starts below the template's root, at the object named "probe" that
        // SampleTemplates hangs these children on: the third link becomes "probe/link2".
        Current() = "probe/" + name;
    }
    void AssetLink(std::shared_ptr<Asset>&, const std::type_info& type) override {
        Current() = type == typeid(Font) ? Json() : Json(type == typeid(Mesh) ? "builtin:Quad" : "probe");
    }

    Json fields;
    Json::json_pointer place;
};

}  // namespace

Stage::Stage(RuntimePlatform platform) : engine(EmptyFolders(platform), clock) {
    Slot<NetworkSettings>().connectTo.push_back(ConnectMapping::Parse("unused.example:1:127.0.0.1:1"));
    WireHost();
}

void Stage::Step(int frames, double seconds) {
    for (int frame = 0; frame < frames; ++frame) {
        // The clock moves before the frame, so the frame already sees the new time. The seconds
        // are for each frame, not for all: Step(3, 0.3) passes 0.9 seconds.
        clock.Advance(seconds);
        engine.RunFrame();
    }
}

void Stage::Touch() {
    using Pointer = Input::PointerEvent;
    // On the starting screen of 320 by 180 the middle is (160, 90), and the drag ends at (100,
    // 130).
    const Vector2 middle = Screen::Size() / 2.0f, aside = middle + Vector2(-60, 40);
    for (const Input::Event& event :
         std::initializer_list<Input::Event>{Pointer{Pointer::Kind::Down, middle}, Pointer{Pointer::Kind::Up, middle},
                                             Input::TextEvent{"a"}, Pointer{Pointer::Kind::Down, middle},
                                             Pointer{Pointer::Kind::Move, aside}, Pointer{Pointer::Kind::Up, aside}}) {
        // A frame follows each event, so the press, the release and the text are taken in one
        // after another. The tap comes before the text so that a field in the middle can be chosen
        // to receive it.
        Input::Post(event);
        Step();
    }
}

// A new file each time. A rename over a file, or cutting one short, makes the file system write it out at once, and the
// search would wait on the disk at every input.
void WriteFile(const std::string& path, std::string_view content) {
    Files::CreateFolder(Files::FolderOf(path));
    Files::Delete(path);
    Files::File file(path, Files::File::Mode::Truncate);
    file.Write(AsBytes(content));
    file.Close();
}

std::string Zip(const FileTree& files, bool compressed) {
    ZipWriter archive;
    for (const auto& [name, content] : files) {
        archive.Add(name, ToBytes(content), compressed ? ZipWriter::Method::Deflate : ZipWriter::Method::Store);
    }
    return std::string(AsText(archive.Finish()));
}

std::string SampleGif() {
    using Gif = sandbox::Gif;
    // The same six palette indices make 3 by 2 pixels in the first frame and 2 by 3 in the others.
    // All are smaller than the 4 by 4 picture, and between them they differ in disposal, offset,
    // transparency and interlacing.
    const Bytes stripes{0, 1, 1, 0, 0, 1};
    const Gif gif{.width = 4,
                  .height = 4,
                  .palette = {{0, 0, 0, 255}, Color32::White()},
                  .frames = {{.width = 3, .pixels = stripes, .delay = 5, .disposal = Gif::Disposal::Clear},
                             {.width = 2, .pixels = stripes, .left = 1, .disposal = Gif::Disposal::Restore},
                             {.width = 2, .pixels = stripes, .transparent = 0, .interlaced = true}},
                  .loopCount = 2};
    return std::string(AsText(gif.Encode()));
}

FileTree SampleAssets() {
    // The `s` suffix keeps the zero bytes; made from a plain literal, the string would end at the
    // first of them.
    const std::string monoSixteenBits = "fmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0"s;
    return {
        {"probe.png", std::string(AsText(EncodePng(Picture(8, 8, Color32::White()))))},
        {"probe.sprites",
         R"({"sprites":[{"name":"probe","rect":[0.0,0.0,8.0,8.0],"pivot":[0.5,0.5],"border":[2.0,2.0,2.0,2.0]}]})"},
        {"probe.material", R"({"shader":"UI/Default","textures":[{"name":"_MainTex","value":"probe"}],)"
                           R"("colors":[{"name":"_Color","value":"#2f7d4f"}],"floats":[{"name":"a","value":1.5}],)"
                           R"("vectors":[{"name":"b","value":[0.0,1.0,2.0,3.0]}]})"},
        {"probe.wav", "RIFF\x64\0\0\0WAVE"s + monoSixteenBits + "data\x40\0\0\0"s + std::string(0x40, '\x20')},
        {"probe.bytes", SampleGif()},
        {"probe.json", ToJsonText(Node("probe", Json::array({{{"type", "Image"}, {"sprite", "probe"}}})))},
    };
}

FileTree SampleTemplates() {
    // What a component looks for on its own object.
    const std::map<std::string, std::string> companions{{"AnimatedGifTexture", "RawImage"},
                                                        {"ButtonEventListener", "Button"},
                                                        {"CameraUtil", "Camera"},
                                                        {"DragListener", "UIForDrag"},
                                                        {"DropdownEventListener", "Dropdown"},
                                                        {"InputFieldEventListener", "InputField"},
                                                        {"MJAnimatorController", "Animator"},
                                                        {"NativeEditBox", "InputField"},
                                                        {"PageView", "ScrollView"},
                                                        {"ParticleSystemRenderer", "ParticleSystem"},
                                                        {"ScaleParticles", "ParticleSystem"},
                                                        {"ScreenCap", "Camera"},
                                                        {"ScrollRectEventListener", "ScrollView"},
                                                        {"SliderEventListener", "Slider"}};
    FileTree templates;
    for (const auto& [name, type] : Slot<ComponentCatalog>().Types()) {
        SceneObject& scrap = SceneObject::CreateTemplate(name);
        const auto companion = companions.find(name);
        Json components = Json::array();
        FieldWriter writer;
        // The companion is added to the same scrap object first, so it is already there when the
        // component itself is added, and it precedes the component in the template too.
        if (companion != companions.end()) components.push_back(writer.Write(scrap, companion->second));
        components.push_back(writer.Write(scrap, name));
        // Asked once both are in place, so an Image is added only if neither of them is a Graphic.
        if (!scrap.GetComponent<Graphic>()) components.push_back({{"type", "Image"}});
        // All that is needed is JSON by now, so the scrap object goes at once and does not linger
        // in the scene.
        DestroyImmediate(&scrap);

        Json inner = Node("probe", components);
        inner["children"] = writer.children;
        inner["children"].push_back(Node("probe", Json::array({{{"type", "Text"}, {"text", "probe"}}})));
        if (name == "UILoopScroller") {
            inner["children"].push_back(Node("Viewport", Json::array()));
            inner["children"].back()["children"].push_back(Node("Content", Json::array()));
        }
        // The component's object has to be a direct child of this root and be called "probe", for
        // both the scroll view's content and the paths written by Link lead there.
        Json root = Node("probe", Json::array({{{"type", "ScrollView"}, {"content", "probe"}}}));
        root["children"] = Json::array({inner});
        templates[name + ".json"] = ToJsonText(root);
    }
    return templates;
}

}  // namespace torvane::fuzz

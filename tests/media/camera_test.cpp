/*
 * Puts simulated lenses in front of the camera components and looks at what comes out: texts noted
 * by Lua handlers, pixels on the screen, and picture files on disk. The fixtures build the canvas
 * and the lenses first, then the components under test; a test sets a picture, steps frames and
 * compares. Drawn QR codes are also read by zbar, so that an error shared by the project's own
 * writer and reader would still show. Pictures and the screen are counted from the lower left.
 */
#include <zbar.h>

#include <cmath>

#include "base/files.h"
#include "core/util_files.h"
#include "engine/codecs/qr.h"
#include "engine/devices/simulated_cameras.h"
#include "media/chat_camera.h"
#include "media/qr_scanner.h"
#include "media_test.h"
#include "support/phone/recording_phone.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

using namespace ::testing;

constexpr Color32 Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255};

// What a reader that shares no code with ours makes of the picture.
std::string ReadIndependently(const Picture& picture) {
    GreyPicture grey;
    grey.TakeBlueOf(picture);
    // zbar borrows the levels instead of copying them, so grey has to outlive the scan.
    zbar::Image image(grey.width, grey.height, "Y800", grey.levels.data(), grey.levels.size());
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // The scan returns the number of symbols, or a negative number on failure. Anything but
    // exactly one gives the empty text.
    return scanner.scan(image) == 1 ? image.symbol_begin()->get_data() : "";
}

bool IsTurned(const Component& component, Vector3 degrees) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 0.9999 allows about 1.6 degrees. The sign is dropped because q and -q are the same rotation.
    return std::abs(glm::dot(component.GetTransform().LocalRotation(), FromEuler(degrees))) > 0.9999f;
}

class CameraTest : public WithUi<WithPixels<MediaTest>> {
protected:
    // The members below are initialised before this body runs, so the canvas and the lenses are in
    // place before a derived fixture adds its components.
    CameraTest() { SetGlobal("canvas", &canvas.GetSceneObject()); }

    void Face(Picture picture, size_t lens = 0) {
        cameras->lenses[lens].picture = std::make_shared<Picture>(std::move(picture));
    }

    Canvas& canvas = MakeCanvas();
    std::shared_ptr<SimulatedCameras> cameras = SimulatedCameras::Install();
};

// Wires three components into a chain: the decoder takes its pictures from the device, the scanner
// takes its texts from the decoder, and note writes down what the scanner hands on.
class Scanner : public CameraTest {
protected:
    Scanner() {
        log.AllowErrors("qrScanFinished======================1:");
        SetGlobal("img", &MakeRect("preview", canvas, {0, 0, 1, 1}).AddComponent<Image>());
        Lua(R"lua(
            device = canvas:AddComponent(Host.CameraDeviceController)
            decoder = canvas:AddComponent(Host.QRCodeDecodeController)
            scanner = canvas:AddComponent(Host.QRCodeScaner)
            device.img, decoder.cameraDeviceController = img, device
            scanner.qrController, scanner.onScanCompleteHandler = decoder, note
        )lua");
        decoder = Eval<QRCodeDecodeController*>("decoder");
    }

    // Lets that much time pass, and every decode that it starts end.
    void Scan(double seconds) {
        // Subtracting 0.1 is not exact in binary, so the loop can run once more than expected: 0.5
        // gives six steps, 0.3 gives three. Tests may count on a least time, not on a number of
        // frames.
        for (; seconds > 0; seconds -= 0.1) {
            Step(1, 0.1);
            // Waiting here keeps the result independent of the worker's speed. A failed ASSERT
            // leaves this helper, not the calling test.
            ASSERT_TRUE(StepUntil([&] { return !decoder->IsDecodeInProgress(); }));
        }
    }
    [[nodiscard]] bool AwaitDecode() {
        return StepUntil([&] { return decoder->IsDecodeInProgress(); }, 0.1);
    }

    Ref<QRCodeDecodeController> decoder;
};

TEST_F(Scanner, ACodeIsReadExactlyOnceAlsoSidewaysAndTheNextOnlyAfterAReset) {
    Face(Picture(320, 240, Green));
    Scan(0.5);
    EXPECT_EQ(CountPixels({0, 0, 320, 240}, {0, 1, 0}), 320 * 240);
    EXPECT_THAT(Notes(), IsEmpty());

    Face(DrawQrCode("room 1", 320, 240));
    Scan(1);
    // Drawn 240 by 320 and turned a quarter, this one is 320 by 240 again. It stays unread until
    // the reset below, since one result has already been given.
    Face(DrawQrCode("二号房", 240, 320).TurnedLeft());
    Scan(1);
    EXPECT_THAT(Notes(), ElementsAre("room 1"));

    Lua("decoder:Reset()");
    Scan(1);
    EXPECT_THAT(Notes(), ElementsAre("room 1", "二号房"));
}

TEST_F(Scanner, AStopRaisesNothingNeitherAnOldTextNorOneThatIsBeingRead) {
    Scan(0.5);
    EXPECT_THAT(Notes(), ElementsAre("simulated-qr-code"));
    Lua("decoder:Reset()");
    ASSERT_TRUE(AwaitDecode());
    // The stop falls between the start of a decode and the arrival of its text. That text must be
    // dropped, so the count of notes stays at one.
    Lua("scanner:Stop()");
    Scan(0.5);
    EXPECT_THAT(Notes(), SizeIs(1));
    EXPECT_EQ(Show("device:CanUse(), device.WebCamTexture.IsPlaying"), "false, false");
}

TEST_F(Scanner, ItWaitsForACameraAndMayBeDestroyedWhileAWorkerReads) {
    const auto lenses = std::exchange(cameras->lenses, {});
    Scan(0.3);
    EXPECT_EQ(Show("device:CanUse(), img.Enabled"), "false, false");

    cameras->lenses = lenses;
    ASSERT_TRUE(AwaitDecode());
    // The canvas holds all three components, so the decoder goes while its worker reads. The steps
    // that follow give a late result time to arrive.
    DestroyImmediate(&canvas.GetSceneObject());
    Step(3);
    EXPECT_THAT(Notes(), IsEmpty());
}

TEST_F(CameraTest, ThePreviewPlaneFollowsTheOrientationAndThePicturesAspect) {
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    auto& plane = SceneObject::Create().AddComponent<CameraPlaneController>();
    plane._targetCam = SceneObject::Create().AddComponent<Camera>();
    // Half the visible height: 15 shows 30 units upwards and, on a screen of 320 by 240, 40
    // across. The scales expected below are a tenth of that.
    plane._targetCam->orthographicSize = 15;
    RecordingPhone phone;
    phone.Give("Build$VERSION.SDK_INT", 30);
    Step();
    EXPECT_EQ(plane.sdkVersion, 30);
    plane.SetWebCamSize({16, 16});
    // A size of 16 by 16 does not make the plane square; it fills the view as 4 by 3. With the
    // next size the depth follows the picture: 4 * 640 / 1280 = 2.
    EXPECT_EQ(plane.GetTransform().LocalScale(), Vector3(4, 1, 3));
    plane.SetWebCamSize({1280, 640});
    EXPECT_EQ(plane.GetTransform().LocalScale(), Vector3(4, 1, 2));

    Screen::SetOrientation(ScreenOrientation::Portrait);
    Step();
    EXPECT_EQ(plane.GetTransform().LocalScale(), Vector3(3, 1, 1.5f));
    EXPECT_TRUE(IsTurned(plane, {0, 270, 90}));
}

using QrTextures = CameraTest;

constexpr const char* Invitation = "https://example.test/join?room=42";

// A code as a photograph taken at a slant has it: stretched, and each row shifted further along than the one above.
// The reader reads the first of these only turned a quarter, and the second only turned a half.
Picture Slanted(double stretch, double shear) {
    // Asked for 1 by 1, the code comes at its smallest, one pixel a module, so its width is a
    // count of modules.
    const Picture code = DrawQrCode(Invitation, 1, 1);
    const int side = code.Width(), module = 4, edge = 4;
    // The lowest row is shifted furthest, by shear times the stretched height. With a side of 30,
    // a stretch of 1.1 and a shear of 0.5 the width is 120 + 66 + 8 = 194.
    const int width = static_cast<int>(side * module + side * module * shear * stretch) + 2 * edge;
    const int height = static_cast<int>(side * module * stretch) + 2 * edge;
    Picture slanted(width, height, Color32::White());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each target pixel is traced back to its module, which leaves no gaps. The margin
            // needs floor: at y = 3 and a stretch of 1.1, -1 / 4.4 must become row -1, where a
            // plain cast would give row 0.
            const auto row = static_cast<int>(std::floor((y - edge) / (module * stretch)));
            const auto column = static_cast<int>(std::floor((x - edge - shear * (y - edge)) / module));
            const bool inside = row >= 0 && column >= 0 && row < side && column < side;
            // Here y and row count downwards while a picture counts upwards, so both accesses are
            // flipped. The margin has no module to look up, so inside is tested first.
            if (inside && code.At(column, side - 1 - row).r == 0) slanted.At(x, height - 1 - y) = {0, 0, 0, 255};
        }
    }
    return slanted;
}

TEST_F(QrTextures, InvertedAndRotatedPicturesAreReadAndABlankOneIsNot) {
    const QrStyle inverted{{0, 0, 0, 255}, Color32::White()};
    const std::pair<Picture, std::string> cases[] = {
        {DrawQrCode("turned", 150, 100).TurnedLeft(), "turned"},
        {DrawQrCode("反色", 100, 100, inverted).TurnedLeft().TurnedLeft(), "反色"},
        {Slanted(22 / 20.0, 20 / 40.0), Invitation},
        {Slanted(19 / 20.0, 23 / 40.0).TurnedLeft(), Invitation},
        {Picture(64, 64, Red), ""},
        {Picture(1, 1), ""}};
    for (const auto& [picture, text] : cases) {
        SetGlobal("texture", std::make_shared<Texture2D>(picture));
        Lua(R"lua(
            notes = {}
            Host.QRCodeManager.DecodeQR(texture, note)
            Host.QRCodeManager.DecodeQRByLua(texture, function(same, text) note(tostring(same == texture), text) end)
            note(Host.QRCodeDecodeController.DecodeByStaticPic(texture))
        )lua");
        // Without a code the first two ways still call back, with an empty text, while the last
        // returns a message. The second also hands back the texture it was given, hence the true.
        EXPECT_THAT(Notes(), ElementsAre(text, "true," + text, text.empty() ? "decode failed!" : text));
    }
}

TEST_F(QrTextures, ACodeOfAnyShapeIsReadFromTheScreenByAnotherReader) {
    MakeRect("paper", canvas, {0, 0, 320, 240}).AddComponent<Image>();
    auto& image = MakeRect("code", canvas, {10, 10, 1, 1}).AddComponent<RawImage>();
    Lua("function code(w, h) return Host.QRCodeManager.GenerateQRImage3('来打麻将：房间 123456', w, h, "
        "Ploxa.Color(1, 1, 1, 1), Ploxa.Color(0.4, 0, 0, 1)) end");
    for (const auto& [call, size] :
         {std::pair{"code(220, 220)", Vector2(220, 220)},
          {"code(300, 180)", {300, 180}},
          {"code(160, 220)", {160, 220}},
          {"Host.QRCodeManager.GetTexture2D('来打麻将：房间 123456', 280, 200)", {280, 200}}}) {
        image.SetTexture(Eval<std::shared_ptr<Texture2D>>(call));
        EXPECT_EQ(image.GetTexture()->Size(), size);
        // The rectangle gets the texture's own size, so that a texture pixel covers one screen
        // pixel and no module is blurred by scaling.
        image.GetRectTransform().SetOffsetMax(image.GetRectTransform().OffsetMin() + size);
        Step();
        EXPECT_EQ(ReadIndependently(Graphics::ReadScreen()), "来打麻将：房间 123456") << call;
    }

    // As small as it can be, a module is a pixel: a quiet zone of one, and the turn brings a finder to the lower left.
    const Picture least = Eval<std::shared_ptr<Texture2D>>("code(1, 1)")->GetPicture();
    EXPECT_EQ(least.At(0, 0), Color32::White());
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(least.At(least.Width() - 1 - i, 1), (Color32{102, 0, 0, 255}));
}

TEST_F(QrTextures, EncodeGivesEveryPixelAndWhatCannotBeACodeIsAnError) {
    Lua("Q = Host.QRCodeManager; pixels = Q.Encode('a', 29, 29)");
    // Lua counts from 1, so 4 * 29 + 5 is row 4, column 4. The smallest QR code has 21 modules a
    // side, and 29 pixels leave four around it: that pixel is the dark corner of a finder.
    EXPECT_EQ(Show("#pixels, pixels[1].r, pixels[4 * 29 + 5].r"), "841, 1.0, 0.0");
    EXPECT_THAT(LuaError("Q.GetTexture2D(('x'):rep(3000), 400, 400)"), HasSubstr("too long for a QR code"));
    EXPECT_THAT(LuaError("Q.Encode('', 99, 99)"), HasSubstr("empty"));
    EXPECT_THAT(LuaError("Q.Encode('a', 20, 99)"), HasSubstr("does not fit"));
    EXPECT_THAT(LuaError("Q.Encode('a', -1, 1 << 30)"), HasSubstr("cannot be"));
}

class ChatCamera : public CameraTest {
protected:
    ChatCamera() {
        Picture wide(1280, 720, Red);
        // (1280 - 720) / 2 = 280, so the green square is exactly the middle. Its one blue corner
        // pixel gives away a crop that is shifted or flipped.
        wide.Paste(Picture(720, 720, Green), 280, 0);
        wide.At(280, 0) = Blue;
        Face(wide, 0);
        Face(Picture(64, 48, Blue), 1);
        cameras->lenses[1].rotationAngle = 270;

        screen.rawImg_CamTexture = MakeRect("preview", canvas, {100, 100, 100, 100}).AddComponent<RawImage>();
        screen.btn_Photo = MakeButton("photo", 0);
        screen.btn_Change = MakeButton("change", 50);
    }

    Button& MakeButton(std::string name, float x) {
        return MakeRect(std::move(name), canvas, {x, 0, 40, 40})
            .AddComponent<Image>()
            .GetSceneObject()
            .AddComponent<Button>();
    }
    std::vector<std::string> Photos() const { return Files::List(cameras->PhotoFolder()); }

    chat_camera& screen = SceneObject::Create().AddComponent<chat_camera>();
};

TEST_F(ChatCamera, TheButtonsChangeTheCameraAndSaveTheMiddleSquareLosingNoPhoto) {
    Step(3);
    EXPECT_THAT(PixelAt(150, 150), IsColor({0, 1, 0}));
    Click("photo");
    ASSERT_THAT(Photos(), ElementsAre(MatchesRegex("[0-9]{14}\\.png")));
    const Bytes png = Files::Read(Files::Combine(Application::PersistentDataPath(), Photos()[0]));
    EXPECT_EQ(png, Files::Read(Files::Combine(cameras->PhotoFolder(), Photos()[0])));
    EXPECT_THAT(cameras->PhotoFolder(), StartsWith(Application::PersistentDataPath()));
    const Picture photo = DecodePicture(png);
    EXPECT_EQ(Vector2(photo.Width(), photo.Height()), Vector2(720, 720));
    EXPECT_EQ(photo.At(0, 0), Blue);
    EXPECT_EQ(std::ranges::count(photo.Pixels(), Green), 720 * 720 - 1);

    const auto back = screen.GetCurrent_WebCamTexture();
    EXPECT_TRUE(back->IsPlaying());
    Click("change");
    Step();
    EXPECT_FALSE(back->IsPlaying());
    EXPECT_THAT(PixelAt(150, 150), IsColor({0, 0, 1}));
    EXPECT_TRUE(IsTurned(*screen.rawImg_CamTexture, {0, 0, -270}));
    // Two photos within one frame must still get names of their own, or the second would replace
    // the first.
    screen.OnBtn_Photo();
    screen.OnBtn_Photo();
    Step();
    EXPECT_THAT(Photos(), SizeIs(3));

    Click("change");
    Step();
    EXPECT_THAT(PixelAt(150, 150), IsColor({0, 1, 0}));
}

TEST_F(ChatCamera, APhoneWithOneCameraGetsItsPreview) {
    cameras->lenses.erase(cameras->lenses.begin());
    Step(3);
    EXPECT_THAT(PixelAt(150, 150), IsColor({0, 0, 1}));
    Click("change");
    Step();
    EXPECT_THAT(PixelAt(150, 150), IsColor({0, 0, 1}));
}

TEST_F(ChatCamera, ARefusalLeavesTheButtonsHarmless) {
    cameras->userAgrees = false;
    Step(3);
    EXPECT_TRUE(log.Has("你的设备没有摄像头！！！"));
    Click("change");
    Click("photo");
    EXPECT_FALSE(screen.rawImg_CamTexture->GetTexture());
    EXPECT_THAT(Photos(), IsEmpty());
}

class Capture : public CameraTest {
protected:
    Capture() {
        auto& camera = SceneObject::Create("camera").AddComponent<Camera>();
        camera.backgroundColor = {0, 1, 0};
        // The lower left quarter of the screen is red.
        auto& corner = SceneObject::Create().AddComponent<Camera>();
        corner.backgroundColor = {1, 0, 0};
        corner.rect = {0, 0, 0.5f, 0.5f};
        corner.depth = 1;
        SetGlobal("object", &corner.GetSceneObject());
        Lua("cap = Host.ScreenCapHelper.Get(object)");
    }
};

TEST_F(Capture, TheMiddleOfTheScreenIsSavedAndTheLastRequestReportedOnce) {
    EXPECT_EQ(Show("cap == Host.ScreenCapHelper.Get(object), Host.ScreenCapHelper.Get(nil)"), "true, nil");
    // Both requests come before a frame has passed. The second replaces the first, whose handler
    // is Lua's error and would raise if called.
    Lua("cap:Init(0, 0, 10, 10, 'first', error); cap:Init(5, 5, 200, 100, 'shot', note)");
    Step(4);
    const std::string path = Util::DataPath() + "shot.png";
    EXPECT_THAT(Notes(), ElementsAre(path));
    EXPECT_FALSE(Files::Exists(Util::DataPath() + "first.png"));
    const Picture shot = DecodePicture(Files::Read(path));
    EXPECT_EQ(shot.Width(), 200);
    // The shot is 200 by 100 around the centre (160, 120), so it spans 60 to 260 and 70 to 170,
    // whatever the 5, 5 of the request. The red quarter ends at that centre, which makes (99, 49)
    // its last pixel here.
    EXPECT_EQ(shot.At(99, 49), Red);
    EXPECT_EQ(std::ranges::count(shot.Pixels(), Red), 100 * 50);
    EXPECT_EQ(std::ranges::count(shot.Pixels(), Green), 3 * 100 * 50);
}

TEST_F(Capture, ABadRequestIsRefusedAndAFailedWriteIsNotReportedOrRepeated) {
    EXPECT_THAT(LuaError("cap:Init(0, 0, 9, 9, '../out', note)"), HasSubstr("in the data folder"));
    EXPECT_THAT(LuaError("cap:Init(0, 0, 0, 1e30, 'a', note)"), HasSubstr("that size"));
    EXPECT_THAT(LuaError("Host.ScreenCapHelper.Get(canvas):Init(0, 0, 9, 9, 'a', note)"), HasSubstr("no camera"));
    // The name is accepted but its folder does not exist, so the failure comes when the shot is
    // written. One error after four frames shows that the request was dropped.
    Lua("cap:Init(0, 0, 9, 9, 'missing/a', note)");
    Step(4);
    EXPECT_EQ(log.TakeErrors("IOException"), 1);
    EXPECT_THAT(Notes(), IsEmpty());
}

}  // namespace
}  // namespace torvane

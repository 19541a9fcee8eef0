/*
 * Describes the media classes to scripts and lists the media components by name. `BindMedia` puts
 * the camera texture in one space and hands the host space to three helpers, for voice, QR codes
 * and pictures. `RegisterMediaComponents` fills a separate catalogue, so a new component needs an
 * entry in each place where it is to be known. The quoted names are what the other side uses:
 * renaming a C++ member leaves them as they are, and changing one breaks whoever uses it.
 */
#include "media/bindings.h"

#include "binding/surface.h"
#include "chat/chat_data_manager.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "media/animated_gif_texture.h"
#include "media/asr_voice.h"
#include "media/chat_camera.h"
#include "media/microphone_input.h"
#include "media/qr_code_manager.h"
#include "media/qr_scanner.h"
#include "media/screen_cap.h"
#include "media/tts_voice.h"
#include "platform/android_manager.h"

namespace torvane {
namespace {

using Space = ScriptSurface::Space;

// The first parameter is there only so that this free function can be bound as a method of
// `ChatDataManager`. The result comes from a lookup after the add, not from the add itself. The
// object is taken by reference, so there has to be one.
AsrVoice* AddComponentAsrVoice(ChatDataManager&, SceneObject& object) {
    object.AddComponent<AsrVoice>();
    return object.GetComponent<AsrVoice>();
}

void BindVoice(const Space& host) {
    // The `auto&` return type matters: plain `auto` would return a copy of the string instead of
    // the setting itself. The slot is looked up at each access, not once while binding.
    host.Statics("SpeechSettings")
        .StaticField("TokenUrl", []() -> auto& { return Slot<SpeechSettings>().TokenUrl; })
        .StaticField("RecognitionUrl", []() -> auto& { return Slot<SpeechSettings>().RecognitionUrl; })
        .StaticField("SynthesisUrl", []() -> auto& { return Slot<SpeechSettings>().SynthesisUrl; });
    // The names in braces follow the order of the C++ parameters, one for each. They need not be
    // spelled alike: `msg` of `SavePCMFile` is "message" here.
    host.Class<AsrVoice, Component>("AsrVoice")
        .Field("APIKey", &AsrVoice::APIKey)
        .Field("SecretKey", &AsrVoice::SecretKey)
        .Field("OnVoiceValueHandler", &AsrVoice::OnVoiceValueHandler)
        .Method("BaiduVoiceInit", &AsrVoice::BaiduVoiceInit, {"handler"})
        .Method("OnClickStartButton", &AsrVoice::OnClickStartButton)
        .Method("OnClickStopButton", &AsrVoice::OnClickStopButton)
        .Method("SavePCMFile", &AsrVoice::SavePCMFile, {"data", "pcmPath", "message", "callback"})
        .Method("SaveFromServerPCM", &AsrVoice::SaveFromServerPCM, {"serverPath"})
        .Method("ToPlayPCM", &AsrVoice::ToPlayPCM, {"path"});
    host.Class<TtsVoice, Component>("TtsVoice")
        .Field("APIKey", &TtsVoice::APIKey)
        .Field("SecretKey", &TtsVoice::SecretKey)
        .Method("OnClickSynthesisButton", &TtsVoice::OnClickSynthesisButton, {"text"});
    // Read-only because `MicrophoneInput::Update` overwrites the volume in each frame while it
    // records.
    host.Class<MicrophoneInput, Component>("MicrophoneInput")
        .Constant("VOLUME_DATA_LENGTH", MicrophoneInput::VOLUME_DATA_LENGTH)
        .ReadOnlyField("volume", &MicrophoneInput::volume);
    // `AndroidManager` and, below, `ChatDataManager` live outside the media folder; only their
    // voice members are added here.
    host.Class<AndroidManager, Component>("AndroidManager")
        .Method("SaveFromServerPCM", &AndroidManager::SaveFromServerPCM, {"serverPath"})
        .Method("ToPlayPCM", &AndroidManager::ToPlayPCM, {"path"})
        .Method("ToStopPCM", &AndroidManager::ToStopPCM);
    host.Class<ChatDataManager>("ChatDataManager").Method("AddComponentAsrVoice", &AddComponentAsrVoice, {"object"});
}

void BindQrCodes(const Space& host) {
    host.Statics("QRCodeManager")
        .Static("Encode", &QRCodeManager::Encode, {"text", "width", "height"})
        .Static("GetTexture2D", &QRCodeManager::GetTexture2D, {"text", "width", "height"})
        .Static("GenerateQRImage3", &QRCodeManager::GenerateQRImage3,
                {"content", "width", "height", "background", "modules"})
        .Static("DecodeQR", &QRCodeManager::DecodeQR, {"texture", "onComplete"})
        .Static("DecodeQRByLua", &QRCodeManager::DecodeQRByLua, {"texture", "luaHandler"});
    host.Class<CameraDeviceController, Component>("CameraDeviceController")
        .Field("img", &CameraDeviceController::img)
        .Property("WebCamTexture", &CameraDeviceController::GetWebCamTexture)
        .Method("CanUse", &CameraDeviceController::CanUse)
        .Method("StopWork", &CameraDeviceController::StopWork);
    // A script's write to `WebCamSize` goes through the setter, which refits the plane at once;
    // binding the bare field would skip that. `GetSDKLevel` is static in C++, so the lambda takes
    // an instance and ignores it, which lets scripts call it as a method.
    host.Class<CameraPlaneController, Component>("CameraPlaneController")
        .Field("_targetCam", &CameraPlaneController::_targetCam)
        .Property("WebCamSize", &CameraPlaneController::WebCamSize, &CameraPlaneController::SetWebCamSize)
        .Method("GetSDKLevel", [](CameraPlaneController&) { return CameraPlaneController::GetSDKLevel(); });
    host.Class<QRCodeDecodeController, Component>("QRCodeDecodeController")
        .Static("DecodeByStaticPic", &QRCodeDecodeController::DecodeByStaticPic, {"texture"})
        .Field("cameraDeviceController", &QRCodeDecodeController::cameraDeviceController)
        .Event("qrScanFinished", &QRCodeDecodeController::qrScanFinished)
        .Method("Reset", &QRCodeDecodeController::Reset)
        .Method("StopWork", &QRCodeDecodeController::StopWork);
    host.Class<QRCodeScaner, Component>("QRCodeScaner")
        .Field("onScanCompleteHandler", &QRCodeScaner::onScanCompleteHandler)
        .Property("qrController", &QRCodeScaner::Controller, &QRCodeScaner::SetController)
        .Method("Stop", &QRCodeScaner::Stop);
}

void BindPictures(const Space& host) {
    using Gif = AnimatedGifTexture;
    using enum Gif::STATE;
    // One list feeds both the `GifState` enum and the `STATE` constant, so the two cannot drift
    // apart. A new state has to be added here by hand. LOADING is listed although the component
    // does not enter it, so that scripts can still name it.
    const std::initializer_list<std::pair<const char*, Gif::STATE>> states{
        {"NONE", NONE}, {"LOADING", LOADING}, {"READY", READY}, {"PLAYING", PLAYING}, {"PAUSE", PAUSE}};
    host.Enum<Gif::STATE>("GifState", states);
    // State, loop count and size have a getter only, since they follow from the animation that is
    // loaded. Settings such as `filterMode`, `wrapMode` and `loadOnStart` are not bound here.
    host.Class<Gif, Component>("AnimatedGifTexture")
        .Constant("STATE", std::map<std::string, Gif::STATE>(states.begin(), states.end()))
        .Field("rawImage", &Gif::rawImage)
        .Field("gifTextAsset", &Gif::gifTextAsset)
        .Property("state", &Gif::State)
        .Property("loopCount", &Gif::LoopCount)
        .Property("width", &Gif::Width)
        .Property("height", &Gif::Height)
        .Method("StartGif", &Gif::StartGif, {"url"})
        .Method("SetGifFromUrlCoroutine", &Gif::SetGifFromUrlCoroutine, {"url", "autoPlay"})
        .Method("Play", &Gif::Play)
        .Method("Stop", &Gif::Stop)
        .Method("Pause", &Gif::Pause)
        .Method("Resume", &Gif::Resume);

    host.Class<ScreenCap, Component>("ScreenCap")
        .Method("Init", &ScreenCap::Init, {"x", "y", "width", "height", "fileName", "luaHandler"});
    // A null object gives null. Otherwise the first call adds the component and later calls return
    // the one that is there, so a script may ask repeatedly without piling them up.
    host.Statics("ScreenCapHelper")
        .Static("Get", [](SceneObject* object) { return object ? &object->GetOrAddComponent<ScreenCap>() : nullptr; },
                {"object"});
}

}  // namespace

// `WebCamTexture` goes into a different space from the rest. It is the class of the objects that
// the `WebCamTexture` property of `CameraDeviceController` returns.
void BindMedia(ScriptSurface& surface) {
    surface.Ploxa()
        .Class<WebCamTexture, Texture2D>("WebCamTexture")
        .Property("IsPlaying", &WebCamTexture::IsPlaying)
        .Property("VideoRotationAngle", &WebCamTexture::VideoRotationAngle);
    BindVoice(surface.Host());
    BindQrCodes(surface.Host());
    BindPictures(surface.Host());
}

// Each name repeats the class name exactly, including the lower case of `chat_camera`. That class
// is only listed here and not bound above, because scenes and templates set it up and scripts do
// not call it.
void RegisterMediaComponents(ComponentCatalog& catalog) {
    catalog.Add<AnimatedGifTexture>("AnimatedGifTexture")
        .Add<AsrVoice>("AsrVoice")
        .Add<CameraDeviceController>("CameraDeviceController")
        .Add<CameraPlaneController>("CameraPlaneController")
        .Add<chat_camera>("chat_camera")
        .Add<MicrophoneInput>("MicrophoneInput")
        .Add<QRCodeDecodeController>("QRCodeDecodeController")
        .Add<QRCodeScaner>("QRCodeScaner")
        .Add<ScreenCap>("ScreenCap")
        .Add<TtsVoice>("TtsVoice");
}

}  // namespace torvane

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/lua_value.h"
#include "engine/native/messages.h"
#include "engine/native/value.h"
#include "engine/scene/component.h"

namespace torvane {

class Material;
class Texture;

// The scripts' door to the Android layer, and the receiver of its messages, on the object "android". Main thread only.
//
// The many members that only pass a call on to Java are rows in android_calls.cpp, and the messages are rows in
// android_messages.cpp. A failed Java call raises JavaException unless the member says otherwise. Each request that is
// answered later keeps one script function, which the next request of its kind replaces.
class AndroidManager final : public Component, public NativeMessageReceiver {
public:
    static constexpr std::string_view ObjectName = "android";

    // Null until the component has started.
    static AndroidManager* GetInstance();

    // 1 when it started on Android. Only scripts use it.
    int platform = 0;

    bool Receive(std::string_view member, const std::string& text) override;
    static std::vector<std::string_view> MessageNames();

    // To WeChat. A missing file or a failure is told to the player, not raised.
    static void SharePic(const std::optional<std::string>& filePath);

    // The pickers. The first two hand over to `IOSManager` on an iPhone, and log a failure to open.
    void OpenPhoto(LuaFunctionHandle handler);
    void TakePhoto2(LuaFunctionHandle handler);
    void TakePhoto();
    // Without a handler, the answer goes to the one that `TakePhoto2` left waiting.
    void OpenCamera(LuaFunctionHandle handler);
    void OpenSelectImage(int num, LuaFunctionHandle handler);
    void GetPhoneItem(LuaFunctionHandle handler);
    void SetScanfQRHandler(LuaFunctionHandle handler) { scanfQRHandler = std::move(handler); }
    // The album picker's last answer, once.
    std::optional<std::string> GetPath();

    static std::optional<std::string> GetImei();
    static std::optional<std::string> StringPaste();
    static void showGPSContacts();

    // Reads the value that the launch link carried, and keeps it in `WebRoomId`.
    std::optional<std::string> GetWebValue();
    std::optional<std::string> WebRoomId;

    // In pixels, or unless `isCustomer` scaled for a layout `screenH` high. 0 off Android and on any failure.
    static int AndroidGetKeyboardHeight(int lineH, int screenH, bool isCustomer);
    void CloseKeyBoard();

    // Saves that rectangle of the current frame, once it is drawn, and gives `handler` the file's path.
    void CaptureScreenshotRet(float px, float py, int pw, int ph, LuaFunctionHandle handler);

    // The members from here to `private` are defined and bound by the folder that is named. Nothing in platform/ may
    // call them, and none may be virtual, so that platform/ links without those folders.

    // transfer/: icons, uploads and the updater's downloads. A picture that cannot be loaded calls its handler without
    // arguments.

    // The folder of the icon cache, with a final "/".
    std::string path() const;
    // Gives `handler` (texture, cache path) after a download, and (texture) from the cache.
    void GetOthersIcon(std::string url, LuaFunctionHandle handler);
    void LoadLocalPic(std::string localUrl, LuaFunctionHandle handler);
    // Stores the picture at `HttpUrlToLocalUrl(imgUrl)` and gives `handler` (that path, texture).
    void LoadHttpPic(const std::string& imgUrl, LuaFunctionHandle handler);
    std::string HttpUrlToLocalUrl(const std::string& imgUrl) const;
    // Shows the file's lower left part in the object's image. Despite their names, `height` is that part's width and
    // `width` its height.
    void LoadReportPic(std::string filepath, SceneObject& obj, float height, float width);
    std::shared_ptr<Material> LoadMaterial(std::shared_ptr<Texture> t) const;

    // These two upload an image of up to 20 MiB, and give `handler` "ok" or nothing.
    void HttpUploadFile(std::optional<std::string> url, std::optional<std::string> filePath,
                        std::optional<std::string> toFileName, LuaFunctionHandle handler);
    void StartLoader(std::optional<std::string> imagePath, std::optional<std::string> fileName,
                     std::optional<std::string> url, LuaFunctionHandle handler);
    // Gives `handler` a JSON array with `path()` + the object's name for each image that went up.
    void ReportloadFile(std::string url, std::optional<std::vector<std::optional<std::string>>> filePaths,
                        LuaFunctionHandle handler);
    void UploadFileByThreadWWW(std::string serverUrl, std::string localPath, std::string toFileName,
                               LuaFunctionHandle completeHandler, LuaFunctionHandle errorHandler) const;

    // The updater's downloads of `url` + `fileName`. The scripts' `GameUpdateManager` is told 1 or 0.
    void DownLoadFile(std::string url, std::string fileName, bool isvesion);
    Routine LoadVerInfo(std::string url, std::string fileName);
    Routine LoadFile(std::string url, std::string fileName);

    // media/: voice clips, as "media/voice_clips.h" fetches and plays them.
    std::string SaveFromServerPCM(std::string serverPath);
    void ToPlayPCM(const std::string& path) const;
    void ToStopPCM() const;

private:
    struct Messages;

    void Start() override;

    void GetImagePath(const std::string& path);
    void photoCrap(const std::string& path);
    void GetSelectImages(const std::string& pathList);

    LuaFunctionHandle getPicHandler;
    LuaFunctionHandle takePhotoPicHandler;
    LuaFunctionHandle getBookHandler;
    LuaFunctionHandle scanfQRHandler;
    LuaFunctionHandle getPhotosHandler;
    std::optional<std::string> picturePath;
    JavaObject activity;
    JavaObject context;
};

}  // namespace torvane

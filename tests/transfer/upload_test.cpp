#include <fmt/format.h>

#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "core/util.h"
#include "engine/scene/scene_object.h"
#include "engine/web/web_request.h"
#include "platform/android_manager.h"
#include "sandbox/accounts.h"
#include "sandbox/media_service.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"
#include "transfer/bindings.h"
#include "transfer/media_upload_client.h"

namespace torvane {
namespace {

using namespace sandbox;

class UploadTest : public WithSandbox<HostTest> {
protected:
    UploadTest() : WithSandbox(std::initializer_list<BindFunction>{BindTransfer}) {
        SetGlobal("android", SceneObject::Create("android").AddComponent<AndroidManager>());
        SetGlobal("file", folder.Write("picked.JPEG", content));
        SetGlobal("folder", folder.Path());
        Lua(R"(Images, answers, progress, asked, name = Host.ImageUploadManager.Instance, {}, {}, 0, '123/images/a.png'
               function ok(parm) answers[#answers + 1] = 'ok' .. (parm or '') end
               function failed(parm) answers[#answers + 1] = 'failed' .. (parm or '') end
               function moved(value) progress[#progress + 1] = value end
               function Single() return Ploxa.SceneObject('UpLoadFile'):AddComponent(Host.SingleFileUpload) end
               LoginManager = { RequestMediaUploadToken = function() asked = asked + 1 assert(not trouble, trouble) end })");
        log.AllowErrors("/用时:");
        UseEndpoint(UploadPath);
        Util::Values().MediaUid = "123";
        Util::SetMediaUploadToken(token);
    }

    ~UploadTest() override { EXPECT_FALSE(log.Has(token.substr(token.rfind('.')))) << "the token reached the log"; }

    void UseEndpoint(const std::string& path) { SetGlobal("url", Util::Values().FilePath = WebOrigin + path); }

    // The answers that the statement leads to, once no upload's object is left.
    std::string Answers(std::string_view code = "", double secondsPerFrame = 0) {
        Lua(code);
        EXPECT_TRUE(StepUntil([&] { return Eval<int>("#answers") > 0; }, secondsPerFrame));
        Step(2);
        EXPECT_EQ(SceneObject::Find("UpLoadFile"), nullptr);
        const auto text = Eval<std::string>("table.concat(answers, ' ')");
        Lua("answers = {}");
        return text;
    }

    // Starts an upload and waits until the server holds its request to `path` unanswered.
    void StartAndHold(const std::string& path, std::string_view code) {
        web.ClearRequests();
        web.Inject(path, Fault::Hang());
        Lua(code);
        ASSERT_TRUE(StepUntil([&] { return !web.Requests(path).empty(); }));
    }

    std::string Stored(const std::string& name) { return Files::ReadText(servers.WebRoot() + FilesPath + name); }

    HttpServer& web = servers.Web();
    const std::string content = std::string(70000, 'p') + "图";
    const std::string token = IssueToken("123");
    const std::string image = "Images:UploadFile(url, file, name, ok, failed)";
};

struct FrontEnd {
    const char* label;
    const char* call;
    std::string endpoint;
    const char* contentType;
    const char* field = "uploadfile";
};
void PrintTo(const FrontEnd& frontEnd, std::ostream* out) { *out << frontEnd.label; }

class FrontEndTest : public UploadTest, public ::testing::WithParamInterface<FrontEnd> {
protected:
    FrontEndTest() { UseEndpoint(GetParam().endpoint); }

    const bool ticketed = GetParam().endpoint == UploadPath;
    const std::string call = GetParam().call;
    const std::string name =
        call.find("Report") == call.npos ? "123/images/a.png" : "123/report/" + Sha256Hex(AsBytes(content));
};

TEST_P(FrontEndTest, StoresTheFile) {
    EXPECT_EQ(Answers(call), "ok");
    EXPECT_EQ(Stored(name), content);
    const auto requests = web.Requests();
    ASSERT_EQ(requests.size(), ticketed ? 3u : 1u);
    if (ticketed) {
        EXPECT_EQ(requests[0].body, fmt::format(R"({{"token":"{}","fileName":"{}","contentType":"{}","size":70003}})",
                                                token, name, GetParam().contentType));
        EXPECT_EQ(requests[1].Header("Authorization"), "");
    } else {
        EXPECT_EQ(requests[0].form.at(GetParam().field).contentType, GetParam().contentType);
    }
}

TEST_P(FrontEndTest, FailsWhenTheAccountChangesHalfWay) {
    StartAndHold(ticketed ? StoragePath : MultipartPath, call);
    Util::Values().MediaUid = "456";
    if (!ticketed) web.ClearFaults();
    EXPECT_EQ(Answers(), "failed");
    EXPECT_EQ(log.TakeErrors("上传账号已切换"), 1);
    EXPECT_TRUE(web.Requests(ConfirmPath).empty());
}

TEST_P(FrontEndTest, TheTokenGoesNeitherAfterARedirectNorToAnotherEndpoint) {
    log.AllowErrors("");
    web.Inject(GetParam().endpoint, Fault::Redirect("/elsewhere", 307), 1);
    EXPECT_EQ(Answers(call), "failed");
    EXPECT_EQ(Answers("url = url .. '?other' " + call), "failed");
    EXPECT_TRUE(log.Has(ticketed ? "媒体上传会话尚未就绪" : "上传认证无效，请重新登录后重试"));
    EXPECT_EQ(web.Requests().size(), 1u);
}

constexpr auto Image = "android:UploadFileByThreadWWW(url, file, name, ok, failed)";
constexpr auto Helper = "Host.FileUploadManager.UploadFile(url, file, name, ok, failed) collectgarbage()";
constexpr auto Single = "Single():Upload(url, file, name, ok, failed)";
constexpr auto Picked = "android:StartLoader(file, name, url, function(r) (r == 'ok' and ok or failed)() end)";
constexpr auto Report = "android:ReportloadFile(url, {file}, function(r) (r == '[]' and failed or ok)() end)";
constexpr auto Octets = "application/octet-stream";
INSTANTIATE_TEST_SUITE_P(Uploads, FrontEndTest,
                         ::testing::Values(FrontEnd{"ImageByTicket", Image, UploadPath, Octets},
                                           FrontEnd{"ImageByForm", Image, MultipartPath, "image/png", "fileUpload"},
                                           FrontEnd{"HelperByTicket", Helper, UploadPath, Octets},
                                           FrontEnd{"HelperByForm", Helper, MultipartPath, Octets},
                                           FrontEnd{"SingleByForm", Single, MultipartPath, Octets},
                                           FrontEnd{"PickedByTicket", Picked, UploadPath, "image/jpeg"},
                                           FrontEnd{"PickedByForm", Picked, MultipartPath, "image/jpeg"},
                                           FrontEnd{"ReportByTicket", Report, UploadPath, Octets},
                                           FrontEnd{"ReportByForm", Report, MultipartPath, Octets}));

TEST_F(UploadTest, OnlyPlainNamesUnderTheAccountAreOwned) {
    using MediaUploadClient::OwnsUploadPath;
    EXPECT_TRUE(OwnsUploadPath("123/voices/" + std::string(128, 'a')));
    EXPECT_FALSE(OwnsUploadPath("123/voices/" + std::string(129, 'a')));
    for (const char* name : {"123/images/.png", "0123/images/a", "123/other/a", "1234/images/a", "123/images/a/b",
                             "123/images/a\n", "123/images/"}) {
        EXPECT_FALSE(OwnsUploadPath(name)) << name;
    }
    for (const char* uid : {"0", "+5", " 5", "", "9223372036854775808"}) {
        EXPECT_RAISES(MediaUploadClient::ReportObjectName(uid, {}), InvalidOperationException, "举报上传账号无效");
    }
}

TEST_F(UploadTest, ATokenIsFreshUntilAMinuteBeforeItsLifetimeEnds) {
    const auto fresh = [&](std::string_view claims, double age) {
        clock.Advance(0.25);
        Util::SetMediaUploadToken("h." + ToBase64Url(AsBytes(claims)) + ".s");
        clock.Advance(age);
        return MediaUploadClient::HasUploadAuthorization();
    };
    EXPECT_TRUE(fresh(R"({"uid":123,"iat":5,"exp":3605,"x":"???>>>"})", 3539));
    EXPECT_FALSE(fresh(R"({"uid":123,"iat":5,"exp":3605})", 3540));
    EXPECT_TRUE(fresh(R"({"uid":"123","iat":"0","exp":"61"})", 0));
    for (const char* claims : {R"({"uid":123,"iat":0,"exp":60})", R"({"uid":124,"iat":0,"exp":999})",
                               R"({"uid":123,"exp":999})", "[]", "{"}) {
        EXPECT_FALSE(fresh(claims, 0)) << claims;
    }
}

TEST_F(UploadTest, TheBearerHeaderIsForTheConfiguredHttpsEndpointAlone) {
    const auto authorizes = [](const std::string& url) {
        auto request = WebRequest::Post(url, {});
        try {
            MediaUploadClient::AuthorizeLegacyUpload(request, "123/icon/a");
            return true;
        } catch (const InvalidOperationException&) {
            return false;
        }
    };
    UseEndpoint(MultipartPath);
    EXPECT_TRUE(authorizes("https://SANDBOX.torvane.test:443/upload"));
    EXPECT_FALSE(authorizes("https://sandbox.torvane.test/upload#x"));
    EXPECT_FALSE(authorizes(Util::Values().FilePath = "http://sandbox.torvane.test/upload"));

    UseEndpoint(MultipartPath);
    Util::SetMediaUploadToken(token + "\r\nX: y");
    EXPECT_EQ(Answers(Helper), "failed");
    EXPECT_EQ(log.TakeErrors("创建上传请求失败: "), 1);
}

TEST_F(UploadTest, WaitingUploadsShareOneRefreshOfTenSeconds) {
    Util::SetMediaUploadToken("");
    Lua(image + Helper);
    StepFor(9.5);
    EXPECT_EQ(Show("asked, #answers"), "1, 0");
    EXPECT_EQ(Answers("", 1), "failed failed");
    EXPECT_EQ(log.TakeErrors("上传认证失效，请重新登录后重试"), 2);

    Lua(image);
    StepFor(1);
    Util::SetMediaUploadToken(token);
    EXPECT_EQ(Answers(), "ok");
    EXPECT_EQ(Show("asked"), "2");

    Util::SetMediaUploadToken("");
    SetGlobal("trouble", token);
    EXPECT_EQ(Answers(image), "failed");
    EXPECT_EQ(log.TakeErrors("上传认证失效"), 1);
}

TEST_F(UploadTest, ABadTicketEndsTheUploadBeforeAnyByteIsPut) {
    const auto ticket = [](const std::string& upload, const std::string& key, const std::string& confirm) {
        return ToJsonText({{"uploadUrl", upload}, {"objectKey", key}, {"confirmUrl", confirm}});
    };
    const std::string store = WebOrigin + StoragePath;
    const std::pair<std::string, std::string> cases[] = {
        {ticket(store, "k", "https://other.test/c"), "媒体确认地址与认证入口不一致"},
        {ticket(store, "k", "//other.test/c"), "媒体确认地址与认证入口不一致"},
        {ticket(store, "k", WebOrigin + ":444/c"), "媒体确认地址与认证入口不一致"},
        {ticket(store, "k", ""), "confirmUrl 为空"},
        {ticket("http://" + WebHost, "k", "c"), "OSS 上传地址必须是 HTTPS 地址"},
        {ticket(store, "", "c"), "objectKey 为空"},
        {token, ""},
    };
    for (const auto& [reply, reason] : cases) {
        web.Inject(UploadPath, Fault::Answer(Response::JsonText(reply)), 1);
        EXPECT_EQ(Answers(image), "failed");
        EXPECT_EQ(log.TakeErrors("媒体上传凭证格式无效: " + reason), 1) << reply;
    }
    EXPECT_EQ(web.Requests().size(), std::size(cases));
}

TEST_F(UploadTest, AnObjectThatExistsCountsAsStoredUnlessItIsReplaceable) {
    EXPECT_EQ(Answers(image), "ok");
    EXPECT_EQ(Answers(image), "ok");
    folder.Write("picked.JPEG", "another picture");
    EXPECT_EQ(Answers(image), "failed");
    EXPECT_EQ(log.TakeErrors("媒体上传确认失败 (HTTP 422): "), 1);

    EXPECT_EQ(Answers("name = '123/visit/a.png' " + image), "ok");
    EXPECT_EQ(web.Requests(StoragePath).back().Header("x-oss-forbid-overwrite"), "");
    web.Inject(StoragePath, Fault::Status(409), 1);
    EXPECT_EQ(Answers(image), "failed");
    EXPECT_EQ(log.TakeErrors("OSS 上传失败 (HTTP 409): "), 1);
}

TEST_F(UploadTest, AnImageUploadReportsProgressAndSurvivesItsHandlers) {
    EXPECT_EQ(Answers("Images:UploadFile(url, file, name, ok, moved, failed, '!', 5)"), "ok!");
    EXPECT_EQ(Show("progress[#progress]"), "1.0");
    EXPECT_EQ(Answers("Images:UploadFile(url, file, name, ok, failed, '?')"), "ok?");
    EXPECT_EQ(Answers("Images:UploadFile(url, file, name, function() ok() error() end, error, failed)"), "ok");
    EXPECT_GE(log.TakeErrors("Upload progress callback failed: "), 1);
    EXPECT_EQ(log.TakeErrors("Upload success callback failed: "), 1);
}

TEST_F(UploadTest, AStalledImageFormMeetsOneOfTwoWatchdogs) {
    UseEndpoint(MultipartPath);
    StartAndHold(MultipartPath, "Images:UploadFile(url, file, name, ok, moved, failed, '', 0)");
    EXPECT_EQ(Answers("", 1), "failed");
    EXPECT_EQ(log.TakeErrors("Image upload made no progress for 10 seconds (progress="), 1);
    EXPECT_TRUE(web.Requests().at(0).form.contains("frameCount"));

    StartAndHold(MultipartPath, "Images:UploadFile(url, file, name, ok, nil, failed, '', 3)");
    EXPECT_EQ(Answers("", 1), "failed");
    EXPECT_EQ(log.TakeErrors("Image upload exceeded request timeout (seconds=3, progress="), 1);
}

TEST_F(UploadTest, AThumbnailIsWaitedForUntilItStopsGrowing) {
    Lua("file, name = folder .. '/thumb', '123/images/a.pngt' " + image);
    StepFor(1);
    for (const char* soFar : {"t", "th", "thumb"}) {
        folder.Write("thumb", soFar);
        Step(2);
    }
    EXPECT_EQ(Answers(), "ok");
    EXPECT_EQ(Stored("123/images/a.pngt"), "thumb");

    EXPECT_EQ(Answers("file = folder .. '/never' " + image, 1), "failed");
    EXPECT_EQ(log.TakeErrors("Timed out waiting for upload file: "), 1);
}

TEST_F(UploadTest, AnUnusableFileFailsAtOnce) {
    folder.Write("empty", "");
    folder.Write("large", std::string(20971521, 'x'));
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {Image, "missing", "Upload file does not exist: "},
        {Image, "empty", "Upload file is empty: "},
        {Helper, "missing", "读取上传文件失败: "},
        {Helper, "empty", "upload file is empty: "},
        {Picked, "missing", "upload image path is unavailable: "},
        {Picked, "large", "upload image size is invalid: 20971521"},
        {Single, "missing", "不存在"},
    };
    for (const auto& [call, file, reason] : cases) {
        Lua(fmt::format("answers, file = {{}}, folder .. '/{}' {}", file, call));
        EXPECT_EQ(Show("table.unpack(answers)"), "failed") << call;
        EXPECT_EQ(log.TakeErrors(reason), 1) << call;
    }
    Step();
    EXPECT_NE(SceneObject::Find("UpLoadFile"), nullptr) << "the single upload's object stays";
}

TEST_F(UploadTest, StopSilencesAFormButNotATicketedUpload) {
    UseEndpoint(MultipartPath);
    StartAndHold(MultipartPath, R"(helper, single = Host.UploadHelper(), Single()
                                   helper:UploadFileByThread(url, file, name, failed, failed)
                                   single:Upload(url, file, name, failed, failed))");
    Lua("assert(single.FilePath == file) single:Stop() helper:Stop()");
    web.ClearFaults();

    UseEndpoint(UploadPath);
    EXPECT_EQ(Answers("helper:UploadFileByThread(url, file, name, ok, failed) helper:Stop()"), "ok");
}

TEST_F(UploadTest, AReportListsWhatWentUpAndNothingOnceTheAccountHasChanged) {
    const std::string call = "android:ReportloadFile(url, {'New Text', '', folder .. '/missing', file, second}, ok)";
    SetGlobal("second", folder.Write("second", "2"));
    const std::string prefix = Application::PersistentDataPath() + "/image/123/report/";
    EXPECT_EQ(Answers(call),
              fmt::format(R"(ok["{0}{1}","{0}{2}"])", prefix, Sha256Hex(AsBytes(content)), Sha256Hex(AsBytes("2"))));
    EXPECT_EQ(log.TakeErrors("读取举报图片失败: "), 1);
    EXPECT_EQ(Answers("android:ReportloadFile(url, nil, ok)"), "ok[]");

    log.AllowErrors("");
    StartAndHold(Sha256Hex(AsBytes("2")), call);
    Util::Values().MediaUid = "456";
    EXPECT_EQ(Answers(), "ok[]");
}

}  // namespace
}  // namespace torvane

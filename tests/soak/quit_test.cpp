// The real program is told to quit at each stage of its start and in the middle of each kind of transfer.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "base/files.h"
#include "base/json.h"
#include "sandbox/accounts.h"
#include "sandbox/gateway.h"
#include "sandbox/media_service.h"
#include "sandbox/release_publisher.h"
#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using namespace std::chrono_literals;
using sandbox::Fault;
using Manner = sandbox::Gateway::Manner;
using std::chrono::steady_clock;

// No peer here ever gives way, and the shortest time-out, the configuration's, is 8 s. So a stop that waited for either
// would miss this, while a busy machine has room. The time that it took is a property in the test's report.
constexpr auto LongestStop = 5s;

// Tells when any process has opened a file in a folder.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder) {
        Files::CreateFolder(folder);
        if (inotify_add_watch(descriptor, folder.c_str(), IN_OPEN) < 0) throw IOException("Cannot watch " + folder);
    }
    OpenWatch(OpenWatch&&) = delete;
    ~OpenWatch() { close(descriptor); }

    // Until a file in the folder is opened; false after a minute. The start's sweep for temporaries opens the folder
    // itself, which does not count.
    bool Await() const {
        const auto deadline = steady_clock::now() + 60s;
        for (pollfd readable{descriptor, POLLIN}; steady_clock::now() < deadline;) {
            if (poll(&readable, 1, 100) <= 0) continue;
            alignas(inotify_event) char events[4096];
            const ssize_t length = read(descriptor, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR)) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
};

// One run of the program, with its servers.
struct Trial {
    Trial() { servers.PublishConfiguration(servers.Configuration(SystemClock().UtcNow().UnixSeconds())); }

    // `game` runs once the start is complete.
    void WriteScripts(const std::string& game) const {
        const std::string module = "Util, net, web = Host.Util, Host.NetworkManager.Instance, '" + sandbox::WebOrigin +
                                   "'\nGame = {OnInitOK = function()\n" + game + "\nend}";
        WriteContent(folder, "content", MinimalScripts({{"Logic/Game", module}}));
    }
    void Start(const char* platform) {
        std::vector<std::string> command = {TORVANE_PROGRAM, "--headless",      "--screen", "320x180",
                                            "--platform",    platform,          "--data",   folder / "data",
                                            "--content",     folder / "content"};
        for (const std::string& argument : servers.Arguments()) command.push_back(argument);
        program.emplace(command);
    }
    void StartGame(const std::string& game) {
        WriteScripts(game);
        Start("desktop");
    }
    // With `smallFiles` of 64 or more, they come in packs.
    void StartPhone(int smallFiles = 0) {
        WriteScripts("print 'the game runs'");
        folder.Write("content/large.bytes", std::string(1 << 20, 'x'));
        for (int i = 0; i < smallFiles; ++i)
            folder.Write("content/small/" + std::to_string(i), std::string(64 << 10, 'x'));
        sandbox::ReleasePublisher(servers, "Android").Publish(folder / "content", sandbox::ReleaseLabel::Numbered(1));
        Start("android");
    }
    // `upload` has `path` and `name` for a file that is larger than a socket's buffers.
    void StartUpload(const std::string& upload) {
        const std::string path = folder.Write("data/large.jpg", std::string(16 << 20, 'x'));
        StartGame("Util.MediaUid, Util.MediaUploadToken = '7', '" + sandbox::IssueToken("7") + "'\n" +
                  "local path, name = '" + path + "', '7/images/large.jpg'\n" + upload);
    }
    // `onSocket` is the body of `Network.OnSocket(event)`.
    void StartConnection(const std::string& onSocket) {
        StartGame(R"(
            local function send(bytes)
                net:SendMessage(Host.ByteBuffer.CreateNetworkPackage(1, 0, 0, 1, 1, 0, 0, ('x'):rep(bytes)))
            end
            Network = {OnSocket = function(event) )" +
                  onSocket + R"( end}
            Host.GameConst.SocketAddress = require 'cjson'.decode(Util.ProductionNetworkJson).gateway
            net:SendConnect())");
    }

    // Reads the program's output meanwhile, so that it never waits for room in the pipe.
    bool Until(const std::function<bool()>& reached) {
        for (const auto limit = steady_clock::now() + 60s; steady_clock::now() < limit;) {
            if (reached()) return true;
            if (program->WaitFor("~GameManager was destroyed", 0.001)) return false;
        }
        return false;
    }
    bool UntilAsked(const sandbox::HttpServer& server, std::string_view path) {
        return Until([&] { return !server.Requests(path).empty(); });
    }

    TempFolder folder;
    TestSandbox servers;
    std::optional<sandbox::Gateway> deafStore;
    std::optional<Program> program;
};

struct Moment {
    const char* name;
    // Starts the program and returns at that moment; false if it never came.
    bool (*reach)(Trial&);
};
void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

const Moment Moments[] = {
    {"FetchingTheConfiguration",
     [](Trial& t) {
         t.servers.Web().Inject(sandbox::ConfigPath, Fault::Stall(10));
         t.StartPhone();
         return t.UntilAsked(t.servers.Web(), sandbox::ConfigPath);
     }},
    {"FetchingTheRelease",
     [](Trial& t) {
         t.servers.Web().Inject("release.signed.json", Fault::Hang());
         t.StartPhone();
         return t.UntilAsked(t.servers.Web(), "release.signed.json");
     }},
    {"DownloadingTheRelease",
     [](Trial& t) {
         t.servers.Web().Inject("large.bytes", Fault::Stall(500'000));
         t.StartPhone();
         return t.UntilAsked(t.servers.Web(), "large.bytes");
     }},
    {"ExtractingPacks",
     [](Trial& t) {
         const OpenWatch watch(t.folder / "data/ploxa6/electronic/android/small");
         t.StartPhone(128);
         return watch.Await() && !t.servers.Web().Requests(".zip").empty();
     }},
    {"VerifyingTheMirror",
     [](Trial& t) {
         t.StartPhone(128);
         if (!t.program->WaitFor("the game runs")) return false;
         t.program.reset();
         const OpenWatch watch(t.folder / "data/ploxa6/electronic/android/small");
         t.Start("android");
         return watch.Await();
     }},
    {"RunningScripts",
     [](Trial& t) {
         t.StartGame(R"(
            local files = Host.ChatDataManager.Instence
            files:SetUid('7')
            files:CreatDirectory()
            Host.LuaTweenManager.MoveX(Ploxa.SceneObject('card').Transform, 100, 600, print)
            StartCoroutine(function() WaitForSeconds(600) end)
            StartCoroutine(function()
                for frame = 1, math.maxinteger do
                    files:WriteMessage('9', '{}')
                    Host.SQLiteManager.Instance:InsertChat('{"uid":7}')
                    if frame == 3 then print 'busy' end
                    Yield()
                end
            end))");
         return t.program->WaitFor("busy");
     }},
    {"AwaitingHttpAnswers",
     [](Trial& t) {
         t.servers.Login().Inject("login", Fault::Hang());
         t.servers.Web().Inject("page", Fault::Hang());
         t.StartGame(R"(Util.SetHttpRequest(Util.GameApi .. 'login', '{}', print, print)
                        net:sendHttpWithRecharge('{}', web .. '/page', print, print))");
         return t.UntilAsked(t.servers.Login(), "login") && t.UntilAsked(t.servers.Web(), "page");
     }},
    {"DownloadingForScripts",
     [](Trial& t) {
         t.servers.Web().Inject("/made/", Fault::Stall(100));
         t.StartGame(R"(
            local url, android = web .. '/made/die.gif', Host.AndroidManager.GetInstance()
            android:DownLoadFile(url, 'die.gif', false)
            android:GetOthersIcon(url .. '?icon', print)
            Host.ChatDataManager.Instence:SaveImageFromWeb(url .. '?chat', print)
            local sticker = Ploxa.SceneObject('sticker')
            sticker:AddComponent(Ploxa.RawImage)
            sticker:AddComponent(Host.AnimatedGifTexture):StartGif(url))");
         return t.Until([&] { return t.servers.Web().Requests("/made/").size() == 4; });
     }},
    {"UploadingToAStoreThatDoesNotRead",
     [](Trial& t) {
         // A gateway that hangs reads the head of any request, and nothing after it.
         const std::string host = "store.torvane.test";
         const sandbox::Identity authority = t.servers.Keys().Authority();
         t.deafStore.emplace(
             IssueCertificate(sandbox::CertificateRequest::ForHost(host), t.servers.Keys().Key("web"), &authority));
         t.deafStore->SetManner(Manner::Hang);
         t.servers.Map(host, 443, t.deafStore->Port());
         const Json ticket = {{"uploadUrl", "https://" + host + "/large.jpg"},
                              {"objectKey", "7/images/large.jpg"},
                              {"confirmUrl", sandbox::ConfirmPath}};
         t.servers.Web().Inject(sandbox::UploadPath, Fault::Answer(sandbox::Response::JsonText(ToJsonText(ticket))));
         t.StartUpload(R"(Host.ImageUploadManager.Instance:UploadFile(Util.FilePath, path, name, print, print)
                          Host.FileUploadManager.UploadFile(Util.FilePath, path, name, print, print))");
         return t.Until([&] { return t.deafStore->Seen().requests == 2; });
     }},
    {"AwaitingTheEndOfAFormUpload",
     [](Trial& t) {
         t.servers.Web().Inject(sandbox::MultipartPath, Fault::Hang());
         t.StartUpload(R"(Util.FilePath = web .. '/upload'
                          Host.FileUploadManager.UploadFile(Util.FilePath, path, name, print, print))");
         return t.UntilAsked(t.servers.Web(), sandbox::MultipartPath);
     }},
    {"OpeningTheWebSocket",
     [](Trial& t) {
         t.servers.GameGateway().SetManner(Manner::Hang);
         t.StartConnection("");
         return t.Until([&] { return t.servers.GameGateway().Seen().requests > 0; });
     }},
    {"SendingToAGatewayThatDoesNotRead",
     [](Trial& t) {
         t.servers.GameGateway().SetManner(Manner::Deaf);
         t.StartConnection("for _ = 1, 16 do send(1 << 20) end print 'sent'");
         return t.program->WaitFor("sent");
     }},
    {"FloodedByTheGateway",
     [](Trial& t) {
         t.StartConnection("send(100) count = (count or 0) + 1 if count == 200 then print 'flooded' end");
         // Fewer than the client's queue holds, or it would hang up; and the echoes keep the flood going.
         if (!t.Until([&] { return t.servers.GameGateway().Seen().open > 0; })) return false;
         t.servers.GameGateway().Send(sandbox::Packet{.body = std::string(16 << 10, 'x')}.Encode(), 4000);
         return t.program->WaitFor("flooded");
     }},
};

class Quitting : public ::testing::TestWithParam<Moment> {};

TEST_P(Quitting, WaitsForNoPeerAndLeavesNothingBehind) {
    Trial trial;
    ASSERT_TRUE(GetParam().reach(trial)) << trial.program->Output();

    const auto told = steady_clock::now();
    trial.program->Signal(SIGTERM);
    // A sanitizer that has anything to say also changes the exit code.
    EXPECT_EQ(trial.program->Finish(), 0) << trial.program->Output();
    const auto took = steady_clock::now() - told;

    RecordProperty("stopMilliseconds", static_cast<int>(took / 1ms));
    EXPECT_LT(took, LongestStop);
    EXPECT_THAT(trial.program->Output(), ::testing::Not(::testing::HasSubstr("[error]")));
}

INSTANTIATE_TEST_SUITE_P(While, Quitting, ::testing::ValuesIn(Moments));

}  // namespace
}  // namespace torvane

/*
 * Chat file calls run from Lua against a temporary folder, and the bytes left on disk are then
 * compared. Appended lines and rewrites are queued, so a test first makes a script read or stops
 * the engine, and only then looks at the disk. The fixed clock decides the day in the file names.
 * The image and upload tests add a local web server and step the engine until the callback has
 * run.
 */
#include <sys/resource.h>

#include <csignal>

#include "base/files.h"
#include "base/text.h"
#include "chat/bindings.h"
#include "core/util.h"
#include "core/util_codes.h"
#include "engine/render/texture.h"
#include "sandbox/accounts.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ChatFiles : public HostTest {
protected:
    ChatFiles() : HostTest({BindChat}) {
        // Noon on the local clock, whatever the zone.
        const DateTime noon(2024, 3, 9, 12);
        // At UTC+2, 12:00 read as UTC shows as 14:00 local, so the difference is -7200 s and the
        // clock is set to 10:00 UTC, which is local noon. The extra 0.25 s comes back as the
        // digits 250000 in NowUniversalTime.
        clock.SetUtcNow(noon.AddSeconds(noon.UnixSeconds() - noon.ToLocalTime().UnixSeconds() + 0.25));
        Lua(R"(C = Host.ChatDataManager.Instence; C:SetUid('5')
               function Handler(...) calls = (calls or 0) + 1; count = select('#', ...); bytes = ... end)");
    }

    std::string Raw(std::string_view name) { return std::string(AsText(Files::Read(root + std::string(name)))); }

    const std::string root = folder / "data/ChatLocalData/5/";
    const std::string mark{ByteOrderMark};
};

TEST_F(ChatFiles, LinesAndRewritesKeepTheirOrderAndTheirFormat) {
    Lua(R"(for _, line in ipairs{'{"n":1}', '', '中', '{"n":2}'} do C:WriteMessage('9', line) end
           C:WriteMessageByNameEachOne('list', 'gone'); C:WriteMessageByName('list', '{"a":1}\n'); C:WriteMessageByNameEachOne('list', '{}')
           C:CheckPersonFile('8'); C:CreatUserFile('8'); C:ReceiveCombat('8', '20240309', '{"c":1}'); C:CreatUserFile('8')
           C:ReceiveCombat('8', '20240308', 'no such day'); C:CreatUserFileByName('empty'))");
    // The read joins lines with commas and leaves out the empty line and the lone 中, though both
    // stay in the file.
    EXPECT_EQ(
        Show("C:GetChatContent('9', '20240309'), C:GetChatContentByName('list'), #C:GetChatContentByName('absent')"),
        R"({"n":1},{"n":2}, {"a":1},{}, 0)");
    // A file begun by an appended line has no byte order mark, while a rewrite puts one in front,
    // and a file that is merely created stays empty.
    EXPECT_EQ(Raw("9/p20240309.json"), "{\"n\":1}\n\n中\n{\"n\":2}\n");
    EXPECT_EQ(Raw("list.json"), mark + "{\"a\":1}\n{}\n");
    EXPECT_EQ(Raw("8/p20240309.json"), mark + "{\"c\":1}\n");
    EXPECT_EQ(Raw("empty.json"), "");

    Files::Replace(root + "8/p20240309.json.meta", "");
    // A listed name is followed by '|', the .meta file is passed over, and -1 stands for a partner
    // without a folder.
    EXPECT_EQ(Show("C:ToGetFiles('8'), C:ToGetFiles('7'), C:NowUniversalTime()"),
              "p20240309.json|, -1, 20240309120000250000");
    EXPECT_EQ(Show("C:ToGetLocalPcmPath('abc')"), root + "pcm/p1099313834.pcm");
}

// A rewrite adds no line feed of its own, so a line appended after it follows its last text, in one batch or the next.
TEST_F(ChatFiles, ALineAfterARewriteKeepsAllThatTheRewriteWrote) {
    Lua(R"(C:CreatDirectory(); C:WriteMessageByName('notes', '{"a":1}\n{"b":2}'); C:WriteMessageByNameEachOne('notes', '{"c":3}')
           C:WriteMessageByName('plain', 'head'))");
    // The read waits for the rewrite, so the line after it falls into a later batch; the two calls
    // on 'notes' can share one.
    Lua("C:GetChatContentByName('plain')");
    Lua("C:WriteMessageByNameEachOne('plain', 'tail')");
    engine->Stop();
    EXPECT_EQ(Raw("notes.json"), mark + "{\"a\":1}\n{\"b\":2}{\"c\":3}\n");
    EXPECT_EQ(Raw("plain.json"), mark + "headtail\n");
}

TEST_F(ChatFiles, AQueuedWriteNeverUndoesALaterClearOrDelete) {
    Lua(R"(C:CreatDirectory()
           for i = 1, 20 do C:WriteMessage('9', 'line'); C:WriteMessageByNameEachOne('list', 'line') end
           C:ClearJson('list'); C:ClearJson('absent')
           C:WriteMessage('9', 'line'))");
    // The refusal also shows that the queued lines had reached the folder before the delete was
    // tried.
    EXPECT_THAT(LuaError("C:DeleteFile('9', false)"), HasSubstr("not empty"));
    Lua("C:WriteMessage('9', 'line'); C:DeleteFile('9', true)");
    engine->Stop();
    EXPECT_THAT(Files::List(root, true), ElementsAre("list.json"));
    EXPECT_EQ(Raw("list.json"), "");
}

TEST_F(ChatFiles, TheStopWaitsForTheQueueAndAFailureEndsOnlyItsOwnWrite) {
    // The folder 'no' does not exist, so this rewrite fails alone. The lines were queued for user
    // 5 and land there although SetUid('6') follows: 100 times the 5 bytes of "line\n" make 500.
    Lua(R"(C:CreatDirectory(); C:WriteMessageByName('no/folder', 'x')
           for i = 1, 100 do C:WriteMessage('9', 'line') end
           C:SetUid('6'))");
    engine->Stop();
    EXPECT_EQ(Raw("9/p20240309.json").size(), 500);
    EXPECT_EQ(log.TakeErrors("Chat file write failed"), 1);
}

TEST_F(ChatFiles, ALineThatDoesNotFitOnTheDiskLeavesNoPieceBehind) {
    rlimit usual;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &usual), 0);
    const rlimit full{30, usual.rlim_max};
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
    const auto onOverrun = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    Lua(R"(for n = 1, 5 do C:WriteMessage('9', '{"n":' .. n .. '}') end; C:ToGetFiles('9'))");
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, onOverrun);

    Lua(R"(C:WriteMessage('9', '{"n":6}'))");
    EXPECT_EQ(Show("C:GetChatContent('9', '20240309')"), R"({"n":1},{"n":2},{"n":3},{"n":6})");
    EXPECT_GE(log.TakeErrors("Chat file write failed"), 1);
}

TEST_F(ChatFiles, NoNameLeadsOutOfTheUsersFolder) {
    const std::string victim = folder.Write("data/ChatLocalData/6/p20240309.json", "private");
    // The folder p lets a climbing day resolve: 5/9/p/../../../6/p20240309.json is the victim's
    // file. Without it the path would fail for want of a folder, whatever the name check did.
    folder.Write("data/ChatLocalData/5/9/p/kept", "");
    for (const auto call :
         {"SetUid('..')", "SetUid('/tmp')", "CheckPersonFile('../7')", "CreatUserFile('../6')",
          "WriteMessage('../6', 'x')", "WriteMessage('9\\0', 'x')", "WriteMessageByName('../6/p20240309', 'x')",
          "WriteMessageByNameEachOne('../x', 'x')", "CreatUserFileByName('../x')",
          "ReceiveCombat('9', '/../../../6/p20240309', 'x')", "ToGetFiles('../6')",
          "GetChatContent('../6', '20240309')", "GetChatContentByName('../6/p20240309')", "ClearJson('../6/p20240309')",
          "DeleteFile('..', true)", "DeleteFile('9/..', true)", "DeleteFile('.', true)"}) {
        EXPECT_THAT(LuaError(std::string("C:") + call), HasSubstr("would lead outside")) << call;
    }
    // No partner, or no user, would make it the folder of every conversation.
    EXPECT_THAT(LuaError("C:DeleteFile('', true)"), HasSubstr("names no partner"));
    EXPECT_THAT(LuaError("C:SetUid(''); C:DeleteFile('6', true)"), HasSubstr("names no user"));
    engine->Stop();
    EXPECT_THAT(Files::List(folder / "data/ChatLocalData", true), ElementsAre("5/9/p/kept", "6/p20240309.json"));
    EXPECT_EQ(Files::ReadText(victim), "private");
}

class ChatImages : public WithSandbox<ChatFiles> {
protected:
    // The number of arguments that the handler got in its one call.
    int Await(const std::string& call) {
        Lua("calls = nil; C:" + call);
        EXPECT_TRUE(StepUntil([&] { return Eval<bool>("calls ~= nil"); }));
        // Two more steps give a second, unwanted call the time to show.
        Step(2);
        EXPECT_EQ(Show("calls"), "1");
        return Eval<int>("count");
    }
};

TEST_F(ChatImages, AFileGoesUpToTheMediaService) {
    servers.MakeCurrent();
    Util::Values().MediaUid = "5";
    Util::SetMediaUploadToken(sandbox::IssueToken("5"));
    const std::string path = folder.Write("clip", "sound");
    Await("UploadFileByThread('" + Util::Values().FilePath + "', '" + path + "', '5/voices/a', Handler, nil)");
    EXPECT_EQ(Files::ReadText(servers.WebRoot() + sandbox::FilesPath + "5/voices/a"), "sound");
}

TEST_F(ChatImages, AnImageIsCachedWholeOrNotAtAll) {
    const Bytes png = EncodePng(Picture(3, 2));
    folder.Write("www/a.png", AsText(png));
    servers.Web().ServeFolder("/i/", folder / "www");
    const std::string url = sandbox::WebOrigin + "/i/a.png";
    const std::string cached = folder / "content/" + Util::GetStrHashCode(url) + ".jpg";
    SetGlobal("url", url);
    SetGlobal("cached", cached);

    servers.Web().Inject("a.png", sandbox::Fault::Cut(10), 1);
    EXPECT_EQ(Await("SaveImageFromWeb(url, Handler)"), 0);
    EXPECT_EQ(Await("SaveImageFromWeb('file://' .. cached, Handler)"), 0);
    EXPECT_EQ(log.TakeErrors("聊天图片下载失败: "), 2);
    EXPECT_EQ(Await("SaveImageFromWeb('no address', Handler)"), 0);
    EXPECT_EQ(log.TakeErrors("创建聊天图片下载请求失败: "), 1);
    // A failed download must leave nothing under the cache name, not even its first bytes.
    EXPECT_EQ(Await("LoadLocalImage(cached, Handler)"), 0);
    EXPECT_FALSE(Eval<bool>("C:CheckFileIsCache(cached)"));

    // A folder in the way lets the download succeed and the save fail.
    Files::CreateFolder(cached);
    EXPECT_EQ(Await("SaveImageFromWeb(url, Handler)"), 0);
    EXPECT_EQ(log.TakeErrors("保存聊天图片失败: "), 1);
    Files::DeleteFolder(cached);

    // The first call fills the cache that the second one reads, so their order matters.
    for (const auto call : {"SaveImageFromWeb(url, Handler)", "LoadLocalImage(cached, Handler)"}) {
        EXPECT_EQ(Await(call), 1);
        EXPECT_EQ(Eval<Bytes>("bytes"), png);
    }
    EXPECT_EQ(
        Show("C:CheckFileIsCache(cached), C:GetTexture2DByteArr(bytes).Width, C:GetTexture2DByteArr('junk').Width"),
        "true, 3, 214");
}

}  // namespace
}  // namespace torvane

/*
 * Runs downloads against local test servers that can cut, stall, redirect or falsify an answer,
 * then checks the files on disk, the requests made and the errors logged. The first fixture calls
 * the download manager directly and gathers its callbacks in one string. The second drives the
 * Android bridge from Lua, where every handler stores its arguments in the global `answer`.
 * Callbacks come while the engine is stepped, so each test starts a download, steps until the
 * result is there and only then looks at the files.
 */
#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <semaphore>

#include "base/files.h"
#include "chat/bindings.h"
#include "core/util_codes.h"
#include "core/util_files.h"
#include "engine/canvas/image.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "platform/android_manager.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"
#include "support/sandbox/tls_test_server.h"
#include "support/small_disk.h"
#include "transfer/bindings.h"
#include "transfer/file_download_manager.h"

namespace torvane {
namespace {

using namespace sandbox;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

class FileDownloadTest : public SandboxTest {
protected:
    // The shortest length that counts as large, 5242881 bytes. Large downloads resume and report
    // progress; one byte less takes the small path.
    static constexpr int Large = FileDownLoadManager::SmallFileBytes + 1;

    FileDownloadTest() {
        // Strings the numbers 0, 1, 2 and so on together, so the text doesn't simply repeat, and a
        // part joined at the wrong offset doesn't match.
        for (int i = 0; std::ssize(content) < Large; ++i) content += std::to_string(i);
        content.resize(Large);
        Files::Replace(servers.WebRoot() + "/file", content, Files::Durability::Cached);
    }

    // `fileLength` is what the caller announces and may differ from what the server holds. The
    // path goes in with a backslash and must come back equal to `target`. The callbacks append to
    // `outcome`, so a second call shows up as extra text.
    void Start(int fileLength) {
        FileDownLoadManager::Instance().DownloadFile(
            WebOrigin + "/file", folder.Path() + "\\target",
            [&](const std::string& path) { outcome += path == target ? "complete" : path; },
            [&](const std::string& parm) { outcome += "fail " + parm; },
            [&](float value) { progress.push_back(value); }, fileLength, "p");
    }
    std::string Finish() {
        // The download's scene object vanishes when it is done. With several downloads running
        // this waits for the last one.
        EXPECT_TRUE(StepUntil([] { return !SceneObject::Find("DownLoadFile"); }));
        return std::exchange(outcome, "");
    }
    std::string Download(int fileLength = Large) {
        Start(fileLength);
        return Finish();
    }

    // A leftover temporary file counts as a failure even if the target is right.
    bool TargetIsWhole() { return AsText(Files::Read(target)) == content && !Files::Exists(target + ".temp"); }
    // Needs at least one request; without a Range header the result is empty.
    std::string LastRange() { return web.Requests().back().Header("Range"); }

    HttpServer& web = servers.Web();
    // The old content lets a test tell an untouched target from a replaced one.
    const std::string target = folder.Write("target", "old");
    std::string content, outcome;
    std::vector<float> progress;
};

TEST_F(FileDownloadTest, ASmallDownloadStartsAfreshWithoutRangeOrProgress) {
    folder.Write("target.temp", "stale");
    // The announced length is one byte short of the real file, and the download still completes: a
    // small length isn't held against the answer.
    EXPECT_EQ(Download(Large - 1), "complete");
    EXPECT_TRUE(TargetIsWhole());
    EXPECT_EQ(LastRange(), "");
    EXPECT_THAT(progress, IsEmpty());
    EXPECT_THAT(web.Requests().back().target, MatchesRegex(R"(/file\?v=6[0-9]{17})"));
}

TEST_F(FileDownloadTest, ALargeDownloadGoesOnWhereItWasCut) {
    web.Inject("/file", Fault::Cut(100000), 1);
    EXPECT_EQ(Download(), "fail p");
    EXPECT_EQ(log.TakeErrors("failed"), 1);
    const uint64_t kept = Files::Length(target + ".temp");
    // How much of the 100000 bytes reaches the disk isn't fixed, so only a part above zero is
    // asked for.
    EXPECT_GT(kept, 0u);

    EXPECT_EQ(Download(), "complete");
    EXPECT_TRUE(TargetIsWhole());
    // The second request must begin right after the kept bytes: 60000 of them would give
    // "bytes=60000-".
    EXPECT_EQ(LastRange(), "bytes=" + std::to_string(kept) + "-");
    // `progress` holds the values of both downloads, so the second must not fall back below where
    // the first was cut.
    EXPECT_TRUE(std::ranges::is_sorted(progress));
    EXPECT_EQ(progress.back(), 1);
}

TEST_F(FileDownloadTest, AnIgnoredRangeOrAnOverlongPartStartsFromTheFirstByte) {
    // The whole file arrives although the rest was asked for. Appending it would put the first
    // 1000 bytes in twice.
    folder.Write("target.temp", content.substr(0, 1000));
    web.Inject("/file", Fault::IgnoreRange(), 1);
    EXPECT_EQ(Download(), "complete");
    EXPECT_TRUE(TargetIsWhole());

    // One byte longer than announced, so this can't be a part of the file and must be dropped.
    folder.Write("target.temp", content + "x");
    EXPECT_EQ(Download(), "complete");
    EXPECT_TRUE(TargetIsWhole());
}

TEST_F(FileDownloadTest, AWholePartIsMovedIntoPlaceWithoutARequest) {
    folder.Write("target.temp", content);
    EXPECT_EQ(Download(), "complete");
    EXPECT_TRUE(TargetIsWhole());
    // The part already has the announced length, so there is nothing to ask for.
    EXPECT_THAT(web.Requests(), IsEmpty());
}

TEST_F(FileDownloadTest, AWrongAnswerFailsOnceAndLeavesTheTarget) {
    // The part on disk has 10 bytes, so byte 10 is asked for, but this answer begins at byte 5.
    // Appending it would repeat five bytes.
    const Response otherRange{206, content.substr(5), "text/plain", {{"Content-Range", "bytes 5-5242880/5242881"}}};
    // In turn: one byte too many, one byte fewer than announced, two error statuses, the second
    // with a small length, and a range that wasn't asked for. Each reason must appear in exactly
    // one logged error.
    const std::tuple<Fault, int, const char*> cases[] = {
        {Fault::Pad(1), Large, "More than the expected"},
        {Fault::IgnoreRange(), Large + 1, "Only 5242881 of 5242882"},
        {Fault::Status(404), Large, "404"},
        {Fault::Status(500), 0, "500"},
        {Fault::Answer(otherRange), Large, "another range"},
    };
    for (const auto& [fault, fileLength, reason] : cases) {
        folder.Write("target.temp", content.substr(0, 10));
        web.Inject("/file", fault, 1);
        EXPECT_EQ(Download(fileLength), "fail p") << reason;
        EXPECT_EQ(log.TakeErrors(reason), 1);
        EXPECT_EQ(Files::ReadText(target), "old");
        // Whatever part remains must be a true beginning of the file, because the next download
        // goes on from it.
        if (Files::Exists(target + ".temp")) EXPECT_TRUE(content.starts_with(Files::ReadText(target + ".temp")));
    }
}

TEST_F(FileDownloadTest, ASecondDownloadDoesNotShareTheTemporaryFile) {
    Start(Large);
    Start(Large);
    // The second download fails at once while the first is still running, hence this order. Had
    // both written to one temporary file, the target could be a mix.
    EXPECT_EQ(Finish(), "fail pcomplete");
    EXPECT_EQ(log.TakeErrors("being downloaded already"), 1);
    EXPECT_TRUE(TargetIsWhole());
}

class BridgeDownloadTest : public WithSandbox<HostTest> {
protected:
    BridgeDownloadTest() : WithSandbox(std::initializer_list<BindFunction>{BindTransfer, BindChat}) {
        SetGlobal("android", SceneObject::Create("android").AddComponent<AndroidManager>());
        SetGlobal("web", WebOrigin + "/");
        Files::Replace(picture, EncodePng(Picture(16, 8, {200, 0, 0, 255})));
        Files::CreateFolder(servers.WebRoot() + "/a");
        Files::Replace(servers.WebRoot() + "/a/b.txt", "fresh");
        // `table.pack` keeps the number of arguments, so a handler called with nothing differs
        // from one not called yet. The updater's two callbacks go through `got` too, with a word
        // in front that tells which one was called.
        Lua(R"(function got(...) answer = table.pack(...) end
               GameUpdateManager = { VesionOver = function(n) got('version', n) end,
                                     FileOver = function(n) got('file', n) end })");
    }

    // What the handler is given.
    LuaValues Answer(const std::string& code) {
        // Clears the last answer first, or the wait would end at once on the old one.
        Lua("answer = nil " + code);
        EXPECT_TRUE(StepUntil([&] { return Eval<bool>("answer ~= nil"); }));
        return Lua("return table.unpack(answer, 1, answer.n)");
    }
    std::string Told(const std::string& code) {
        Answer(code);
        return Show("table.unpack(answer)");
    }

    // Starts an updater download of "a/b.txt" over an old copy that stalls once its temporary stands beside the copy.
    // Returns the temporary's path.
    std::string StallAnUpdaterDownload() {
        const std::string folder = Util::DataPath() + "a";
        Files::CreateFolder(folder);
        Files::Replace(folder + "/b.txt", "old");
        Files::Replace(servers.WebRoot() + "/a/b.txt", std::string(4096, 'x'), Files::Durability::Cached);
        servers.Web().Inject("b.txt", Fault::Stall(1024));
        Lua("answer = nil android:DownLoadFile(web, 'a/b.txt', false)");
        // Two entries mean the old copy and the temporary beside it. Their order isn't known, so
        // the name that isn't b.txt is taken.
        EXPECT_TRUE(StepUntil([&] { return Files::List(folder).size() == 2; }));
        const auto names = Files::List(folder);
        return folder + "/" + (names.at(0) == "b.txt" ? names.at(1) : names.at(0));
    }

    static void ExpectThePicture(const LuaValue& value) {
        const auto texture = value.As<std::shared_ptr<Texture2D>>();
        EXPECT_EQ(texture->Size(), Vector2(16, 8));
        // The cached copy is a JPEG, which loses a little colour, hence the tolerance.
        EXPECT_NEAR(texture->GetPicture().At(3, 3).r, 200, 5);
    }

    const std::string picture = servers.WebRoot() + "/icon.png";
};

TEST_F(BridgeDownloadTest, AnIconIsDownloadedOnceAndThenComesFromTheCache) {
    const std::string call = "android:GetOthersIcon(web .. 'icon.png', got)";
    const LuaValues first = Answer(call);
    ASSERT_EQ(first.size(), 2u);
    ExpectThePicture(first[0]);
    const std::string cached = first[1].As<std::string>();
    EXPECT_EQ(Files::FolderOf(cached) + "/", Eval<std::string>("android.path"));
    // The address is recorded beside the picture after the handler has run. Without this wait the
    // second call could come too early to find the picture in the cache.
    ASSERT_TRUE(StepUntil([&] { return Files::Exists(cached + ".url"); }));
    // FF D8 opens a JPEG: the PNG from the server is stored in another format.
    EXPECT_TRUE(AsText(Files::Read(cached)).starts_with("\xFF\xD8"));

    const LuaValues second = Answer(call);
    // A picture from the cache comes without a path, so the number of values tells the two ways
    // apart.
    ASSERT_EQ(second.size(), 1u);
    ExpectThePicture(second[0]);
    EXPECT_EQ(servers.Web().Requests().size(), 1u);
}

TEST_F(BridgeDownloadTest, AFailedPictureIsNotCachedAndItsHandlerGetsNothing) {
    // No count is given, so the cut stays in force for both members.
    servers.Web().Inject("icon.png", Fault::Cut(20));
    // A missing file, a text that is no picture, and a picture cut after 20 bytes.
    for (const char* url : {"web .. 'missing.png'", "web .. 'a/b.txt'", "web .. 'icon.png'"}) {
        for (const char* member : {"GetOthersIcon", "LoadHttpPic"}) {
            EXPECT_THAT(Answer("android:" + std::string(member) + "(" + url + ", got)"), IsEmpty()) << member << url;
        }
    }
    // The file exists and is a good picture; it is the kind of address that is refused.
    EXPECT_THAT(Answer("android:GetOthersIcon('file://" + picture + "', got)"), IsEmpty());
    EXPECT_THAT(Answer("android:LoadLocalPic('/no/such.png', got)"), IsEmpty());
    // Stopping first means that the listings show what remains after shutdown.
    engine->Stop();
    EXPECT_THAT(Files::List(Application::PersistentDataPath() + "/image"), IsEmpty());
    EXPECT_THAT(Files::List(Util::DataPath()), IsEmpty());
}

TEST_F(BridgeDownloadTest, AWebPictureIsCopiedAndCanBeShown) {
    const LuaValues answer = Answer("android:LoadHttpPic(web .. 'icon.png', got)");
    // Here the path comes first and the picture second, the reverse of GetOthersIcon.
    EXPECT_EQ(answer.at(0).As<std::string>(), Eval<std::string>("android:HttpUrlToLocalUrl(web .. 'icon.png')"));
    ExpectThePicture(answer.at(1));
    ExpectThePicture(Eval<std::shared_ptr<Material>>("android:LoadMaterial(answer[2])")->GetTexture("_Texture"));

    auto& image = SceneObject::Create("report").AddComponent<Image>();
    Lua("android:LoadReportPic(answer[1], Ploxa.SceneObject.Find('report'), 12, 4)");
    // This call has no handler, so the sprite itself is watched. Its size is the 12 by 4 passed
    // in, not the picture's 16 by 8.
    ASSERT_TRUE(StepUntil([&] { return image.GetSprite() != nullptr; }));
    EXPECT_EQ(image.GetSprite()->GetRect(), (Rect{0, 0, 12, 4}));
}

// Each piece is sent when the test says so, and the clock moves on by far less than the silence limit in between,
// and by more than it in all.
TEST_F(BridgeDownloadTest, APictureFromASlowButLiveServerArrivesHoweverLongItTakes) {
    Picture noise(400, 400);
    // Random pixels hardly compress, so the PNG stays large enough for real pieces; the fixed seed
    // makes each run the same.
    std::minstd_rand random(7);
    for (Color32& pixel : noise.Pixels()) pixel = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
    const std::string png(AsText(EncodePng(noise)));
    constexpr int Pieces = 5;
    // `go` lets the server send one more piece and `sent` tells the test that it has done so,
    // which ties the server's thread to the stepped clock.
    std::counting_semaphore<> go(0);
    std::atomic<int> sent = 0;
    const auto authority = servers.Keys().Authority();
    // Declared after `png`, `go` and `sent`, which its handler uses by reference, so it is
    // destroyed before them.
    const TlsTestServer slow({sandbox::IssueCertificate(sandbox::CertificateRequest::ForHost("slow.test"),
                                                        servers.Keys().Key("web"), &authority)},
                             [&](TlsTestServer::Connection& c) {
                                 c.Write(fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", png.size()));
                                 for (size_t i = 0; i < Pieces; ++i) {
                                     // The limit is in real time and ends the connection if the
                                     // test stops early and gives no more turns.
                                     if (!go.try_acquire_for(std::chrono::seconds(20))) return;
                                     // Multiplying before dividing spreads the remainder: 12 bytes
                                     // would be cut at 0, 2, 4, 7, 9 and 12, so the last piece
                                     // ends exactly at the end.
                                     const size_t begin = i * png.size() / Pieces, end = (i + 1) * png.size() / Pieces;
                                     c.Write(std::string_view(png).substr(begin, end - begin));
                                     ++sent;
                                 }
                             });
    servers.Map("slow.test", 443, slow.Port());
    servers.Attach();

    for (const char* member : {"GetOthersIcon", "LoadHttpPic"}) {
        sent = 0;
        Lua("answer = nil android:" + std::string(member) + "('https://slow.test/p.png?" + member + "', got)");
        for (int i = 0; i < Pieces; ++i) {
            go.release();
            ASSERT_TRUE(StepUntil([&] { return sent == i + 1; })) << member;
            // Ten seconds after each of five pieces make 50 in all, while the silence limit is
            // about 30.
            Step(10, 1);
        }
        ASSERT_TRUE(StepUntil([&] { return Eval<bool>("answer ~= nil"); })) << member;
        // Two values mean success; a failed picture gives none.
        EXPECT_EQ(Eval<int>("answer.n"), 2) << member;
    }
    go.release(Pieces);
}

TEST_F(BridgeDownloadTest, UpdaterFilesLandInTheirFoldersAndAFailureKeepsTheOldOne) {
    // The query goes to the server but not into the file name. The last argument picks the folder
    // and the callback: false for the data folder and FileOver, true for the persistent one and
    // VesionOver.
    EXPECT_EQ(Told("android:DownLoadFile(web, 'a/b.txt?x=1', false)"), "file, 1");
    EXPECT_EQ(servers.Web().Requests().back().target, "/a/b.txt?x=1");
    // The slash is moved from the end of the address to the start of the path, and the result must
    // be the same.
    EXPECT_EQ(Told("android:DownLoadFile(web:sub(1, -2), '/a/b.txt', true)"), "version, 1");

    // Two of the five bytes, and a status that is neither success nor an error code. Both must
    // count as failures.
    for (const Fault& fault : {Fault::Cut(2), Fault::Status(300)}) {
        servers.Web().Inject("b.txt", fault, 1);
        EXPECT_EQ(Told("android:DownLoadFile(web, 'a/b.txt', false)"), "file, 0");
    }
    EXPECT_EQ(Files::ReadText(Util::DataPath() + "a/b.txt"), "fresh");
    EXPECT_EQ(Files::ReadText(Application::PersistentDataPath() + "/a/b.txt"), "fresh");
}

TEST_F(BridgeDownloadTest, AnUpdaterFileCannotLeaveItsFolder) {
    EXPECT_EQ(Told("android:DownLoadFile(web .. 'x/', '../a/b.txt', false)"), "file, 0");
    EXPECT_EQ(Told("android:DownLoadFile(web .. 'x', '/../a/b.txt', true)"), "version, 0");
    EXPECT_EQ(log.TakeErrors("may not hold"), 2);
    // The path is refused before any connection is made.
    EXPECT_THAT(servers.Web().Requests(), IsEmpty());
}

TEST_F(BridgeDownloadTest, TwoUrlsOfOneHashNeverShareAPicture) {
    auto& cdn = servers.AddSite("cdn.test");
    servers.Attach();
    // The two reds are far apart, so the colour alone tells which picture was delivered.
    for (const auto& [name, red] : {std::pair("47798", 200), std::pair("109212", 20)}) {
        const Bytes png = EncodePng(Picture(16, 8, {static_cast<uint8_t>(red), 0, 0, 255}));
        cdn.Route("GET", "/avatar/" + std::string(name) + ".png", [png](const auto&) {
            return Response{.body = std::string(AsText(png)), .contentType = "image/png"};
        });
    }
    Lua("first, second = 'https://cdn.test/avatar/47798.png', 'https://cdn.test/avatar/109212.png'");
    // The test means nothing unless the hashes are equal, so it stops here if they differ.
    ASSERT_EQ(Util::GetStrHashCode(Eval<std::string>("first")), Util::GetStrHashCode(Eval<std::string>("second")));
    const auto red = [](const LuaValue& value) {
        return static_cast<int>(value.As<std::shared_ptr<Texture2D>>()->GetPicture().At(3, 3).r);
    };

    const LuaValues icon = Answer("android:GetOthersIcon(first, got)");
    ASSERT_TRUE(StepUntil([&] { return Files::Exists(icon.at(1).As<std::string>() + ".url"); }));
    // The file of the first address is there under the same hash, but its record names another
    // address, so the second must be fetched.
    EXPECT_NEAR(red(Answer("android:GetOthersIcon(second, got)").at(0)), 20, 5);
    EXPECT_EQ(cdn.Requests().size(), 2u);
    const std::string record = icon.at(1).As<std::string>() + ".url";
    ASSERT_TRUE(StepUntil([&] {
        try {
            return Files::ReadText(record) == Eval<std::string>("second");
        } catch (const IOException&) {
            return false;  // between the two writes
        }
    }));
    EXPECT_EQ(Answer("android:GetOthersIcon(second, got)").size(), 1u) << "from the cache";
    EXPECT_EQ(cdn.Requests().size(), 2u);

    const LuaValues copy = Answer("android:LoadHttpPic(first, got)");
    EXPECT_TRUE(Files::Exists(copy.at(0).As<std::string>()));
    // Asking for the local path has an effect, so the order of these lines matters. Both addresses
    // give the same path; asking for the first keeps the copy, asking for the second removes it.
    EXPECT_EQ(Eval<std::string>("android:HttpUrlToLocalUrl(first)"), copy.at(0).As<std::string>());
    EXPECT_TRUE(Files::Exists(copy.at(0).As<std::string>()));
    EXPECT_EQ(Eval<std::string>("android:HttpUrlToLocalUrl(second)"), copy.at(0).As<std::string>());
    EXPECT_FALSE(Files::Exists(copy.at(0).As<std::string>())) << "the first URL's copy is no picture of the second";
    EXPECT_NEAR(red(Answer("android:LoadHttpPic(second, got)").at(1)), 20, 5);

    // The chat keeps its pictures of web addresses in the same files: one stays for its own address, and is no
    // picture of another.
    Answer("Host.ChatDataManager.Instence:SaveImageFromWeb(first, got)");
    EXPECT_EQ(Eval<std::string>("android:HttpUrlToLocalUrl(first)"), copy.at(0).As<std::string>());
    EXPECT_TRUE(Files::Exists(copy.at(0).As<std::string>())) << "the chat's picture of the first URL is kept";
    EXPECT_EQ(Eval<std::string>("android:HttpUrlToLocalUrl(second)"), copy.at(0).As<std::string>());
    EXPECT_FALSE(Files::Exists(copy.at(0).As<std::string>()));
}

TEST_F(BridgeDownloadTest, ASilentOrDowngradingServerStillGetsEveryHandlerAnAnswer) {
    servers.Web().Inject("b.txt", Fault::Hang());
    servers.Web().Inject("icon.png", Fault::Hang());
    for (const std::string call :
         {"android:GetOthersIcon(web .. 'icon.png', got)", "android:LoadHttpPic(web .. 'icon.png', got)",
          "android:DownLoadFile(web, 'a/b.txt', false)"}) {
        // Otherwise the wait below would be met by a request from the round before.
        servers.Web().ClearRequests();
        Lua("answer = nil " + call);
        ASSERT_TRUE(StepUntil([&] { return !servers.Web().Requests().empty(); }));
        // The request has arrived, so the silence is already being counted. After 29.9 seconds
        // there must be no answer yet; small steps of 0.2 then cross the limit.
        Step(1, 29.9);
        EXPECT_EQ(Show("answer"), "nil") << call;
        EXPECT_TRUE(StepUntil([&] { return Eval<bool>("answer ~= nil"); }, 0.2)) << call;
    }
    // The answer of the last call in the loop, the updater's.
    EXPECT_EQ(Show("table.unpack(answer)"), "file, 0");

    // The hanging faults were set without a count and would otherwise go on.
    servers.Web().ClearFaults();
    servers.Web().ClearRequests();
    const std::string plain = "http://" + WebHost;
    servers.Web().Inject("b.txt", Fault::Redirect(plain + "/a/b.txt"));
    servers.Web().Inject("icon.png", Fault::Redirect(plain + "/icon.png"));
    EXPECT_EQ(Told("android:DownLoadFile(web, 'a/b.txt', false)"), "file, 0");
    EXPECT_THAT(Answer("android:GetOthersIcon(web .. 'icon.png', got)"), IsEmpty());
    for (const auto& request : servers.Web().Requests()) EXPECT_TRUE(request.secure) << request.target;
    // One request for each download: neither redirect to plain HTTP was followed.
    EXPECT_EQ(servers.Web().Requests().size(), 2u);
}

TEST_F(BridgeDownloadTest, WhatAKilledUpdaterDownloadLeavesIsSweptAtTheNextStart) {
    const std::string folder = Util::DataPath() + "a";
    StallAnUpdaterDownload();
    // A failed expectation inside the helper doesn't end the test, so this does.
    ASSERT_FALSE(HasFailure());
    // Were the program killed now, the next start would sweep the temporaries before anything writes.
    EXPECT_EQ(Files::DeleteTemporaries(Util::DataPath()), 1u);
    EXPECT_THAT(Files::List(folder), ::testing::ElementsAre("b.txt"));
    EXPECT_EQ(Files::ReadText(folder + "/b.txt"), "old");
    // The download itself is still waiting. It now runs into the silence limit with its temporary
    // gone, and must still answer and leave the old copy alone.
    Step(1, 30.1);
    EXPECT_TRUE(StepUntil([&] { return Eval<bool>("answer ~= nil"); }, 0.2));
    EXPECT_EQ(Show("table.unpack(answer)"), "file, 0");
}

// What stands at the temporary's name when the download ends is not the program's to lose over.
TEST_F(BridgeDownloadTest, ATemporaryThatCannotBeDeletedIsLoggedAndTheDownloadStillAnswers) {
    const std::string folder = Util::DataPath() + "a";
    const std::string temporary = StallAnUpdaterDownload();
    ASSERT_FALSE(HasFailure());
    Files::Delete(temporary);
    // A folder with something in it can't be removed like a file, so the cleanup at the end of the
    // download fails.
    Files::CreateFolder(temporary + "/inside");
    Step(1, 30.1);
    EXPECT_TRUE(StepUntil([&] { return Eval<bool>("answer ~= nil"); }, 0.2));
    EXPECT_EQ(Show("table.unpack(answer)"), "file, 0");
    EXPECT_EQ(log.TakeErrors("Cannot delete '" + temporary + "'"), 1);
    EXPECT_EQ(Files::ReadText(folder + "/b.txt"), "old");
}

// A small file system of its own, mounted where the updater writes. Only root may mount one.
TEST_F(BridgeDownloadTest, AnUpdaterFileThatCannotBeWrittenIsReportedAndLeavesTheOldOne) {
    const std::string data = Util::DataPath();
    // Mounted before the folder is made, as a mount hides what was there. The file of 1 MiB is
    // eight times the disk's 128 KiB.
    const SmallDisk disk(data, 128 << 10);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a small file system";
    Files::CreateFolder(data + "a");
    Files::Replace(data + "a/big.bin", "old");
    Files::Replace(servers.WebRoot() + "/a/big.bin", std::string(1 << 20, 'x'), Files::Durability::Cached);

    EXPECT_EQ(Told("android:DownLoadFile(web, 'a/big.bin', false)"), "file, 0");
    EXPECT_EQ(log.TakeErrors("写入文件失败：" + data + "a/big.bin"), 1);
    EXPECT_EQ(Files::ReadText(data + "a/big.bin"), "old");
    // The partly written temporary must be gone too, or the small download that follows might find
    // no room.
    EXPECT_THAT(Files::List(data + "a"), ::testing::ElementsAre("big.bin"));
    EXPECT_EQ(Told("android:DownLoadFile(web, 'a/b.txt', false)"), "file, 1") << "the space is free again";
}

}  // namespace
}  // namespace torvane

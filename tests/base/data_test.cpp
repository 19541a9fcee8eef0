/*
 * Pins down the base layer: Base64, digests, compression, JSON and files, with as much weight on
 * what is refused as on what works. The tests share no state, and those that touch the disk work
 * in temporary folders of their own. Limits are tried on both sides, at the last value that passes
 * and the first that does not.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/compression.h"
#include "base/digest.h"
#include "base/files.h"
#include "base/json.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using namespace std::literals;
using ::testing::ElementsAre;

TEST(Base64, RoundTripsEveryPaddingAndRefusesMisplacedCharacters) {
    // Lengths 0 to 3 cover each padding: none, two signs, one sign, and none again for a full
    // group.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}};
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(ToBase64(AsBytes(plain)), coded);
        EXPECT_EQ(FromBase64(coded), ToBytes(plain));
    }
    EXPECT_EQ(FromBase64(" Zm\r\n8= "), ToBytes("fo"));
    // In turn: padding left out, a lone character that holds 6 bits and so no whole byte, padding
    // alone, data after the padding, and a character of the URL alphabet.
    for (const auto text : {"Zg", "Z===", "====", "Zg==Zg==", "Zm-v"})
        EXPECT_THROW(FromBase64(text), FormatException) << text;
}

TEST(Digest, AFileOfManyBlocksHashesLikeItsBytes) {
    EXPECT_EQ(Sha256Hex(AsBytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const TempFolder folder;
    // MD5 works in blocks of 64 bytes, and 200,001 is 3125 blocks and one byte, so the last block
    // is a partial one.
    const Bytes content = RandomBytes(200'001);
    EXPECT_EQ(Md5HexOfFile(folder.Write("big", AsText(content))), Md5Hex(content));
    EXPECT_RAISES(Sha256HexOfFile(folder / "absent"), IOException, "absent");
}

TEST(Compression, TheCapIsExactAndDamageIsNoticed) {
    const Bytes plain(100'000, 'x');
    for (const Wrapping wrapping : {Wrapping::Raw, Wrapping::Zlib, Wrapping::Gzip}) {
        const Bytes packed = Deflate(plain, wrapping);
        EXPECT_EQ(Inflate(packed, wrapping, plain.size()), plain);
        EXPECT_THROW(Inflate(packed, wrapping, plain.size() - 1), OutputLimitException);
        // Two bytes short cuts into the trailer of zlib and gzip, and into the data itself for
        // raw. The cap of 1 MiB is far above the content, so it is not what raises.
        EXPECT_THROW(Inflate(ByteView(packed).first(packed.size() - 2), wrapping, 1 << 20), InvalidDataException);
        EXPECT_EQ(Inflate(Deflate({}, wrapping), wrapping, 0), Bytes());
    }
    EXPECT_THROW(Inflate(Deflate(plain, Wrapping::Zlib), Wrapping::Gzip, 1 << 20), InvalidDataException);
}

TEST(Compression, EveryGzipMemberIsReadAndNothingElseMayFollow) {
    Bytes members = Deflate(AsBytes("first-"), Wrapping::Gzip);
    const Bytes second = Deflate(AsBytes("second"), Wrapping::Gzip);
    members.insert(members.end(), second.begin(), second.end());
    // The cap covers the members together: 6 + 6 = 12 fits exactly, and with 11 it is the second
    // member that goes over.
    EXPECT_EQ(Inflate(members, Wrapping::Gzip, 12), ToBytes("first-second"));
    EXPECT_THROW(Inflate(members, Wrapping::Gzip, 11), OutputLimitException);
    for (const Wrapping wrapping : {Wrapping::Raw, Wrapping::Zlib, Wrapping::Gzip}) {
        // The last of these is itself a valid raw stream, so even a well-formed second stream is
        // refused after the first.
        for (const Bytes& garbage : {Bytes{0}, ToBytes("trailing"), Deflate(AsBytes("x"), Wrapping::Raw)}) {
            Bytes followed = Deflate(AsBytes("first-"), wrapping);
            followed.insert(followed.end(), garbage.begin(), garbage.end());
            EXPECT_THROW(Inflate(followed, wrapping, 1 << 20), InvalidDataException);
        }
    }
}

TEST(Json, DepthIsBoundedAndErrorsQuoteNothing) {
    // The innermost value is a string full of brackets and an escaped quote. At the full depth it
    // parses only if brackets inside strings are not counted.
    const auto nested = [](int depth) { return std::string(depth, '[') + R"("[[\"{")" + std::string(depth, ']'); };
    EXPECT_NO_THROW(ParseJson(nested(MaxJsonDepth)));
    // Too deep by one, an unclosed string, text after a zero byte, a number beyond the range of a
    // double, and nothing at all. The `s` suffix keeps the zero byte and what follows it.
    for (const std::string& text : {nested(MaxJsonDepth + 1), R"({"secret)"s, "{}\0secret"s, "1e999"s, ""s}) {
        EXPECT_THAT([&] { ParseJson(text); },
                    ::testing::ThrowsMessage<FormatException>(::testing::Not(::testing::HasSubstr("secret"))));
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must not pass through
    // one. The byte order mark is skipped and b stays ahead of a.
    EXPECT_EQ(ToJsonText(ParseJson("\xEF\xBB\xBF{\"b\": 9007199254740993, \"a\": \"中\"}")),
              R"({"b":9007199254740993,"a":"中"})");
    EXPECT_EQ(ToJsonText(Json("\xFF")), "\"\uFFFD\"");
}

TEST(Json, ObjectOfManyMembersKeepsItsOrderAndTheLastOfEachName) {
    std::string text = R"({"z": 1)";
    for (int i = 0; i < 100000; ++i) text += ",\"" + std::to_string(i) + "\": []";
    const Json object = ParseJson(text + R"(, "z": {"y": null}})");
    // 100,000 numbered names and "z", which counts once: it keeps its first place but takes its
    // last value.
    EXPECT_EQ(object.size(), 100001);
    EXPECT_THAT(ToJsonText(object), ::testing::StartsWith(R"({"z":{"y":null},"0":[],"1":[],)"));
}

TEST(Files, InsideRefusesEveryWayOut) {
    // A ".." is fine as long as the result stays below the root. The root itself is refused, as
    // the empty path, "." and "b/.." show.
    EXPECT_EQ(Files::Inside("/root/a/", "b/../c/./d"), "/root/a/c/d");
    // "../abc" ends one byte past the root and begins with its name.
    for (const auto relative : {""sv, "."sv, "b/.."sv, ".."sv, "../ab"sv, "../abc"sv, "/etc/passwd"sv, "b\0c"sv}) {
        EXPECT_FALSE(Files::Inside("/root/a", relative)) << relative;
    }
}

TEST(Files, AFailedReplaceLeavesNothingBehindAndAGoodOneIsPrivate) {
    const TempFolder folder;
    // A folder with something in it, so no file can be renamed over it.
    folder.Write("taken/inner.txt", "kept");
    EXPECT_RAISES(Files::Replace(folder / "taken", "new"), IOException, "taken");
    EXPECT_RAISES(Files::Replace(folder / "absent/file", "new"), IOException, "absent/file");
    EXPECT_THROW(Files::Replace(folder / "a\0b"sv, "new"), IOException);

    Files::Replace(folder / "file", "\xEF\xBB\xBFtext");
    EXPECT_EQ(Files::ReadText(folder / "file"), "text");
    // Only the good file is listed, so the failed attempts left no temporary behind. Folders are
    // not listed themselves.
    EXPECT_THAT(Files::List(folder.Path()), ElementsAre("file"));
    EXPECT_THAT(Files::List(folder.Path(), true), ElementsAre("file", "taken/inner.txt"));
    struct stat status;
    ASSERT_EQ(stat((folder / "file").c_str(), &status), 0);
    // Read and write for the owner, nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600);
}

TEST(Files, DeletingWhatIsNotThereIsNoFailureButAFolderIsNoFile) {
    const TempFolder folder;
    const std::string file = folder.Write("file", "kept");
    // A missing name, a missing folder above it, and a plain file where a folder would have to be:
    // each leaves nothing to delete.
    Files::Delete(folder / "missing");
    Files::Delete(folder / "missing/below");
    Files::Delete(file + "/below");
    EXPECT_RAISES(Files::Delete(folder.Path()), IOException, "delete");
    EXPECT_EQ(Files::ReadText(file), "kept");
    Files::Delete(file);
    EXPECT_FALSE(Files::Exists(file));
}

TEST(Files, ReadingRefusesWhatIsTooLongOrNoRegularFile) {
    const TempFolder folder;
    const std::string file = folder.Write("file", "12345");
    EXPECT_EQ(Files::Read(file, 5).size(), 5);
    EXPECT_THROW(Files::Read(file, 4), IOException);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a Read
    // that did not refuse it could hang.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_RAISES(Files::Read(folder / "pipe"), IOException, "not a regular file");
    EXPECT_THROW(Files::DeleteFolder(folder.Path(), false), IOException);
}

// A script may write any name where the host does; the sweep takes only what `Replace` could have left.
TEST(Files, TheSweepTakesOnlyTheHostsTemporariesAtAnyDepthWithOneDescriptor) {
    constexpr int Depth = 400;
    const TempFolder folder;
    std::string deepest = folder.Path();
    std::vector<std::string> temporaries, kept;
    for (int level = 1; level <= Depth; ++level) {
        deepest += "/d";
        Files::CreateFolder(deepest);
        // Levels 100, 200, 300 and 400, so four temporaries, the last in the deepest folder.
        if (level % 100 == 0) temporaries.push_back(Files::TemporaryBeside(deepest + "/file"));
    }
    // Names that come close to a temporary's without being one, the last being a real one with an
    // ending added.
    kept = {folder / ".0123456789abcdef.tmp", deepest + "/.tv-0123456789abcdef-00000000.tmp",
            deepest + "/" + Files::NameOf(temporaries[0]) + ".txt"};
    for (const std::string& path : temporaries) Files::Replace(path, "");
    for (const std::string& path : kept) Files::Replace(path, "mine");

    // What a link points at is not the folder's.
    const TempFolder outside;
    kept.push_back(Files::TemporaryBeside(outside / "file"));
    Files::Replace(kept.back(), "");
    ASSERT_EQ(symlink(outside.Path().c_str(), (folder / "link").c_str()), 0);

    // An iPhone's soft limit, which a descriptor held for each level would exceed.
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // Never raises the limit that was in force. The 400 levels are well above 256.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    size_t deleted = 0;
    // A throw is caught here, so the next line still restores the limit, which holds for the whole
    // process.
    EXPECT_NO_THROW(deleted = Files::DeleteTemporaries(folder.Path()));
    setrlimit(RLIMIT_NOFILE, &before);

    EXPECT_EQ(deleted, temporaries.size());
    for (const std::string& path : temporaries) EXPECT_FALSE(Files::Exists(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(Files::Exists(path)) << path;
    EXPECT_EQ(Files::DeleteTemporaries(folder / "missing"), 0u);
    // A folder that is itself reached through a link is swept.
    EXPECT_EQ(Files::DeleteTemporaries(folder / "link"), 1u);
    EXPECT_FALSE(Files::Exists(kept.back()));
}

}  // namespace
}  // namespace torvane

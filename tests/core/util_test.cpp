/*
 * Checks the utility functions that Lua scripts call through Host.Util, mostly as tables of Lua
 * expressions with the text they must show. ExpectResults evaluates each expression and compares
 * the joined results, and ExpectErrors looks for part of the error text. File tests work below a
 * temporary folder that scripts know as `root`, and date tests set the time zone of the whole
 * process. Hooks in CoreHooks take the place of the secure store.
 */
#include "core/util.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/files.h"
#include "core/bindings.h"
#include "core/core_hooks.h"
#include "core/game_const.h"
#include "core/util_files.h"
#include "support/lua/lua_test.h"

namespace torvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class UtilTest : public LuaTest {
protected:
    using Cases = std::initializer_list<std::pair<const char*, const char*>>;

    UtilTest() : LuaTest({BindCore}) {
        SetGlobal("root", folder.Path());
        Lua("U = Host.Util");
    }
    // TZ belongs to the process, not to the test, so it is cleared here and read again; otherwise
    // the last zone would carry over into later tests.
    ~UtilTest() override {
        unsetenv("TZ");
        tzset();
    }

    void ExpectResults(Cases cases) {
        for (const auto& [expression, result] : cases) EXPECT_EQ(Show(expression), result) << expression;
    }
    void ExpectErrors(Cases cases) {
        for (const auto& [code, message] : cases) EXPECT_THAT(LuaError(code), HasSubstr(message)) << code;
    }
};

TEST_F(UtilTest, HashesAndCiphersGiveWhatPeersAndCacheFilesExpect) {
    // Hashing stops at a zero byte, so 'abc\0d' equals 'abc'. The AES vector is cut to 16 bytes,
    // which makes 'CUT' irrelevant, and spaces at the end of the key do not matter. Encrypt uses
    // only the low byte of its key: 0x120 gives 0x20, and XOR with that turns 'a' into 'A'.
    ExpectResults({
        {"U.GetStrHashCode(''), U.GetStrHashCode('abc'), U.GetStrHashCode('abc\\0d')",
         "371857150, 1099313834, 1099313834"},
        {"U.GetStrHashCode('中😀')", "924415872"},
        {"U.md5('')", "d41d8cd98f00b204e9800998ecf8427e"},
        {"U.AESEncrypt('hello 中文', 'key', '0123456789abcdefCUT')", "gk1yrGZ6+Ad1TNBV7pyDTw=="},
        {"U.AESDecrypt('gk1yrGZ6+Ad1TNBV7pyDTw==', 'key  ', '0123456789abcdef')", "hello 中文"},
        {"U.Encrypt(0x120, 'abc')", "ABC"},
        {"#U.GetIv(500):match('%w*'), #U.GetIv(-1), U.GetIv(16) == U.GetIv(16)", "500, 0, false"},
        {"U.DecompressBytes('\\x4B\\x4C\\x4A\\x06\\x00'), #U.DecompressBytes(U.CompressBytes(('\\xFF'):rep(5000)))",
         "abc, 5000"},
    });
    // A wrong key is an error and not garbled text. The zeros unpack to one byte more than 64 MiB,
    // so the limit must hold while data is being unpacked, however small the packed form is.
    ExpectErrors({
        {"U.AESDecrypt('gk1yrGZ6+Ad1TNBV7pyDTw==', 'other', '')", "could not be decrypted"},
        {"U.AESDecrypt('not base64!', 'key', '')", "Base64"},
        {"U.GetIv(0x7fffffff)", "at most 65536"},
        {"U.DecompressBytes('\\xFF\\xFF')", "damaged"},
        {"U.DecompressBytes(U.CompressBytes(('\\0'):rep(64 * 1024 * 1024 + 1)))",
         "Decompressed data exceeds the limit of 67108864 bytes"},
        {"U.md5file(root .. '/absent')", "md5file() fail, error:"},
    });
}

TEST_F(UtilTest, NumbersWrapRoundAndRefuseAsScriptsRelyOn) {
    // Base 16 shows the 32-bit pattern, base 10 the sign. Merge adds a signed low half to the high
    // half: 1 and 65535 give 65536 - 1 = 65535. Halves round to the even neighbour, so 2.5 becomes
    // 2 and 3.5 becomes 4, and 0.125 becomes 0.12. Long keeps 2^53 + 1 exact, which a double
    // cannot. RandomInt excludes its upper bound and returns the lower one when the range is
    // empty.
    ExpectResults({
        {"U.ConvertToString(-1, 16), U.ConvertToString(-5, 10), U.ConvertToString(5, 2)", "ffffffff, -5, 101"},
        {"U.StringToInt('FFFFFFFF', 16), U.StringToInt('-12', 10), U.StringToInt('17', 8)", "-1, -12, 15"},
        {"U.Merge(1, 65535), U.Merge(32768, 1), U.GetIntLow16Bit(65535), U.GetIntHigh16Bit(-65536)",
         "65535, -2147483647, -1, -1"},
        {"U.Int(2.5), U.Int(3.5), U.Int(' -7 '), U.Int(true), U.Int(nil)", "2, 4, -7, 1, 0"},
        {"U.Long('9007199254740993'), U.Long(math.maxinteger)", "9007199254740993, 9223372036854775807"},
        {"('%.4f %.4f'):format(U.Float(0.125), U.Float('0.375')), U.GetFormatNumber(5)", "0.1200 0.3800, 5.0"},
        {"U.RandomInt(3, 4), U.RandomInt(5, 1), U.RandomFloat(2, 2)", "3, 5, 2.0"},
    });
    // Overflow is refused and not wrapped: hexadecimal 100000000 needs 33 bits, and 2^31 is one
    // more than the largest 32-bit integer. A minus sign is accepted in base 10 only.
    ExpectErrors({
        {"U.ConvertToString(1, 3)", "base"},
        {"U.StringToInt('2', 2)", "not a number"},
        {"U.StringToInt('-1', 16)", "not a number"},
        {"U.StringToInt('100000000', 16)", "does not fit"},
        {"U.Int(2^31)", "does not fit"},
        {"U.Long(0/0)", "does not fit"},
        {"U.Int({})", "converts to a number"},
    });
}

TEST_F(UtilTest, NamesAndWidthsCountCharactersNotBytes) {
    // Widths count an ASCII letter as 1 and a Chinese character as 2; '?' counts 2 and the emoji
    // 4. Cutting keeps whole characters: in '中文ab' a second one would make 4, over the limit of 3.
    // GetLimitString sets 2 aside for the dots, so a limit of 5 leaves 3, enough for 'abc' or for
    // one Chinese character. Names may have 14 Chinese characters but not 15, and a space inside a
    // name empties the result.
    ExpectResults({
        {"U.GetSpellCode('啊中国a1，亍é'), U.GetCharSpellCode(''), U.GetCharSpellCode(nil)", "AZGA1###, #, #"},
        {"U.GetSpellCode('國😀'), U.UTF8_TO_GB2312('中國a')", "國😀, 中?a"},
        {"U.CheckNameRule(('中'):rep(14)) == ('中'):rep(14), U.CheckNameRule('!名a1 ')", "true, 名a1"},
        {"U.CheckNameRule(('中'):rep(15)) .. U.CheckNameRule('a b') .. U.CheckNameRule('!')", ""},
        {"U.GetStringLength('a?b'), U.GetStringLength('中😀')", "4, 6"},
        {"U.CheckTextLength('中文ab', 3), U.CheckTextLength('a😀', 4), U.CheckTextLength('ab', 2)", "中, a, ab"},
        {"U.GetLimitString('abcdefgh', 5), U.GetLimitString('中文字', 5), U.GetLimitString('abc', 3)",
         "abc..., 中..., abc"},
        {"U.GetLimitString('😀😀', 3)", "..."},
        {"U.Uid('a_b_7'), U.Uid('7'), U.BytesToString('a\\xFF')", "7, 7, a\uFFFD"},
    });
    // The dots take 2 of the limit, so a limit of 1 leaves no room even for them.
    ExpectErrors({{"U.GetLimitString('abc', 1)", "at least 2"}});
}

TEST_F(UtilTest, DatesUseTheDevicesZoneOnlyWhereTheyShould) {
    // In this notation the sign is reversed: XYZ-3 is three hours ahead of UTC, so the clock's
    // 05:04:07 reads 08:04:07 on the device.
    setenv("TZ", "XYZ-3", 1);
    tzset();
    clock.SetUtcNow(DateTime(2024, 3, 10, 5, 4, 7));
    Lua("t = 1709960707; now = U.SystemDateTimeNow()");  // 2024-03-09 05:05:07 UTC
    // GetTimeStamp ignores the device's zone: 1710000000 is midnight of 10 March at UTC+8. A
    // timestamp of 0 gives a fixed text instead of a date. Ten days before 10 March is 29
    // February, as 2024 is a leap year. Two DateTime values compare by their clock readings, so
    // UTC's 05:04 comes before the local 08:04.
    ExpectResults({
        {"U.GetTime(), U.GetTimeStamp(2024, 3, 10), U.DayZeroTime(1)", "1710047047000, 1710000000, 1709899200000"},
        {"U.GetDateTime(t), U.GetDateTime2(t), U.GetDateTime3(t)", "2024年3月9日, 3月9日8时5分, 03-09 08:05"},
        {"U.GetDateTime4(t), U.GetDateTime5(t), U.GetDateTime4(0)", "2024-03-09 08:05:07, 2024-3-9, 2019-10-1 0:0:0"},
        {"U.GetTimeString(), U.SystemDateTimeNowHour(), U.GetTimeStrint('7')", "2024-3-10 8:04:07, 8, 07"},
        {"now, now.Date:AddDays(-10).Day, U.SystemDateTimeUtcNow() < now", "2024-03-10 08:04:07, 29, true"},
        {"now == System.DateTime(2024, 3, 10, 8, 4, 7)", "true"},
    });
    // The year 2023 has no 29 February, and 2040 lies beyond January 2038, where signed 32-bit
    // seconds end.
    ExpectErrors({{"U.GetTimeStamp(2023, 2, 29)", "not a moment"}, {"U.GetTimeStamp(2040, 1, 1)", "32-bit"}});
}

TEST_F(UtilTest, DateTextsUseTheOffsetInForceAtEachMoment) {
    // Singapore kept +07:30 until 1982 and +08:00 since; London was an hour ahead all through 1970, and is in
    // winter now.
    const std::pair<const char*, const char*> zones[] = {
        {"Asia/Singapore", "2024-03-10 00:00:00, 1970-01-01 07:30:01, 2019-10-1 0:0:0"},
        {"Europe/London", "2024-03-09 16:00:00, 1970-01-01 01:00:01, 2019-10-1 0:0:0"},
    };
    for (const auto& [zone, texts] : zones) {
        setenv("TZ", zone, 1);
        tzset();
        // Second 1 stands for the start of 1970, because 0 is answered with the fixed text.
        EXPECT_EQ(Show("U.GetDateTime4(1710000000), U.GetDateTime4(1), U.GetDateTime4(0)"), texts) << zone;
    }
    setenv("TZ", "Europe/London", 1);
    tzset();
    // 1720000000 is 09:46 UTC in July, when London is an hour ahead.
    EXPECT_EQ(Show("U.GetDateTime2(1720000000)"), "7月3日10时46分");
}

TEST_F(UtilTest, HostAndScriptsShareTheirValues) {
    // The clock is moved first, so the 12.0 below shows that setting the token stamps the time,
    // even when the token is nil. A nil arrives as an empty string, and the small version is
    // padded to three digits: 2 and 15 give 2.015.
    clock.Advance(12);
    Util::Values().GameApi = "https://login/";
    Lua(R"(U.MediaUid = '42'; U.MediaUploadToken = nil; U.bigVer = 2; U.smallVer = 15
           Host.GameConst.SocketAddress = 'gate'; Host.GameConst.SetLiuHai('0,0,9,9'))");
    EXPECT_EQ(Util::Values().MediaUid, "42");
    EXPECT_EQ(GameConst::Values().SocketAddress, "gate");
    EXPECT_EQ(
        Show(
            "U.GameApi, #U.MediaUploadToken, U.MediaUploadTokenReceivedAt, U.GetNowVersion(), Host.GameConst.IsLiuHai"),
        "https://login/, 0, 12.0, V 2.015, true");
    // Scripts can read the time of receipt but not set it; only a new token changes it.
    ExpectErrors({{"U.MediaUploadTokenReceivedAt = 0", "MediaUploadTokenReceivedAt"}});
}

TEST_F(UtilTest, SavingNeverWritesIntoTheOldFile) {
    // A second name for the old file shows whether it was truncated or replaced.
    for (const std::string save : {"SaveFile", "SaveLoginData"}) {
        // The link is named after the function under test, so the second round does not collide
        // with the first. If saving wrote in place, the link would show the new text too.
        std::filesystem::create_hard_link(folder.Write("file", "old"), folder / save);
        Lua("U." + save + "(root .. '/file', '新')");
        EXPECT_EQ(Show("U.ReadFile(root .. '/file'), U.GetFileText(root .. '/" + save + "')"), "新, old");
    }
    ExpectErrors({{"U.SaveFile(root .. '/absent/file', '')", "absent/file"}});
}

TEST_F(UtilTest, TheProductionLoginCacheNeverReachesTheDisk) {
    std::string stored;
    Slot<CoreHooks>().writeSecureLogin = [&](const std::string& slot, const std::string& value) {
        stored = slot + "=" + value;
        return true;
    };
    // The name is recognised whatever its case: this spelling and the lower-case one below both go
    // to the secure store, under the slot "history", and leave the folder empty.
    Lua("U.SaveLoginData(root .. '/Torvane_Production_Login_Data_Cache.TXT', 'secret')");
    EXPECT_EQ(stored, "history=secret");
    EXPECT_THAT(Files::List(folder.Path()), ElementsAre());

    // Where the store does not take it, the script hears so, and the value goes nowhere else.
    Slot<CoreHooks>().writeSecureLogin = [](const std::string&, const std::string&) { return false; };
    const std::string failure = LuaError("U.SaveLoginData(root .. '/torvane_production_login_data_cache.txt', 'x')");
    EXPECT_THAT(failure, HasSubstr("The login history was not kept"));
    // Error texts can end up in logs, so this one must not repeat the value.
    EXPECT_THAT(failure, Not(HasSubstr("x'")));
    EXPECT_THAT(Files::List(folder.Path()), ElementsAre());
}

TEST_F(UtilTest, EachDeleteTakesOnlyItsOwnKind) {
    for (const auto name : {"t/file", "t/kept", "t/a/x", "t/b/x", "t/c/x", "t/.hidden/x"}) folder.Write(name, "");
    std::filesystem::create_directory_symlink(folder / "t/c", folder / "link");
    // RemoveFile is for folders and leaves the file 'kept'. DeleteFile takes a file, or a folder
    // written with a slash at the end, so '.hidden' without one survives, and so does what lies
    // behind the link. A missing path or one with a zero byte is passed over in silence.
    Lua(R"(U.RemoveFile(root .. '/t/kept', true); U.RemoveFile(root .. '/t/a', true)
           for _, path in ipairs{'/t/file', '/t/b/', '/t/.hidden', '/link/', '/absent', '/\0'} do U.DeleteFile(root .. path) end)");
    ExpectErrors({{"U.RemoveFile(root .. '/t/c', false)", "not empty"}});
    EXPECT_THAT(Files::List(folder / "t", true), ElementsAre(".hidden/x", "c/x", "kept"));
}

TEST_F(UtilTest, RemovingALinkToAFolderRemovesTheLinkAlone) {
    const TempFolder outside;
    outside.Write("keep/x", "");
    std::filesystem::create_directory_symlink(outside / "keep", folder / "link");
    folder.Write("inner/x", "");
    std::filesystem::create_directory_symlink(outside / "keep", folder / "inner/link");
    // A slash after a link normally makes the system follow it, so it has to be dropped before the
    // link is removed. The link inside 'inner' must likewise be removed and not entered, or the
    // outside folder would lose its file.
    Lua("U.RemoveFile(root .. '/link/', true); U.RemoveFile(root .. '/inner//', true)");
    EXPECT_THAT(Files::List(outside.Path(), true), ElementsAre("keep/x"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "link")));
    EXPECT_FALSE(std::filesystem::exists(folder / "inner"));
}

TEST_F(UtilTest, ACachedPictureIsNeverOverwritten) {
    // Saving nil stores nothing, so the lookup still answers with the address itself.
    Lua("url = 'http://a/中文.png'; U.SaveTexture2D(url, nil)");
    EXPECT_EQ(Show("U.GetImagePath(url)"), "http://a/中文.png");
    Lua("U.SaveTexture2D(url, 'first'); U.SaveTexture2D(url, 'second')");
    // The file name is written out in full because cached pictures are found by it: a different
    // way of deriving it would orphan those already stored.
    const std::string cached = folder / "data/image/795413d61520d9686fa04cd81d87a3f1.png";
    EXPECT_EQ(Show("U.GetImagePath(url)"), "file://" + cached);
    EXPECT_EQ(Files::ReadText(cached), "first");
}

TEST_F(UtilTest, TheResourceRootIsWritableOnlyOnPhones) {
    folder.Write("content/list.txt",
                 "\xEF\xBB\xBF"
                 "a\r\n\nb\n");
    // The byte order mark and the carriage return are dropped, the blank line is kept as an empty
    // entry, and the final line break adds none: a, nothing, b. A missing list is empty and not an
    // error.
    EXPECT_EQ(Show("U.DataPath, table.concat(U.GetFileList('list.txt'), '+'), #U.GetFileList('absent')"),
              folder / "content/, a++b, 0");

    const auto root = [&](RuntimePlatform platform, bool mobile) {
        const std::string path = Util::GetResourceDataPath(platform, mobile, folder / "data", "unused");
        // The folder has to exist on return, as callers receive a path they can write to straight
        // away.
        EXPECT_TRUE(Files::FolderExists(path));
        return path;
    };
    EXPECT_EQ(root(RuntimePlatform::Android, true), folder / "data/ploxa6/electronic/android/");
    EXPECT_EQ(root(RuntimePlatform::IPhone, true), folder / "data/ploxa6/electronic/ios/");
    // The mobile flag changes the path for the same platform: without it the 'electronic' level is
    // missing. On the desktop the flag has no effect on this result.
    EXPECT_EQ(root(RuntimePlatform::IPhone, false), folder / "data/ploxa6/ios/");
    EXPECT_EQ(root(RuntimePlatform::Desktop, true), folder / "data/");
}

}  // namespace
}  // namespace torvane

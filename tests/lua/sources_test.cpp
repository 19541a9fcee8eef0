/*
 * Checks the routes by which Lua source reaches the engine: names are brought to one spelling,
 * snapshots hold modules in memory, a content index lists the scripts of a folder with their
 * checksums, and legacy packages run along with their dependencies. The index tests write real
 * files to a temporary folder, build index lines with Entry, and load the result with Load. The
 * package tests encode packages with Add and record what the executor runs. In each group, broken
 * input must be refused with a message that tells the cause.
 */
#include <fmt/format.h>
#include <protozero/pbf_writer.hpp>

#include <filesystem>

#include "base/digest.h"
#include "lua/legacy_package.h"
#include "lua/module_snapshot.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

using ::testing::ElementsAre;

// A dot and a slash both separate segments, and letters outside ASCII are allowed. A leading dot
// is refused because it would make an empty first segment, and a lone 0xFF because it is not valid
// UTF-8.
TEST(ModuleName, DotsAndSlashesNameOneModuleAndNothingEscapes) {
    EXPECT_EQ(LuaModuleName::Canonicalize("Logic.麻将/a-b_1"), "Logic/麻将/a-b_1");
    const std::pair<const char*, const char*> refused[] = {
        {"", "Invalid Lua module name"},
        {"../x", "Invalid Lua module name"},
        {"a\\b", "Invalid Lua module name"},
        {"/a", "Invalid Lua module name"},
        {".a", "Empty Lua module path segment"},
        {"a//b", "Empty Lua module path segment"},
        {"a b", "path character"},
        {"a\xFF", "path character"},
    };
    for (const auto& row : refused)
        EXPECT_RAISES(LuaModuleName::Canonicalize(row.first), ArgumentException, row.second);
}

TEST(ModuleSnapshot, KeepsLineNumbersAndRefusesWhatIsNotSource) {
    const LuaModuleSnapshot snapshot("v1", {{"A.B", ToBytes("\xEF\xBB\xBF#!lua\nreturn 1")}});
    EXPECT_EQ(AsText(snapshot.Load("A/B")->Utf8Source), "     \nreturn 1");
    EXPECT_EQ(snapshot.Load("A.B")->SourceName, "A/B.lua");
    EXPECT_FALSE(snapshot.Load("a/b"));

    EXPECT_RAISES(LuaModuleSnapshot("v", {{"A", ToBytes("\xEF\xBB\xBF\x1BLua")}}), ArgumentException, "bytecode: A");
    EXPECT_RAISES(LuaModuleSnapshot("v", {{"A", ToBytes("\xFF")}}), FormatException, "A");
    EXPECT_RAISES(LuaModuleSnapshot("v", {{"A.B", {}}, {"A/B", {}}}), ArgumentException, "Duplicate module identity");
    EXPECT_RAISES(LuaModuleSnapshot("v\n", {}), ArgumentException, "single-line");
}

class ContentIndex : public ::testing::Test {
protected:
    // Writes a file and returns its line of the index.
    std::string Entry(const std::string& path, std::string_view source = "return 1") {
        root.Write(path, source);
        return path + "|" + Md5Hex(AsBytes(source)) + "\r\n";
    }
    // Rewrites the index and leaves the scripts on disk alone, so a test can change a script
    // between two loads.
    auto Load(std::string_view index, IndexedLuaSourceSnapshot::VerifySignedBytes verify = {}) {
        root.Write("files.txt", index);
        return IndexedLuaSourceSnapshot::Load(root.Path(), verify);
    }

    // Must be declared before main, whose initializer already writes a script into it.
    TempFolder root;
    const std::string main = Entry("lua/Main.lua");
};

TEST_F(ContentIndex, LoadsOnlyTheListedScriptsAndShowsEachToTheVerifier) {
    root.Write("lua/Unlisted.lua", "");
    root.Write("lua/system/Timer.lua", "");
    // Puts together what the reader has to tolerate: a byte order mark, an entry that is not a
    // script, an empty line, a leading space, an upper-case checksum and no final newline.
    const std::string index =
        "\xEF\xBB\xBF" + main + "ui/a.assetbundle|x|y\n\n lua/system/Timer.lua|D41D8CD98F00B204E9800998ECF8427E";
    std::vector<std::string> shown;
    const auto snapshot = Load(index, [&](std::string_view path, ByteView) { return shown.emplace_back(path), true; });

    // The module name gets a capital S, while the verifier is shown the path as the index lists
    // it. The version is the hash of the whole index, byte order mark included.
    EXPECT_THAT(snapshot->GetModuleNames(), ElementsAre("Main", "System/Timer"));
    EXPECT_THAT(shown, ElementsAre("files.txt", "lua/Main.lua", "lua/system/Timer.lua"));
    EXPECT_EQ(snapshot->Version(), "indexed-" + Sha256Hex(AsBytes(index)));
}

// The checksum given for the oversized file is not its own either, so the size must be judged
// before the checksum. The last row is valid apart from its length: the newlines alone fill the
// limit, and the main entry takes it over.
TEST_F(ContentIndex, RefusesABrokenPackage) {
    const std::string zeros(32, '0');
    std::filesystem::resize_file(root.Write("lua/Huge.lua", ""), IndexedLuaSourceSnapshot::MaxModuleBytes + 1);
    const std::pair<std::string, const char*> rows[] = {
        {"lua/Main.lua|" + zeros + "|1", "Invalid Lua content index entry"},
        {"lua/../Main.lua|" + zeros, "Invalid Lua content index entry"},
        {"lua/Main.lua|abc", "Invalid Lua source checksum"},
        {"lua/Main.lua|" + zeros, "Lua source checksum mismatch: Main"},
        {Entry("lua/a.b.lua") + Entry("lua/a/b.lua"), "Duplicate Lua source identity: a/b"},
        {"lua/Huge.lua|" + zeros, "Lua source size exceeds limit"},
        {Entry("lua/Other.lua"), "missing Main"},
        {main + std::string(IndexedLuaSourceSnapshot::MaxIndexBytes, '\n'), "Lua content index exceeds limit"},
    };
    for (const auto& row : rows) EXPECT_RAISES(Load(row.first), InvalidDataException, row.second);
    EXPECT_RAISES(IndexedLuaSourceSnapshot::Load("relative"), ArgumentException, "root required");
}

// Main is empty here, so the parts add up to exactly the total allowed, and the module count is
// the parts plus Main. One more script of a single byte must then be refused.
TEST_F(ContentIndex, TheScriptsMayHoldAllOfTheTotalAndNotOneByteMore) {
    constexpr uint64_t Part = IndexedLuaSourceSnapshot::MaxModuleBytes;
    static_assert(IndexedLuaSourceSnapshot::MaxSourceBytes % Part == 0);
    // The resized files read as zeros, so one checksum over that many zero bytes serves for each
    // part.
    const std::string md5 = Md5Hex(Bytes(Part));
    std::string index = Entry("lua/Main.lua", "");
    for (uint64_t i = 0; i < IndexedLuaSourceSnapshot::MaxSourceBytes / Part; ++i) {
        const std::string path = "lua/Part" + std::to_string(i) + ".lua";
        std::filesystem::resize_file(root.Write(path, ""), Part);  // sparse, so it costs no disk
        index += path + "|" + md5 + "\n";
    }
    EXPECT_EQ(Load(index)->GetModuleNames().size(), IndexedLuaSourceSnapshot::MaxSourceBytes / Part + 1);
    EXPECT_RAISES(Load(index + Entry("lua/Over.lua", " ")), InvalidDataException, "Lua source size exceeds limit");
}

TEST_F(ContentIndex, RefusesUnsignedBytesAndAnIndexThatChangesMeanwhile) {
    const auto refusing = [](std::string_view bad) {
        return [=](std::string_view path, ByteView) { return path != bad; };
    };
    EXPECT_RAISES(Load(main, refusing("files.txt")), InvalidDataException, "Lua index signature mismatch");
    EXPECT_RAISES(Load(main, refusing("lua/Main.lua")), InvalidDataException, "Lua source signature mismatch: Main");

    // Changes the index during the load. The new one would be valid too, since it merely has an
    // extra newline, but it is not the one the load began with.
    const auto swapping = [&](std::string_view, ByteView) { return root.Write("files.txt", main + "\n"), true; };
    EXPECT_RAISES(Load(main, swapping), InvalidDataException, "selection changed during startup");
}

TEST_F(ContentIndex, ManyScriptsAreReadTogetherAndTheFirstRefusalInTheIndexIsTheOneRaised) {
    std::string index = main;
    for (int i = 0; i < 300; ++i) {
        index += Entry("lua/m" + std::to_string(i) + ".lua", "return " + std::to_string(i));
    }
    const auto snapshot = Load(index);
    EXPECT_EQ(snapshot->GetModuleNames().size(), 301u);
    EXPECT_EQ(AsText(snapshot->Load("m299")->Utf8Source), "return 299");

    const auto refusing = [](std::string_view path, ByteView) { return path != "lua/m40.lua" && path != "lua/m3.lua"; };
    // Both m3 and m40 are refused, and m3 stands earlier in the index. Repeating the load guards
    // against an answer that depends on which script happens to be finished first.
    for (int round = 0; round < 5; ++round) {
        EXPECT_RAISES(Load(index, refusing), InvalidDataException, "Lua source signature mismatch: m3");
    }
    root.Write("lua/m7.lua", "");
    root.Write("lua/m90.lua", "");
    EXPECT_RAISES(Load(index), InvalidDataException, "Lua source checksum mismatch: m7");
}

class LegacyPackages : public ::testing::Test {
protected:
    // Encodes a package by hand: preamble and body in Base64, children as repeated strings. Field
    // 9 is placed before the body, so the reader must get past it.
    void Add(const std::string& name, std::string_view preamble, std::vector<std::string> children,
             std::string_view body) {
        std::string message;
        protozero::pbf_writer writer(message);
        writer.add_string(1, ToBase64(AsBytes(preamble)));
        for (const auto& child : children) writer.add_string(2, child);
        writer.add_uint32(9, 1);
        writer.add_string(3, ToBase64(AsBytes(body)));
        packages[name] = ToBytes(message);
    }
    LegacyLuaPackageExecutor Executor() {
        // The first callback records source that is run, with its name; the second records a
        // module that is not among the packages.
        return {packages, [this](auto& source, auto& name) { ran.push_back(name + " " + source); },
                [this](auto& identity) { ran.push_back(identity); }};
    }

    std::map<std::string, Bytes> packages;
    std::vector<std::string> ran;
};

// A's preamble runs, then its child B. B finds A already begun and skips it, asks for x/y and runs
// its body; back in A, x.y is the same module and is not asked for again, so A's body ends the
// list. Executing B afterwards adds nothing. Empty preambles leave no record.
TEST_F(LegacyPackages, ACycleRunsEachPieceOnceInDependencyOrder) {
    // The literal is split before "a2" because a is a hex digit and would be read as part of the
    // escape.
    Add("A.lua", "a1", {"B", "x.y"},
        "\xEF\xBB\xBF"
        "a2");
    Add("B", "", {"A.lua", "x/y"}, "b2");
    auto executor = Executor();
    executor.Execute("A");
    executor.Execute("B");
    EXPECT_THAT(ran, ElementsAre("@legacy/A/requires a1", "x/y", "@legacy/B/body b2", "@legacy/A/body a2"));
    executor.Dispose();
    EXPECT_RAISES(executor.Execute("A"), ObjectDisposedException, "LegacyLuaPackageExecutor");
}

// From m1 to m128 the chain is 128 modules long, which is still allowed; from m0 it is 129. After
// that failure even m1 is refused by the same executor.
TEST_F(LegacyPackages, AChainThatIsTooDeepSpoilsTheExecutor) {
    for (int i = 0; i < 128; ++i) Add(fmt::format("m{}", i), "", {fmt::format("m{}", i + 1)}, "");
    Executor().Execute("m1");
    auto executor = Executor();
    EXPECT_RAISES(executor.Execute("m0"), InvalidOperationException, "depth exceeds 128");
    EXPECT_RAISES(executor.Execute("m1"), InvalidOperationException, "requires a fresh VM");
}

// Both errors come from constructing the executor, before Execute is called. Dropping the last
// byte leaves the final field shorter than its stated length.
TEST_F(LegacyPackages, BytecodeAndDamagedPackagesAreRefusedBeforeAnythingRuns) {
    Add("A", "", {}, "\xEF\xBB\xBF\x1BLua");
    EXPECT_RAISES(Executor(), ArgumentException, "Legacy bytecode is not accepted");
    packages["A"].pop_back();
    EXPECT_RAISES(Executor(), InvalidDataException, "Malformed encoded package");
}

}  // namespace
}  // namespace torvane

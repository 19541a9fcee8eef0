/*
 * Exercises LuaManager from startup to closing: where scripts come from, how a start fails, how
 * functions are found by name, and what remains when the host goes. A test uses the running host
 * of the fixture or replaces it, and then supplies scripts through a snapshot, a loader or the
 * content folder before calling InitStart. After that, Step drives the frame functions, and
 * results come back as text through Show, as return values, or through the log. One test works on
 * LuaFunctionCache alone, because calls by name depend on its exact matching.
 */
#include <filesystem>
#include <thread>

#include "engine/scene/scene_object.h"
#include "lua/function_cache.h"
#include "lua/project_libraries.h"
#include "lua/runtime_adapter.h"
#include "support/host/host_test.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

class LuaHost : public HostTest {
protected:
    // The host is replaced before anything can fail, so after a start that raises, the host member
    // refers to the failed host and tests can examine it.
    void StartWith(ScriptTree modules) {
        ReplaceHost().ConfigureGameLua(SnapshotOf(MinimalScripts(std::move(modules))));
        host->InitStart();
    }
};

// Each module writes its own place in the trace, which proves the order. The global unpack is
// still nil in the first module and must work in the second.
TEST_F(LuaHost, BootstrapsInOrderFromTheContentFolderAndDrivesTheFrameFunctions) {
    WriteContent(folder, "content",
                 {{"Logic/Bootstrap/Lua53Module", "trace = {'53 ' .. tostring(unpack)}; require 'cjson'"},
                  {"Logic/Bootstrap/GameLuaAliases", "trace[2] = unpack{'aliases'}"},
                  {"Logic/Bootstrap/GameFrameLoop", "trace[3] = 'loop'"},
                  {"Logic/Bootstrap/GameHostBindings", "trace[4] = 'host'"},
                  {"Main", R"(for _, name in ipairs{'Main', 'Update', 'FixedUpdate', 'LateUpdate'} do
                                  _G[name] = function(...)
                                      trace[#trace + 1] = name .. (' %.3f'):rep(select('#', ...)):format(...)
                                  end
                              end)"}});
    ReplaceHost().InitStart();
    // A second start of a running host does nothing; otherwise Main would appear twice in the
    // trace.
    host->InitStart();
    Time::SetTimeScale(0.5);
    // A frame of 0.05 s at half speed gives Update 0.025 scaled and 0.050 real seconds, and 0.025
    // covers one fixed step of 0.020.
    Step(1, 0.05);
    EXPECT_EQ(Show("unpack(trace)"),
              "53 nil, aliases, loop, host, Main, FixedUpdate 0.020, Update 0.025 0.050, LateUpdate");
}

// The scripts lie ready in the content folder, yet the start is refused. This refusal does not
// spoil the host: once the hook supplies verified scripts, the same host starts.
TEST_F(LuaHost, APhoneNeverFallsBackToUnverifiedScripts) {
    RestartHost(RuntimePlatform::Android);
    WriteContent(folder, "content", MinimalScripts());
    EXPECT_RAISES(ReplaceHost().InitStart(), InvalidOperationException, "Signed Lua release was not verified");

    Slot<LuaHooks>().takeVerifiedLua = [] {
        return SnapshotOf(MinimalScripts({{"Main", "function Main() ran = 1 end"}}));
    };
    host->InitStart();
    EXPECT_EQ(Show("ran"), "1");
}

// The rows fail at different points: Main raises, Main is missing, a frame function is missing,
// and the module does not compile. In each case the host stays failed, offers no functions, and a
// frame can still be stepped. The last check closes the host from within its own Main, which must
// surface as an error and not as a started host.
TEST_F(LuaHost, AFailedStartSaysWhyAndCannotBeTriedAgain) {
    const std::pair<const char*, const char*> rows[] = {
        {"function Main()\n error('broken') end", "Main.lua:2: broken\nstack traceback"},
        {"", "Lua function: Main"},
        {"function Main() end LateUpdate = nil", "Lua function: LateUpdate"},
        {"function Main() end return +", "Main.lua:1:"},
    };
    for (const auto& row : rows) {
        EXPECT_RAISES(StartWith({{"Main", row.first}}), Exception, row.second);
        EXPECT_FALSE(host->HasFunction("Update"));
        EXPECT_RAISES(host->InitStart(), InvalidOperationException, "Failed startup requires a new manager");
        Step();
    }
    EXPECT_RAISES(StartWith({{"Main", "function Main() Host.LuaManager.Instance:Close() end"}}),
                  ObjectDisposedException, "LuaRuntimeSession");
}

TEST_F(LuaHost, ErrorsNameTheirModuleWholeAndTheStartNamesTheVersion) {
    // Lua by default cuts a chunk name to fit a 60-byte buffer that includes the terminator, so 59
    // bytes is the longest name that messages show whole.
    const std::string longest = "Logic/Games/Mahjong/Rules/Scoring/SichuanBloodBattleVar";  // 59 bytes with ".lua"
    WriteContent(folder, "content",
                 MinimalScripts({{longest, "local M = {}\nfunction M.Score() error('no tiles') end\nreturn M"},
                                 {"Main", "function Main() end"}}));
    ReplaceHost().InitStart();
    EXPECT_EQ(log.Count("[Startup] Lua sources indexed-"), 1);
    EXPECT_EQ(LuaError("require('" + longest + "').Score()"), longest + ".lua:2: no tiles");
    // The level 0 keeps error from putting a position of its own in front of the traceback.
    EXPECT_THAT(LuaError("error(select(2, xpcall(require('" + longest + "').Score, debug.traceback)), 0)"),
                HasSubstr("\n\t" + longest + ".lua:2: in function"));
}

// The fixture's host is already running, so a second manager and a second configuration are both
// refused. On a fresh host, the frame functions must be named all together or not at all. The
// refused attempts leave it unconfigured, and the valid call after them succeeds.
TEST_F(LuaHost, RefusesToBeMisconfigured) {
    const auto scripts = SnapshotOf({{"Entry", "function Go() end"}});
    EXPECT_RAISES(SceneObject::Create().AddComponent<LuaManager>(), InvalidOperationException, "Duplicate LuaManager");
    EXPECT_THAT(LuaError("Host.LuaManager.Instance:ConfigureGameLua(nil)"), HasSubstr("already configured"));

    ReplaceHost();
    EXPECT_RAISES(host->DoFile("Entry"), InvalidOperationException, "LuaManager not started");
    EXPECT_RAISES(host->ConfigureLua(scripts, "Entry", "Go", "Update"), ArgumentException, "all three");
    EXPECT_RAISES(host->ConfigureLua(scripts, "Entry", ""), ArgumentException, "Entry function required");
    host->ConfigureLua(scripts, "Entry", "Go");
    host->InitStart();
    Step();
    host->Close();
    EXPECT_RAISES(host->InitStart(), ObjectDisposedException, "LuaManager");
}

// The table of recent finds compares a path a word at a time: whatever its length, one byte that differs is a miss.
TEST(LuaFunctionCacheTest, ARecentPathIsFoundOnlyByTheVerySameBytes) {
    for (size_t size = 1; size <= 26; ++size) {
        LuaFunctionCache cache;
        std::string path;
        for (size_t i = 0; i < size; ++i) path += static_cast<char>('a' + i);
        const size_t dot = size / 2;
        path[dot] = '.';
        const LuaFunctionHandle* added = cache.Add(path, nullptr);
        const SplitPath split{std::string_view(path).substr(0, dot), std::string_view(path).substr(dot + 1)};
        ASSERT_EQ(cache.Find(std::string_view(path)), added) << path;
        ASSERT_EQ(cache.Find(split), added) << path;
        for (size_t i = 0; i < size; ++i) {
            std::string other = path;
            other[i] = '#';
            const SplitPath otherSplit{std::string_view(other).substr(0, dot), std::string_view(other).substr(dot + 1)};
            EXPECT_EQ(cache.Find(std::string_view(other)), nullptr) << other;
            // The split form does not carry the dot byte, so a change there leaves both halves
            // equal to the original, and a hit would be right.
            if (i != dot) EXPECT_EQ(cache.Find(otherSplit), nullptr) << other;
            // A miss must not push out the entry that is there.
            EXPECT_EQ(cache.Find(std::string_view(path)), added) << path;
        }
    }
}

// A miss is not remembered, so Add is found once it exists; a hit is, so it still works after A is
// set to nil. Four calls reach the function: 1 + 2, 3 + 4, 1 + 1 and the one without arguments,
// which is the one failure. The two misses are the first call and Gone.
TEST_F(LuaHost, CallsByDottedNameKeepWhatTheyFoundAndCountWhatHappened) {
    EXPECT_TRUE(Util::CallMethod("A.B", "Add").empty());
    Lua("A = {B = {Add = function(a, b) return a + b, 'sum' end}}");
    EXPECT_EQ(Util::CallMethod("A.B", "Add", 1, 2).at(0).AsInteger(), 3);
    Lua("A = nil");
    EXPECT_EQ(Show("unpack(Host.Util.CallMethod('A.B', 'Add', {3, 4}))"), "7, sum");
    EXPECT_EQ(
        Show("Host.Util.CallMethod('A', 'Gone', {}), Host.LuaManager.Instance:CallFunctionNoReturn('A.B.Add', 1, 1)"),
        "nil, true");
    EXPECT_RAISES(Util::CallMethod("A.B", "Add"), LuaException, "arithmetic");

    Lua("m = Host.LuaManager.Instance");
    EXPECT_EQ(Show("m.TotalFunctionCallCount, m.MissingFunctionCount, m.FailedFunctionCallCount"), "4, 2, 1");
    EXPECT_EQ(Show("m.CachedFunctionCount, m.PeakCachedFunctionCount"), "2, 2");

    std::thread([] {
        // Another thread gets an error, whereas a call after Close just returns nothing.
        EXPECT_RAISES(Util::CallMethod("A.B", "Add"), InvalidOperationException, "requires its owner thread");
    }).join();
    host->Close();
    EXPECT_TRUE(Util::CallMethod("A.B", "Add").empty());
}

// "A_xz" and "A.xz" differ in the separator alone, the others in one letter. The second round and
// the repeated "A.xz" check lookups made after similar names have been found.
TEST_F(LuaHost, NamesThatLookAlikeReachTheirOwnFunctions) {
    Lua(R"(local function named(name) return function() return name end end
           A, B, A_xz = {xz = named 'A.xz', yz = named 'A.yz'}, {xz = named 'B.xz'}, named 'A_xz')");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(host->CallFunction("A_xz")->at(0).AsString(), "A_xz");
        for (const std::string path : {"A.xz", "A.yz", "A.xz", "B.xz"}) {
            EXPECT_EQ(Util::CallMethod(path.substr(0, 1), path.substr(2)).at(0).AsString(), path);
            EXPECT_EQ(host->CallFunction(path)->at(0).AsString(), path);
        }
    }
}

// The name under test stands alone, at the end of a path and in the middle of one, so a difference
// falls at varying offsets. With length 3 and position 1, the pair is "aaa" and "aba". The second
// round asks again for functions found in the first.
TEST_F(LuaHost, NamesOfOneLengthThatDifferInOneByteAreNeverTakenForEachOther) {
    Lua(R"(function named(name) return function() return name end end
           Shelf, Racks = {}, {})");
    // Across the lengths where the compare changes its stride, each byte in turn.
    for (size_t length = 1; length <= 19; ++length) {
        for (size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << length << " " << at);
            std::string other(length, 'a');
            other[at] = 'b';
            const std::string same(length, 'a');
            for (const std::string& name : {same, other}) {
                Lua("_G[...], Shelf[...], Racks[...] = named(...), named(...), {f = named(...)}", LuaValues{name});
            }
            for (int round = 0; round < 2; ++round) {
                for (const std::string& name : {same, other}) {
                    EXPECT_EQ(host->CallFunction(name)->at(0).AsString(), name);
                    EXPECT_EQ(Util::CallMethod("Shelf", name).at(0).AsString(), name);
                    EXPECT_EQ(Util::CallMethod("Racks." + name, "f").at(0).AsString(), name);
                }
            }
        }
    }
}

// DoFile and both spellings of require share one module, so runs stays at 1. A preload entry under
// the dotted spelling clashes with the source under the slashed one and is reported instead of one
// of them winning.
TEST_F(LuaHost, AModuleRunsOnceUnderEitherSpellingAndNeverFromTheDisk) {
    StartWith({{"a/b", "runs = (runs or 0) + 1; return {}"}, {"a/c", ""}});
    host->DoFile("a.b.lua");
    EXPECT_EQ(Show("require 'a.b' == require 'a/b', runs"), "true, 1");
    EXPECT_THAT(LuaError("package.preload['a.c'] = print; require 'a/c'"),
                HasSubstr("Ambiguous source/preload module identity: a/c"));
    EXPECT_THAT(LuaError("require '../x'"), HasSubstr("Invalid Lua module name"));

    folder.Write("loose.lua", "");
    SetGlobal("folder", folder.Path());
    // The file exists and package.path points to it, so "not found" shows that the disk is not
    // searched.
    EXPECT_THAT(LuaError("package.path = folder .. '/?.lua'; require 'loose'"), HasSubstr("not found"));
}

TEST_F(LuaHost, BytecodeIsRefusedEvenFromALoaderThatHandsItOver) {
    // Hands over bytes with the bytecode mark whatever name is asked for, so the refusal has to
    // come from the code that receives the source.
    struct Careless : ILuaModuleLoader {
        std::optional<LuaModuleSource> Load(std::string_view) const override {
            return LuaModuleSource(ToBytes("\x1BLua"), "compiled");
        }
    };
    ReplaceHost().ConfigureLua(std::make_shared<Careless>(), "Main", "Main");
    EXPECT_RAISES(host->InitStart(), LuaException, "Lua bytecode requires a separately validated");
}

// The assertion fails when n is 1, in the first frame, and holds when n is 2.
TEST_F(LuaHost, AFailingFrameFunctionIsLoggedAndTheNextFrameRuns) {
    StartWith({{"Main", "function Main() n = 0 end function Update() n = n + 1; assert(n ~= 1, 'first') end"}});
    Step(2);
    EXPECT_EQ(log.TakeErrors("first"), 1);
    EXPECT_EQ(Show("n"), "2");
}

// One expiry test raises in every frame, and the other prunes again from inside the pass. Update
// must still run 10 times, with a single report per frame.
TEST_F(LuaHost, AFailingExpiryTestNeverStopsTheFrameFunctions) {
    StartWith({{"Main", R"(function Main() n = 0 end
                           function Update() n = n + 1 end
                           local lifetime = Host.LuaManager.Instance.CallbackLifetime
                           lifetime:Register(function() end, function() error('expiry') end)
                           lifetime:Register(function() end, function() lifetime:PruneExpired() return false end))"}});
    Step(10);
    EXPECT_EQ(Show("n"), "10");
    EXPECT_EQ(log.TakeErrors("Expired callback owners failed to detach"), 10);
}

// Ends the host from a frame function, a coroutine, a finalizer and a detach action, that is,
// while the engine is still inside a call into Lua.
TEST_F(LuaHost, AScriptMayCloseOrDestroyTheHostFromAnywhere) {
    for (const std::string end : {"m:Close()", "Ploxa.SceneObject.DestroyImmediate(m)"}) {
        for (const std::string place : {"function Update() stop() end", "function FixedUpdate() stop() end",
                                        "StartCoroutine(function() Yield() stop() end)",
                                        "function Update() setmetatable({}, {__gc = stop}) m:LuaGC() end",
                                        "m.CallbackLifetime:Register(stop, function() return true end)"}) {
            // Lets the ending run once, even if stop is called again while the host closes. On the
            // first call, once is nil, and rawset sets it and returns the table, so the "and" goes
            // on; later calls stop at once.
            StartWith({{"Main", "function Main() end m = Host.LuaManager.Instance function stop() local _ = once or " +
                                    std::string("rawset(_G, 'once', 1) and ") + end + " end " + place}});
            Step(3);
            // Destroying empties the host reference, while closing leaves a host that no longer
            // has its functions.
            EXPECT_TRUE(!host || !host->HasFunction("Main")) << end << " in " << place;
        }
    }
}

// The numbers in the printed lines give the required order. The first Close fails at the reporter
// and goes no further, so Lua still runs and can mend it. Each line appears once in the log
// although Close is called twice more.
TEST_F(LuaHost, ClosesInOrderAndStaysOpenWhileTheReporterFails) {
    Lua(R"(ReporterManager = {Destroy = function() assert(mended, 'reporter') print('1 reporter') end}
           function Detached() print('3 detached') end
           kept = setmetatable({}, {__gc = function() print('4 collected') end}))");
    Slot<LuaHooks>().cancelHttpRequests = [] { Log::Info("2 cancelled"); };
    // Must stay in scope until Close, since dropping the registration would end it without the
    // detach being run.
    const auto registration = host->CallbackLifetime().Register([&] { host->CallFunctionNoReturn("Detached"); });

    EXPECT_RAISES(host->Close(), LuaException, "reporter");
    Lua("mended = true");
    host->Close();
    host->Close();
    EXPECT_EQ(log.Text(), "[Startup] Lua sources test\n1 reporter\n2 cancelled\n3 detached\n4 collected\n");
}

// Unlike Close, destruction cannot be put off: the reporter's failure is logged and the rest goes
// on. A function handle taken earlier turns empty.
TEST_F(LuaHost, DestructionDetachesEverythingEvenIfTheReporterAlwaysFails) {
    Lua("ReporterManager = {Destroy = function() error('reporter') end}");
    bool detached = false;
    const auto registration = host->CallbackLifetime().Register([&] { detached = true; });
    const LuaFunctionHandle function = Lua("return Main").at(0).AsFunction();
    DestroyImmediate(host.Get());
    EXPECT_EQ(log.TakeErrors("reporter"), 1);
    EXPECT_TRUE(detached);
    EXPECT_FALSE(function);

    // Nothing finds the host, before and after it is freed, and another may take its place.
    for (int frame = 0; frame < 2; ++frame, Step()) {
        EXPECT_EQ(LuaManager::Instance(), nullptr);
        EXPECT_FALSE(Util::CallMethodNoReturn("A", "B", 1));
        EXPECT_TRUE(Util::CallMethod("A", "B", std::string("text")).empty());
    }
    const LuaManager& next = SceneObject::Create().AddComponent<LuaManager>();
    EXPECT_EQ(LuaManager::Instance(), &next);
}

TEST_F(LuaHost, OffersTheLinkedLibrariesAndHelpers) {
    // One minute and half a second after the Unix epoch, which GetTimestamp returns as 60.5.
    clock.SetUtcNow(DateTime(1970, 1, 1, 0, 1).AddSeconds(0.5));
    EXPECT_EQ(Show("require'cjson'.encode{1}, (require'cjson.safe'.decode'{'), require'lpeg'.P'ab':match'abc', "
                   "require'bit'.bxor(5, 1), Host.LuaProjectLibraries.GetTimestamp()"),
              "[1], nil, 3, 4, 60.5");
    // A file handle is userdata as well, so the helper has to recognise host objects, not userdata
    // in general.
    EXPECT_EQ(Show("__corvale_is_cs_userdata(Host.LuaManager.Instance), __corvale_is_cs_userdata(io.stdout)"),
              "true, false");
    EXPECT_EQ(
        Show("Host.LuaHelper.GetType'LuaManager' == Host.LuaManager, Host.LuaHelper.GetType'LuaManager.Instance'"),
        "true, nil");
    // The string holds two bytes, the first of them zero; a length of 2 shows that it is not cut
    // there.
    Lua("Host.LuaHelper.OnCallLuaFunc('\\0\\255', function(data) got = #data end)");
    EXPECT_EQ(Show("got"), "2");
    EXPECT_TRUE(log.Has("OnCallLuaFunc length:>>2"));
}

// The default folders must all lie under /usr/. With the list emptied, a package.cpath that leads
// straight to the module does not help, so that variable has no say.
TEST_F(LuaHost, OpensAnInstalledNativeModuleOnlyFromTheSystemFolders) {
    std::vector<std::string>& folders = Slot<LuaProjectLibraries::SystemFolders>().folders;
    EXPECT_THAT(folders, ::testing::AllOf(::testing::Contains("/usr/local/lib/lua/5.3"),
                                          ::testing::Each(::testing::StartsWith("/usr/"))));
    folders.clear();
    Lua("package.cpath = '" NATIVE_MODULE_FOLDER "/?.so'");
    EXPECT_THAT(LuaError("require 'sproto.core'"), HasSubstr("needs the library sproto"));

    // The temporary folder comes first and lacks the module, so the search must go on to the
    // second. The damaged pb.so written there afterwards is then found, and the error names both
    // the library and the file.
    folders = {folder.Path(), NATIVE_MODULE_FOLDER};
    EXPECT_EQ(Show("require 'sproto.core'"), "opened by the test's own module");
    folder.Write("pb.so", "damaged");
    EXPECT_THAT(LuaError("require 'pb'"), ::testing::AllOf(HasSubstr("lua-protobuf"), HasSubstr("pb.so")));
    EXPECT_THAT(LuaError("require 'protobuf.c'"), HasSubstr("needs the library pbc"));
}

}  // namespace
}  // namespace torvane

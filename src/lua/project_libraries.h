#pragma once

#include <string>
#include <vector>

namespace torvane {

class LuaEnvironment;

// The native modules that scripts may require.
//
// "cjson", "cjson.safe", "lpeg" and "bit" are linked into the program. "sproto.core", "protobuf.c" and "pb" are not
// shipped: each is opened from the system's installation if there is one, and otherwise `require` names what is
// missing.
namespace LuaProjectLibraries {

void Register(LuaEnvironment& env);

// Seconds since 1970-01-01 UTC, with their fraction.
double GetTimestamp();

// Where installed modules are looked for: the absolute folders of Lua's built-in C path. Neither the environment nor
// `package.cpath` has a say, so that nothing downloaded is ever loaded as native code. It lives in a slot.
struct SystemFolders {
    SystemFolders();
    std::vector<std::string> folders;
};

}  // namespace LuaProjectLibraries
}  // namespace torvane

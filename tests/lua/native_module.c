/*
 * Gives require a small native sproto.core that returns a recognisable string.
 */
#include <lua.h>

int luaopen_sproto_core(lua_State* state) {
    lua_pushliteral(state, "opened by the test's own module");
    return 1;
}

#pragma once

namespace torvane {

class ScriptSurface;

// Host.SQLiteManager, Host.ChatDataManager, Host.FilterKeyWords and Host.Util's two filter members.
void BindChat(ScriptSurface& surface);

}  // namespace torvane

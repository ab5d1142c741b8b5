#pragma once
// The log writer's environment in the running game, over the script API: the application's
// platform and folders, the engine's log (the Debug facade) for the writer's own console lines,
// the application's log event for every line the engine logs, and the class library's local time.
#include "Game/Platform/Log/LogWriter.h"

namespace GamePlatform {

LogEnvironment ScriptLogEnvironment();

} // namespace GamePlatform

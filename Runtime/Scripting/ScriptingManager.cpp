#include "Runtime/Scripting/ScriptingManager.h"

#include "Host/ScriptRuntime/Core/Runtime.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/Behaviours/DefaultGUISkin.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/CanvasBindings.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/Core/SendMouseEvents.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace {

void LogScriptRuntimeCheckFailure(const char* check, const std::string& message)
{
    LogMessage(FormatString("Script runtime check failed (%s): %s", check, message.c_str()), 0, __FILE__, __LINE__,
               kLogModeError);
}

} // namespace

bool InitializeScriptingRuntime(const std::string& configFolder, const std::string& dataFolder, int argumentCount,
                                const char* const* arguments)
{
    sr::SetCheckFailureHandler(&LogScriptRuntimeCheckFailure);
    sr::RuntimeSettings settings;
    settings.registerInternalCalls = &RegisterAllInternalCalls;
    settings.arguments.assign(arguments, arguments + argumentCount);
    settings.configFolder = configFolder;
    settings.assemblyFolder = dataFolder;
    if (!sr::InitializeScriptingRuntime(settings))
        return false;
    InstallScriptingTwinBridge();
    InstallScriptMessageBridge();
    InstallCanvasScriptCallbacks();
    return true;
}

void CleanupScriptingRuntime()
{
    SetPreLogHook(nullptr);
    ForgetDefaultGUISkin();
    // Script objects the engine's own script classes keep in statics go before the runtime does.
    KolviEngine::GUISkin::ReleaseStatics();
    KolviEngine::SendMouseEvents::ResetState();
    UninstallCanvasScriptCallbacks();
    UninstallScriptMessageBridge();
    UninstallScriptingTwinBridge();
    sr::CleanupScriptingRuntime();
}

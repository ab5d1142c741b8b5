#include "ScriptAPI/Rendering/Settings.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

int32_t SystemInfo::get_processorCount()
{
    return Calls::SystemInfo_get_processorCount();
}

sr::Ref<sr::String> SystemInfo::get_deviceUniqueIdentifier()
{
    return Calls::SystemInfo_get_deviceUniqueIdentifier();
}

} // namespace KolviEngine

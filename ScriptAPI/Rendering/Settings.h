#pragma once
// Small static faces of engine settings and device facts: the screen, the quality levels and the
// device. Each member is one internal call, or a default around one.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

struct SystemInfo
{
    static int32_t get_processorCount();
    static sr::Ref<sr::String> get_deviceUniqueIdentifier();
};

} // namespace KolviEngine

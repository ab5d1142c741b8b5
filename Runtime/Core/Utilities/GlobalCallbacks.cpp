#include "Runtime/Core/Utilities/GlobalCallbacks.h"

GlobalCallbacks& GlobalCallbacks::Get()
{
    // Constant-initialised and never destroyed, so registration works before main and after exit.
    static constinit GlobalCallbacks callbacks;
    return callbacks;
}

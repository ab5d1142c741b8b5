// KolviEngine.iOS.LocalNotification and RemoteNotification: each holds the engine's cell in its
// first field; the local one asks for it at construction, both give it back when finalised.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine::iOS {

KV_REFLECT(LocalNotification, "KolviEngine.iOS", "LocalNotification", kEngineAssembly)
{
    KV_F(m_NotificationWrapper).Private();
}

KV_REFLECT(RemoteNotification, "KolviEngine.iOS", "RemoteNotification", kEngineAssembly)
{
    KV_F(m_NotificationWrapper).Private();
}

LocalNotification::LocalNotification()
{
    InternalCalls::iOS_LocalNotification_InitWrapper(this);
}

// A finaliser cannot pass an exception on (the engine side not registered ends here).
LocalNotification::~LocalNotification()
{
    try
    {
        InternalCalls::iOS_LocalNotification_Destroy(this);
    }
    catch (const sr::ManagedException&)
    {
    }
}

RemoteNotification::~RemoteNotification()
{
    try
    {
        InternalCalls::iOS_RemoteNotification_Destroy(this);
    }
    catch (const sr::ManagedException&)
    {
    }
}

} // namespace KolviEngine::iOS

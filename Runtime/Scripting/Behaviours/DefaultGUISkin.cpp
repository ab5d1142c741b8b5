/*
 * Two pieces of state last between calls: the skin's instance ID and the resources object that
 * last failed to supply it. A request resolves the ID first and turns to the built-in resources
 * when that gives nothing.
 */
#include "Runtime/Scripting/Behaviours/DefaultGUISkin.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"

namespace
{
int32_t g_DefaultSkinInstanceID = 0;
// The built-in resources that lacked the skin: every GUI pass asks, and the message is logged once.
const BuiltinResources* g_ResourcesWithoutSkin = nullptr;
} // namespace

sr::Object* GetDefaultGUISkin()
{
    UserBehaviour* skin = PPtr<UserBehaviour>(g_DefaultSkinInstanceID);
    BuiltinResources* resources = GetBuiltinResources();
    // Resources that are not yet available leave no failure mark, so a later call tries again.
    if (!skin && resources && resources->IsAvailable() && resources != g_ResourcesWithoutSkin)
    {
        skin = dynamic_cast<UserBehaviour*>(resources->GetResource(kClassID_UserBehaviour, kDefaultGUISkinResourceName));
        g_DefaultSkinInstanceID = skin ? skin->GetInstanceID() : 0;
        // The mark is a pointer, so a different resources object gets its own attempt.
        g_ResourcesWithoutSkin = skin ? nullptr : resources;
    }
    return skin ? skin->GetInstance() : nullptr;
}

void ForgetDefaultGUISkin()
{
    g_DefaultSkinInstanceID = 0;
    g_ResourcesWithoutSkin = nullptr;
}

#pragma once
// What the wind tests start as the engine does: the object model with the wind classes (and the
// time manager's), the
// shader property names (kept for the whole test program, as the engine keeps them), the wind
// zone list and the process-wide wind manager, torn down in the opposite order.
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/TreeWindManager.h"
#include "Runtime/Wind/WindZone.h"
#include "Testing/ObjectModelEnvironment.h"

class TreeWindEnvironment
{
public:
    TreeWindEnvironment()
    {
        // In the engine's order: the start-up entries run before the property names exist.
        InitializeWindZoneList(nullptr);
        TreeWindManager::Initialize(nullptr);
        InitializeFastPropertyNames();
    }
    ~TreeWindEnvironment()
    {
        DestroyAllLiveObjects();
        TreeWindManager::Cleanup(nullptr);
        CleanupWindZoneList(nullptr);
    }
    TreeWindEnvironment(const TreeWindEnvironment&) = delete;
    TreeWindEnvironment& operator=(const TreeWindEnvironment&) = delete;

    // An enabled zone on an active game object, so it is in the list.
    static WindZone& MakeZone(int32_t mode, const Vector3f& position,
                              const Quaternionf& rotation = Quaternionf::identity)
    {
        Kolvi::GameObject& object = CreateGameObject("Wind", {"Transform", "WindZone"});
        object.QueryTransform()->SetPositionAndRotation(position, rotation);
        WindZone& zone = *object.QueryComponent<WindZone>();
        zone.SetMode(mode);
        return zone;
    }

private:
    // The wind classes, and the time manager whose clocks the wind reads.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterWindClasses(registry);
        RegisterClassCallbacksOf<TimeManager>(registry);
    }

    ObjectModelEnvironment m_Objects{&RegisterClasses};
};

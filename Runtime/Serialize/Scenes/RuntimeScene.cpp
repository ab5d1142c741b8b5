#include "Runtime/Serialize/Scenes/RuntimeScene.h"

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

Object* RuntimeScene::GetLevelManager(int32_t slot) const
{
    const int32_t index = slot - kFirstLevelManagerSlot;
    if (index < 0 || index >= kLevelManagerCount)
        return nullptr;
    return InstanceIDToObject(levelManagers[index], kInstanceIDLookupLocked);
}

void RuntimeScene::DetachAllRoots()
{
    while (roots.GetHead().IsLinked())
        RemoveRootTransform(*roots.GetHead().GetNext()->GetOwner());
}

void RuntimeScene::DestroyRoots()
{
    while (roots.GetHead().IsLinked())
        DestroyGameObjectHierarchy(roots.GetHead().GetNext()->GetOwner()->GetGameObject());
}

void RuntimeScene::ExtractLevelManagers(const std::vector<AwakeFromLoadQueue::Item>& managers)
{
    const ManagerTable& table = GetManagerTable();
    for (int32_t index = 0; index < kLevelManagerCount; ++index)
    {
        levelManagers[index] = 0;
        const int32_t classID = table.classIDs[kFirstLevelManagerSlot + index];
        if (classID == kNoClassID)
            continue;
        for (const AwakeFromLoadQueue::Item& item : managers)
        {
            if (item.classID != classID)
                continue;
            if (GetLevelManager(kFirstLevelManagerSlot + index))
                KV_LOG_ERROR(FormatString("Multiple managers are loaded of type: %s", ClassIDToName(classID)));
            else
                levelManagers[index] = dynamic_cast<LevelGameManager*>(item.object) ? item.instanceID : 0;
        }
    }
    for (int32_t index = 0; index < kLevelManagerCount; ++index)
    {
        const int32_t classID = table.classIDs[kFirstLevelManagerSlot + index];
        if (classID == kNoClassID || levelManagers[index] != 0)
            continue;
        Object* manager = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (!manager)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(ClassIDToName(classID));
        levelManagers[index] = manager->GetInstanceID();
    }
}

void RuntimeScene::InstallLevelManagers() const
{
    for (int32_t index = 0; index < kLevelManagerCount; ++index)
        if (Object* manager = GetLevelManager(kFirstLevelManagerSlot + index))
            SetManagerAt(kFirstLevelManagerSlot + index, manager);
}

void RuntimeScene::DestroyLevelManagers()
{
    for (int32_t& manager : levelManagers)
    {
        Object::DestroySingle(InstanceIDToObject(manager, kInstanceIDLookupLocked));
        manager = 0;
    }
}

void RuntimeScene::MarkLevelManagersReachable(GenericSlowGarbageCollector& marker) const
{
    for (const int32_t manager : levelManagers)
        MarkReachableInstanceID(manager, marker);
}

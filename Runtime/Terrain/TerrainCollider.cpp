#include "Runtime/Terrain/TerrainCollider.h"

#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
void LogHeightFieldsUnsupported()
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    KV_LOG_ERROR("TerrainCollider: unsupported: the physics kit has no height fields, so terrains get no shape");
}

void HandleTerrainChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<TerrainCollider&>(receiver).OnTerrainChanged(int32_t(data.value.intValue));
}
} // namespace

void TerrainCollider::RegisterClass(ClassRegistry& registry)
{
    if (!registry.FindClassRecord(Collider::kClassID))
        Collider::RegisterClass(registry);
    registry.RegisterClass(kClassID, Collider::kClassID, kClassName, int32_t(sizeof(TerrainCollider)),
                           &ProduceObjectOfClass<TerrainCollider>, false);
}

void TerrainCollider::InitializeClass()
{
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_CreateTreeColliders", "m_EnableTreeColliders");
    RegisterMessageHandler(kClassID, kOnTerrainChanged, &HandleTerrainChanged, kOnTerrainChanged.parameterType);
}

void TerrainCollider::Create(Rigidbody*)
{
    LogHeightFieldsUnsupported();
}

void TerrainCollider::ScaleChanged()
{
    LogHeightFieldsUnsupported();
}

template <class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(TerrainCollider)

void RegisterTerrainColliderClass(ClassRegistry& registry)
{
    registry.RegisterClassCallbacks(TerrainCollider::kClassID, &TerrainCollider::RegisterClass,
                                    &TerrainCollider::InitializeClass, nullptr, nullptr);
}

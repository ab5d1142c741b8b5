/*
 * Holds a graph package's bytes, and the link results saved from it, in a counted data object
 * separate from the asset that loads them. The asset creates the data in its constructor, fills it
 * through Transfer, stamps it with its identifier in AwakeFromLoad and drops its own reference
 * when destroyed. Linked blocks are added once per prototype name and stay until the data object
 * itself goes.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterialArchive.h"

#include <cstring>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

ProceduralMaterialArchiveData::ProceduralMaterialArchiveData() : m_PackageData(kMemDynamicArray) {}

ProceduralMaterialArchiveData::~ProceduralMaterialArchiveData()
{
    // The map holds raw pointers, so the blocks need freeing here, under the label SaveLinkedData
    // allocated them with.
    for (auto& [name, block] : m_LinkedData)
        KV_FREE(kMemProceduralMaterialKit, block);
}

bool ProceduralMaterialArchiveData::HasLinkedData(const std::string& prototypeName) const
{
    return m_LinkedData.count(prototypeName) != 0;
}

const uint8_t* ProceduralMaterialArchiveData::GetLinkedData(const std::string& prototypeName) const
{
    // A name without a block makes at throw. The size is not stored, so the caller has to know it.
    return m_LinkedData.at(prototypeName);
}

bool ProceduralMaterialArchiveData::SaveLinkedData(const std::string& prototypeName, const uint8_t* bytes,
                                                   size_t size)
{
    // Refusing a second save keeps pointers handed out by GetLinkedData valid, and ensures that
    // the emplace below inserts and so takes over the new block.
    if (HasLinkedData(prototypeName))
    {
        KV_LOG_WARNING("Trying to save linked procedural material data to a package that already has it");
        return false;
    }
    uint8_t* block = static_cast<uint8_t*>(KV_MALLOC_NULL(kMemProceduralMaterialKit, size, kProceduralLinkedDataAlignment));
    if (!block)
    {
        KV_LOG_WARNING("Could not allocate memory for the linked data of a procedural material package");
        return false;
    }
    std::memcpy(block, bytes, size);
    m_LinkedData.emplace(prototypeName, block);
    return true;
}

KV_IMPLEMENT_OBJECT_TRANSFER(ProceduralMaterialArchive)

ProceduralMaterialArchive::ProceduralMaterialArchive(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_PackageData(KV_NEW(ProceduralMaterialArchiveData, kMemProceduralMaterialKit))
{
}

ProceduralMaterialArchive::~ProceduralMaterialArchive()
{
    m_PackageData->Release(kMemProceduralMaterialKit);
}

template <class TransferFunction>
void ProceduralMaterialArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferAlignedBytes(transfer, m_PackageData->m_PackageData, "m_PackageData");
    // Five package bytes, for example, are followed by three of padding.
    transfer.Align();
}

void ProceduralMaterialArchive::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Until this runs, the data's identifier is 0.
    m_PackageData->m_ArchiveInstanceID = GetInstanceID();
}

void RegisterProceduralMaterialClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ProceduralMaterialArchive>(registry);
    RegisterClassCallbacksOf<ProceduralMaterial>(registry, nullptr, &CreateProceduralMaterialSystem,
                                                 &DestroyProceduralMaterialSystem);
    RegisterClassCallbacksOf<ProceduralTexture>(registry);
}

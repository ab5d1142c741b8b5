#pragma once
// Instantiation: an independent copy of an engine object. A game object is copied with all its
// components and its whole subtree; a component by copying its game object and handing back
// the copy of the component; any other object alone. Three phases: every copy is produced
// empty with the hierarchy set directly; each object's data go through one in-memory stream
// into its copy; references to copied objects are redirected to their copies (references to
// anything else, assets and objects outside the subtree, stay). Only then are the copies woken,
// so no woken copy sees a half-made sibling. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Transfer/CacheProviders.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

class Object;
namespace Kolvi
{
class Component;
}

struct CloneRemapPair
{
    int32_t sourceID;
    int32_t copyID;
};
// Ascending by source identifier once the production phase has sorted it.
using CloneRemapTable = dynamic_array<CloneRemapPair>;

// The in-memory stream of cloning: 256-byte blocks that are kept and reused from block 0 for
// every object, so it grows only as large as the largest object.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;

    // Keeps (size / 256) + 1 blocks.
    bool CompleteWriting(uint64_t size) override;
    void LockBlock(int32_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int32_t) override { --m_LockCount; }
    uint64_t GetBlockSize() const override { return kBlockSize; }
    const char* GetSourceName() const override { return "MemoryStream"; }
    uint64_t GetLength() const override { return m_Size; }

    const uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    int32_t GetBlockCount() const { return int32_t(m_Blocks.size()); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    bool GrowTo(size_t blockCount);

    uint64_t m_Size = 0;
    int32_t m_LockCount = 0;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};

// Redirects a copied source's identifier to its copy's; every other identifier is unchanged.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const CloneRemapTable& m_Table;
};

// Copies, names the returned object (or the game object of a returned component) with
// "(Clone)" appended, and wakes.
Object* InstantiateObject(Object& source);
// The same, placing the copy's transform at the world position and rotation (normalised; a
// rotation shorter than 1e-5 becomes the identity).
Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);
// InstantiateObjectAt without the wake phase: the caller calls WakeClones (table) later.
Object* InstantiateUnawake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                           CloneRemapTable& table);
// Clears the copies' hide flags and wakes them with mode 4 through the awake queue's order.
void WakeClones(const CloneRemapTable& table);
// The production and copy phases (no rename, no wake); returns the copy of the source.
Object* CopyIntoClones(Object& source, CloneRemapTable& table);
// The production phase under the instance-identifier lock; leaves the table sorted.
void ProduceClones(Object& source, CloneRemapTable& table);

// The live object, else the one the persistent manager loads for a positive identifier, else null.
Object* LookUpOrLoadObject(int32_t instanceID);
Kolvi::Component* AsComponent(Object* object);

// Gives a freshly produced script behaviour copy the source's script before its data are read,
// so that its script instance exists for the read. Installed by the scripting bridge.
using CloneScriptHook = void (*)(Object& copy, Object& source);
void SetCloneScriptHook(CloneScriptHook hook);

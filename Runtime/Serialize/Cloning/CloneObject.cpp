#include "Runtime/Serialize/Cloning/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
constexpr size_t kReservedPairs = 64;
constexpr size_t kReservedBlocks = 256;
constexpr int32_t kBlockAlignment = 16;

CloneScriptHook g_CloneScriptHook = nullptr;

// An empty object of the source's class, registered under a new run-time identifier while the
// caller holds the instance-identifier lock.
Object* ProduceCloneOf(Object& object)
{
    Object* copy = ProduceObject(object.GetClassID(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (copy && g_CloneScriptHook && IsDerivedFrom(copy->GetClassID(), kClassID_UserBehaviour))
        g_CloneScriptHook(*copy, object);
    return copy;
}

void AppendPair(CloneRemapTable& table, const Object& source, const Object& copy)
{
    table.push_back(CloneRemapPair{source.GetInstanceID(), copy.GetInstanceID()});
}

void ProduceSingleClone(Object& object, CloneRemapTable& table)
{
    if (Object* copy = ProduceCloneOf(object))
        AppendPair(table, object, *copy);
}

// The game object, then its components, then its children depth first; the copies' component
// lists, game-object links, local values and parent links are set directly.
Transform* ProduceHierarchyClone(GameObject& gameObject, Transform* transform, CloneRemapTable& table)
{
    GameObject* copy = static_cast<GameObject*>(ProduceCloneOf(gameObject));
    if (!copy)
        return nullptr;
    AppendPair(table, gameObject, *copy);
    copy->CopyFrom(gameObject);
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        auto* componentCopy = static_cast<Component*>(ProduceCloneOf(component));
        if (!componentCopy)
            continue;
        copy->AppendComponentEntry(componentCopy);
        AppendPair(table, component, *componentCopy);
    }
    if (!transform)
        return nullptr;
    Transform* transformCopy = copy->QueryTransform();
    if (!transformCopy)
        return nullptr;
    transformCopy->CopyLocalValues(*transform);
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform& child = transform->GetChild(i);
        if (GameObject* childObject = child.GetGameObjectPtr())
            if (Transform* childCopy = ProduceHierarchyClone(*childObject, &child, table))
                childCopy->SetParent(transformCopy, kLocalPositionStays | kDisableTransformMessage);
    }
    return transformCopy;
}

const CloneRemapPair* FindPair(const CloneRemapTable& table, int32_t sourceID)
{
    auto found = std::lower_bound(table.begin(), table.end(), sourceID,
                                  [](const CloneRemapPair& pair, int32_t id) { return pair.sourceID < id; });
    return found != table.end() && found->sourceID == sourceID ? &*found : nullptr;
}

// Writes the source's data into the stream from block 0 and reads them into the copy.
void CopyObjectData(Object& source, Object& copy, BlockMemoryCacheWriter& stream)
{
    WriteTransfer write(kTransferSkipHierarchy);
    write.GetCachedWriter().InitWrite(stream);
    source.TransferWriteVirtual(write);
    write.GetCachedWriter().CompleteWriting();

    MemoryCacherReadBlocks blocks(stream.GetBlocks(), stream.GetLength(), BlockMemoryCacheWriter::kBlockSize);
    ReadTransfer read(kTransferSkipHierarchy | kTransferCloneRead, copy.GetMemoryLabel());
    read.GetCachedReader().InitRead(blocks, 0, stream.GetLength());
    copy.TransferReadVirtual(read);
    read.GetCachedReader().End();
}

// The transform the placing instantiation moves: the game object's, or a component's game object's.
Transform* TransformToPlace(Object& copy)
{
    if (auto* gameObject = dynamic_cast<GameObject*>(&copy))
        return gameObject->QueryTransform();
    if (Component* component = AsComponent(&copy))
        if (GameObject* gameObject = component->GetGameObjectPtr())
            return gameObject->QueryTransform();
    return nullptr;
}

void AppendCloneToName(Object& copy)
{
    const std::string name = std::string(copy.GetName()) + "(Clone)";
    copy.SetName(name.c_str());
}
} // namespace

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(kReservedBlocks);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        KV_FREE(m_Label, block);
}

bool BlockMemoryCacheWriter::GrowTo(size_t blockCount)
{
    while (m_Blocks.size() < blockCount)
    {
        auto* block = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(m_Label, kBlockSize, kBlockAlignment));
        if (!block || !m_Blocks.push_back(block))
        {
            KV_FREE(m_Label, block);
            return false;
        }
    }
    return true;
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_Size = size;
    const size_t keep = size_t(size / kBlockSize) + 1;
    while (m_Blocks.size() > keep)
    {
        KV_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    return GrowTo(keep);
}

void BlockMemoryCacheWriter::LockBlock(int32_t index, uint8_t*& start, uint8_t*& end)
{
    if (!GrowTo(size_t(index) + 1))
    {
        start = end = nullptr;
        return;
    }
    ++m_LockCount;
    start = m_Blocks[size_t(index)];
    end = start + kBlockSize;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    const CloneRemapPair* pair = FindPair(m_Table, instanceID);
    return pair ? pair->copyID : instanceID;
}

Object* LookUpOrLoadObject(int32_t instanceID)
{
    return DereferenceInstanceID(instanceID);
}

Component* AsComponent(Object* object)
{
    return object && IsDerivedFrom(object->GetClassID(), kClassID_Component) ? static_cast<Component*>(object)
                                                                             : nullptr;
}

void SetCloneScriptHook(CloneScriptHook hook)
{
    g_CloneScriptHook = hook;
}

void ProduceClones(Object& source, CloneRemapTable& table)
{
    table.reserve(kReservedPairs);
    GameObject* root = dynamic_cast<GameObject*>(&source);
    if (Component* component = AsComponent(&source); !root && component)
        root = component->GetGameObjectPtr();
    {
        MutexLock lock(GetInstanceIDLock());
        if (root)
            ProduceHierarchyClone(*root, root->QueryTransform(), table);
        else
            ProduceSingleClone(source, table);
    }
    std::sort(table.begin(), table.end(),
              [](const CloneRemapPair& a, const CloneRemapPair& b) { return a.sourceID < b.sourceID; });
}

Object* CopyIntoClones(Object& source, CloneRemapTable& table)
{
    ProduceClones(source, table);
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    RemapTransfer remap(kTransferSkipHierarchy, &functor, true);
    // Game objects and plain transforms were copied field by field; a RectTransform's data go
    // through the stream.
    auto streamed = [](Object* original, Object* copy) {
        return original && copy && original->GetClassID() != kClassID_GameObject &&
               original->GetClassID() != kClassID_Transform;
    };
    // Every copy takes its data before any reference is redirected: a reference redirected to a
    // script component resolves to that copy's script object, which exists only once the copy's
    // data (its script) went in.
    for (const CloneRemapPair& pair : table)
        if (Object *original = LookUpOrLoadObject(pair.sourceID), *copy = LookUpOrLoadObject(pair.copyID);
            streamed(original, copy))
            CopyObjectData(*original, *copy, stream);
    for (const CloneRemapPair& pair : table)
        if (Object *original = LookUpOrLoadObject(pair.sourceID), *copy = LookUpOrLoadObject(pair.copyID);
            streamed(original, copy))
            copy->TransferRemapVirtual(remap);
    const CloneRemapPair* own = FindPair(table, source.GetInstanceID());
    return own ? DereferenceInstanceID(own->copyID) : nullptr;
}

void WakeClones(const CloneRemapTable& table)
{
    AwakeFromLoadQueue queue;
    for (const CloneRemapPair& pair : table)
        if (Object* copy = LookUpOrLoadObject(pair.copyID))
        {
            copy->SetHideFlags(0);
            queue.Add(*copy);
        }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

Object* InstantiateObject(Object& source)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* copy = CopyIntoClones(source, table);
    if (copy)
        AppendCloneToName(*copy);
    WakeClones(table);
    return copy;
}

Object* InstantiateUnawake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                           CloneRemapTable& table)
{
    Object* copy = CopyIntoClones(source, table);
    if (!copy)
        return nullptr;
    AppendCloneToName(*copy);
    if (Transform* transform = TransformToPlace(*copy))
    {
        if (transform->GetClassID() == kClassID_RectTransform)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotation(NormalizeSafe(rotation));
    }
    return copy;
}

Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* copy = InstantiateUnawake(source, position, rotation, table);
    WakeClones(table);
    return copy;
}

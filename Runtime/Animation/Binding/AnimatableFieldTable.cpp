#include "Runtime/Animation/Binding/AnimatableFieldTable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace
{
// Offsets with bit 31 lie in a script object (an unknown offset, -1, has it too).
constexpr uint32_t kScriptFieldOffset = 0x80000000u;
constexpr int32_t kUnknownOffset = -1;

// The search's last step counts the keys below the key sought in one window of four lanes of
// four.
constexpr size_t kLanes = 4;
constexpr size_t kWindow = 16;
using KeyLanes = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));

int32_t OrderedKey(uint32_t hash)
{
    return int32_t(hash ^ 0x80000000u);
}

KeyLanes LoadLanes(const int32_t* keys)
{
    KeyLanes lanes;
    std::memcpy(&lanes, keys, sizeof(lanes));
    return lanes;
}

size_t RoundUp16(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

struct FieldCollection
{
    const ScriptFieldOwner& owner;
    // Finds a script's engine-object fields; without it a script table takes only values.
    IScriptFieldAccess* access;
    dynamic_array<AnimatableField>& out;
};

void CollectAnimatableFields(const TypeTreeCursor& node, uint32_t parentRegister, bool topLevel,
                             FieldCollection& collection)
{
    uint32_t crcRegister = parentRegister;
    if (crcRegister != InitCRC32())
        crcRegister = UpdateCRC32(crcRegister, ".", 1);
    const char* name = node.Name();
    crcRegister = UpdateCRC32(crcRegister, name, std::strlen(name));
    const int32_t offset = node.GetByteOffset();
    const bool inScriptObject = (uint32_t(offset) & kScriptFieldOffset) != 0;
    const bool scriptTable = collection.owner.object != nullptr;
    if (inScriptObject == scriptTable)
    {
        const int32_t kind = AnimatableFieldKind(node);
        const int32_t place = int32_t(uint32_t(offset) & ~kScriptFieldOffset);
        ScriptEngineObjectField reference;
        if (kind != kCurveTargetUnbound && offset != kUnknownOffset)
            collection.out.push_back({FinishCRC32(crcRegister), place, kind, -1});
        else if (kind == kCurveTargetUnbound && scriptTable && topLevel && collection.access &&
                 collection.access->FindEngineObjectField(collection.owner, name, reference))
            collection.out.push_back(
                {FinishCRC32(crcRegister), reference.offset, kCurveTargetObjectField, reference.classID});
    }
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        CollectAnimatableFields(child, crcRegister, false, collection);
}
} // namespace

const AnimatableField* AnimatableFieldTable::Find(uint32_t hash) const
{
    // Halving steps that are selects, not branches, down to a window of at most 16 keys, whose
    // count below the key is the lower bound's place in it. Keys before the window are below
    // the key; those after it, and the padding behind the table, are not.
    const int32_t key = OrderedKey(hash);
    const int32_t* base = keys;
    size_t n = size_t(count);
    while (n > kWindow)
    {
        const size_t half = n / 2;
        base = base[half] < key ? base + half : base;
        n -= half;
    }
    // A lane below the key compares as all ones, -1.
    const KeyLanes sought = {key, key, key, key};
    KeyLanes below = (LoadLanes(base) < sought) + (LoadLanes(base + 4) < sought) + (LoadLanes(base + 8) < sought) +
                     (LoadLanes(base + 12) < sought);
    below += __builtin_shufflevector(below, below, 2, 3, 0, 1);
    below += __builtin_shufflevector(below, below, 1, 0, 3, 2);
    const ptrdiff_t index = (base - keys) - below[0];
    return index < count && keys[index] == key ? &fields[index] : nullptr;
}

int32_t AnimatableFieldKind(const TypeTreeCursor& node)
{
    const uint32_t flags = node.GetNode().m_MetaFlag;
    if (flags & kNotAnimatableFieldFlag)
        return kCurveTargetUnbound;
    const char* type = node.Type();
    if (std::strcmp(type, CommonString::float_) == 0)
        return kCurveTargetFloatField;
    if (std::strcmp(type, CommonString::bool_) == 0 ||
        (std::strcmp(type, CommonString::UInt8) == 0 && (flags & kByteAsBoolFieldFlag)))
        return kCurveTargetBoolField;
    return kCurveTargetUnbound;
}

AnimatableFieldTable* BuildAnimatableFieldTable(int32_t classID, Object& component, const ScriptFieldOwner& owner)
{
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree(component, tree, 0);
    dynamic_array<AnimatableField> fields(kMemTempAlloc);
    FieldCollection collection{owner, GetScriptFieldAccess(), fields};
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        CollectAnimatableFields(child, InitCRC32(), true, collection);
    std::sort(fields.begin(), fields.end(),
              [](const AnimatableField& a, const AnimatableField& b) { return a.hash < b.hash; });

    // The header, the keys with their padding window and the fields in one block.
    const size_t header = RoundUp16(sizeof(AnimatableFieldTable));
    const size_t keyBytes = RoundUp16((fields.size() + kWindow) * sizeof(int32_t));
    uint8_t* block = static_cast<uint8_t*>(
        KV_MALLOC_ALIGNED(kMemAnimation, header + keyBytes + fields.size() * sizeof(AnimatableField), 16));
    auto* table = reinterpret_cast<AnimatableFieldTable*>(block);
    table->scriptClass = owner.object ? owner.scriptClass : nullptr;
    table->classID = classID;
    table->count = int32_t(fields.size());
    table->keys = reinterpret_cast<int32_t*>(block + header);
    table->fields = reinterpret_cast<AnimatableField*>(block + header + keyBytes);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        table->keys[i] = OrderedKey(fields[i].hash);
        table->fields[i] = fields[i];
    }
    std::fill(table->keys + fields.size(), table->keys + fields.size() + kWindow, INT32_MAX);
    return table;
}

void DestroyAnimatableFieldTable(AnimatableFieldTable* table)
{
    if (table)
        KV_FREE(kMemAnimation, table);
}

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
// Offsets with bit 31 belong to a script's field block, which native tables never take.
constexpr uint32_t kScriptFieldOffset = 0x80000000u;
constexpr size_t kLinearWindow = 4;

size_t RoundUp16(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

void CollectAnimatableFields(const TypeTreeCursor& node, uint32_t parentRegister, dynamic_array<AnimatableField>& out)
{
    uint32_t crcRegister = parentRegister;
    if (crcRegister != InitCRC32())
        crcRegister = UpdateCRC32(crcRegister, ".", 1);
    const char* name = node.Name();
    crcRegister = UpdateCRC32(crcRegister, name, std::strlen(name));
    const int32_t offset = node.GetByteOffset();
    const int32_t kind = AnimatableFieldKind(node);
    if (kind != kCurveTargetUnbound && (uint32_t(offset) & kScriptFieldOffset) == 0)
        out.push_back({FinishCRC32(crcRegister), offset, kind});
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        CollectAnimatableFields(child, crcRegister, out);
}
} // namespace

const AnimatableField* AnimatableFieldTable::Find(uint32_t hash) const
{
    // Halving steps that are selects, not branches, down to a window of 4 hashes whose count
    // below the key is the lower bound's place in it. Hashes before the window are below the
    // key, those after it are not.
    const uint32_t* base = hashes;
    size_t n = size_t(count > 0 ? count : 0);
    while (n > kLinearWindow)
    {
        const size_t half = n / 2;
        base = base[half] < hash ? base + half : base;
        n -= half;
    }
    size_t below = 0;
    for (size_t i = 0; i < n; ++i)
        below += base[i] < hash;
    const size_t index = size_t(base - hashes) + below;
    return index < size_t(count) && hashes[index] == hash ? &fields[index] : nullptr;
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

AnimatableFieldTable* BuildAnimatableFieldTable(int32_t classID, Object& object)
{
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree(object, tree, 0);
    dynamic_array<AnimatableField> fields(kMemTempAlloc);
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        CollectAnimatableFields(child, InitCRC32(), fields);
    std::sort(fields.begin(), fields.end(),
              [](const AnimatableField& a, const AnimatableField& b) { return a.hash < b.hash; });

    // The header, the hashes and the fields in one block.
    const size_t header = RoundUp16(sizeof(AnimatableFieldTable));
    const size_t hashBytes = RoundUp16(fields.size() * sizeof(uint32_t));
    uint8_t* block = static_cast<uint8_t*>(
        KV_MALLOC_ALIGNED(kMemAnimation, header + hashBytes + fields.size() * sizeof(AnimatableField), 16));
    auto* table = reinterpret_cast<AnimatableFieldTable*>(block);
    table->classID = classID;
    table->count = int32_t(fields.size());
    table->hashes = reinterpret_cast<uint32_t*>(block + header);
    table->fields = reinterpret_cast<AnimatableField*>(block + header + hashBytes);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        table->hashes[i] = fields[i].hash;
        table->fields[i] = fields[i];
    }
    return table;
}

void DestroyAnimatableFieldTable(AnimatableFieldTable* table)
{
    if (table)
        KV_FREE(kMemAnimation, table);
}

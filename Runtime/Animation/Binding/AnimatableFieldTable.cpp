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
    const AnimatableField* begin = fields;
    const AnimatableField* end = begin + count;
    const AnimatableField* found =
        std::lower_bound(begin, end, hash, [](const AnimatableField& field, uint32_t key) { return field.hash < key; });
    return found != end && found->hash == hash ? found : nullptr;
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

    // The header and its fields in one block.
    const size_t header = (sizeof(AnimatableFieldTable) + 15) & ~size_t(15);
    void* block = KV_MALLOC_ALIGNED(kMemAnimation, header + fields.size() * sizeof(AnimatableField), 16);
    auto* table = static_cast<AnimatableFieldTable*>(block);
    table->classID = classID;
    table->count = int32_t(fields.size());
    table->fields = reinterpret_cast<AnimatableField*>(static_cast<uint8_t*>(block) + header);
    std::copy(fields.begin(), fields.end(), table->fields);
    return table;
}

void DestroyAnimatableFieldTable(AnimatableFieldTable* table)
{
    if (table)
        KV_FREE(kMemAnimation, table);
}

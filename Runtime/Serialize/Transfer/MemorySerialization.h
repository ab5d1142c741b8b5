#pragma once
// Objects streamed through memory: writing one into a byte array and back, copying the
// serialized state of one object into another of its class, generating an object's type tree,
// and collecting every object reachable through references that carry meta flag 0x40.
#include <cstdint>
#include <set>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

class LocalIdentifierMapper;
class Object;
class TypeTree;

// Replaces the array's content with the object's serialized fields. With file identifiers in
// the flags, references are written through the mapper.
void WriteObjectToMemory(Object& object, dynamic_array<uint8_t>& data, uint32_t flags,
                         LocalIdentifierMapper* mapper = nullptr);
void ReadObjectFromMemory(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags);
// Both objects of one class (and, for classes whose layout is per object, of one tree).
void CopySerializedObject(Object& source, Object& destination);
// The object's current tree, its fields' byte offsets relative to the object.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);

// Collects the identifier of every object reached through references flagged 0x40, loading
// them as needed, each once; changes no reference.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& collected) : m_Collected(collected) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_Collected;
};

void CollectReferencedIDs(Object& object, std::set<int32_t>& collected);

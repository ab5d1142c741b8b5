#pragma once
// The kind that fills values from a JSON tree: each field is looked up by name in the node of
// the enclosing value (by position when that node is an array the entry point walks, then under
// the field's former names for the current type name) and converted from whatever kind of node
// it finds. A missing member leaves the value as it was and the did-read flag clear; a member
// of an unusable kind stores the conversion's default. The reader never changes the tree and
// restores its current node and type name after every field.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Json/JsonShapes.h"
#include "Runtime/Serialize/Json/JsonValueFwd.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class RenameRegistry;

class JsonReadTransfer : public ReadingTransferBase
{
public:
    // rootTypeName names the root value for the rename fallback (may be null); containerLabel
    // is given to containers that have no storage yet.
    JsonReadTransfer(const JsonValue& root, const char* rootTypeName, uint32_t flags = 0,
                     MemoryLabel containerLabel = kMemDynamicArray, uint32_t baseMetaFlags = 0);
    static constexpr bool kIsReading = true;

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if (!BeginField(name, metaFlags, JsonTypeName<T>()))
            return;
        TransferJsonValue(data, *this);
        EndField();
    }
    template <class T>
    void TransferPrimitive(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            data = ReadBoolNode();
        else if constexpr (std::is_floating_point_v<T>)
            data = T(ReadFloatingNode());
        else if constexpr (sizeof(T) == 8)
            data = T(Read64BitNode(std::is_signed_v<T>));
        else if constexpr (std::is_signed_v<T>)
            data = T(ReadSignedNode());
        else
            data = T(ReadUnsignedNode());
    }
    // A null node empties the container; a node that is not an array logs "Unexpected node
    // type." and keeps it; an array resizes it to its element count and fills every element.
    template <class Container>
    void TransferArray(Container& container, uint32_t = 0)
    {
        using Element = std::remove_reference_t<decltype(*container.data())>;
        const int64_t count = GetArrayNodeSize();
        if (count < 0)
            return;
        if (!ResizeForReading(container, size_t(count), m_MemoryLabel))
        {
            LogUnexpectedArraySize();
            return;
        }
        const JsonValue* arrayNode = m_Node;
        for (size_t i = 0; i < size_t(count); ++i)
        {
            SelectArrayElement(arrayNode, uint32_t(i), JsonTypeName<Element>());
            TransferJsonElement(container[i], *this);
        }
        m_Node = arrayNode;
    }
    void TransferArray(std::string& text, uint32_t = 0) { text = ReadStringNode(); }
    void TransferPPtr(int32_t& instanceID) { TransferFileReference(instanceID, *this, true); }
    void Align() {}
    // An untyped byte block from an array of byte numbers: the header gives its length.
    void TransferTypelessHeader(int32_t& size, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessBytes(int32_t size, void* data);
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }
    void SetVersion(int32_t version) { DeclareVersion(version); }

    // The version of the value being read: its "serializedVersion" member (decimal text or an
    // integer), 1 when it has none; looked up once per value.
    int32_t GetVersion();
    void DeclareVersion(int32_t version) { m_DeclaredVersion = version; }
    int32_t GetDeclaredVersion() const { return m_DeclaredVersion; }
    bool DidReadLastField() const { return m_DidRead; }
    void SetOwnRenames(const RenameRegistry* renames) { m_OwnRenames = renames; }

    const JsonValue* FindChild(const JsonValue* node, const char* name);
    const JsonValue* FindChildOrRenamed(const JsonValue* node, const char* name);

    // Enters the member of that name (false when the flags skip it or it is missing), with
    // typeName current while it is read; EndField pops, sets the did-read flag and restores.
    bool BeginField(const char* name, uint32_t metaFlags, const char* typeName);
    void EndField();
    const JsonValue* GetCurrentNode() const { return m_Node; }
    const char* GetCurrentTypeName() const { return m_TypeName; }
    uint32_t GetCurrentMetaFlags() const { return m_MetaFlags.back().flags; }

    // Conversions of the current node (the tables of the field and element readers).
    bool ReadBoolNode() const;
    uint32_t ReadSignedNode() const;
    uint32_t ReadUnsignedNode() const;
    uint64_t Read64BitNode(bool isSigned) const;
    double ReadFloatingNode() const;
    std::string ReadStringNode() const;

    // For readers that walk an array node themselves: its element count as TransferArray sees
    // it (0 for null, -1 after logging for anything else), and stepping onto element i.
    int64_t GetArrayNodeSize() const;
    void SelectArrayElement(const JsonValue* arrayNode, uint32_t index, const char* typeName);
    void SetCurrentNode(const JsonValue* node) { m_Node = node; }

private:
    struct MetaEntry
    {
        int32_t version;
        uint32_t flags;
    };
    struct SavedPlace
    {
        const JsonValue* node;
        const char* typeName;
    };
    static void LogUnexpectedArraySize();

    const char* m_TypeName;
    const JsonValue* m_Node;
    const RenameRegistry* m_OwnRenames = nullptr;
    int32_t m_DeclaredVersion = 0;
    bool m_DidRead = false;
    dynamic_array<MetaEntry> m_MetaFlags{kMemTempAlloc};
    dynamic_array<SavedPlace> m_SavedPlaces{kMemTempAlloc};
    // Elements taken so far by name lookups in array nodes; the entry point walks a root array.
    dynamic_array<uint32_t> m_ArrayCursors = dynamic_array<uint32_t>(kMemTempAlloc);
    const JsonValue* m_TypelessNode = nullptr;
};

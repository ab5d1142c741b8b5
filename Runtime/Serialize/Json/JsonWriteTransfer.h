#pragma once
// The kind that turns each transferred field into a JSON value and adds it to the node of the
// enclosing value: a member of an object node, or the next element of an array node. Values
// are built depth first on a stack of pending values and moved into their parent when done, so
// the root node owns the whole tree. The meta-flag stack's top holds the union of the flags of
// the field and of every enclosing field.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Json/JsonShapes.h"
#include "Runtime/Serialize/Json/JsonValueFwd.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class JsonWriteTransfer : public TransferBase
{
public:
    // root receives the top-level fields (an object, or an array to append them to).
    JsonWriteTransfer(JsonValue& root, uint32_t flags = 0, uint32_t baseMetaFlags = 0);
    ~JsonWriteTransfer();
    static constexpr bool kIsReading = false;

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if (!BeginField(metaFlags))
            return;
        TransferJsonValue(data, *this);
        EndField(name);
    }
    template <class T>
    void TransferPrimitive(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            SetCurrentBool(data);
        else if constexpr (std::is_floating_point_v<T>)
            SetCurrentDouble(double(data));
        else if constexpr (sizeof(T) == 8)
            SetCurrent64(uint64_t(data), std::is_signed_v<T>);
        else if constexpr (std::is_signed_v<T>)
            SetCurrentInt(int32_t(data));
        else
            SetCurrentUnsigned(uint32_t(data));
    }
    // Elements are fields named "data"; appended to the array node, they drop the name.
    template <class Container>
    void TransferArray(Container& container, uint32_t = 0)
    {
        SetCurrentEmptyArray();
        for (auto& element : container)
            TransferElement(element);
    }
    void TransferArray(std::string& text, uint32_t = 0) { SetCurrentString(text.c_str()); }
    void TransferPPtr(int32_t& instanceID) { TransferFileReference(instanceID, *this, false); }
    void Align() {}
    // An untyped byte block becomes an array of byte numbers under the header's name.
    void TransferTypelessHeader(int32_t& size, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessBytes(int32_t size, const void* data);
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }
    // A body's version is written as the member "serializedVersion" of its node.
    void SetVersion(int32_t version) { WriteVersion(version); }

    template <class T>
    void TransferElement(T& element)
    {
        if (!BeginField(0))
            return;
        TransferJsonElement(element, *this);
        EndField("data");
    }

    void WriteVersion(int32_t version);
    // Replaces the current node with a string holding a copy of the text.
    void SetCurrentString(const char* text);
    // Moves value into parent: appended to an array, a new member of an object (an existing
    // member of the same name stays, and lookups find the first); any other parent logs
    // "Unexpected node type." and drops the value. value is left null.
    static void AddToParent(JsonValue& parent, const char* name, JsonValue& value);

    // Opens a field as an empty object (false when its flags skip it) and adds it to its parent
    // under the name. Between the two, GetCurrentNode is the field's node.
    bool BeginField(uint32_t metaFlags);
    void EndField(const char* name);
    JsonValue& GetCurrentNode();
    uint32_t GetCurrentMetaFlags() const { return m_MetaFlags.back(); }

private:
    void SetCurrentBool(bool value);
    void SetCurrentInt(int32_t value);
    void SetCurrentUnsigned(uint32_t value);
    void SetCurrent64(uint64_t bits, bool isSigned);
    void SetCurrentDouble(double value);
    void SetCurrentEmptyArray();

    JsonValue& m_Root;
    // The values being filled, innermost last; each one's parent is the one before it (or the root).
    std::vector<JsonValue> m_Pending;
    dynamic_array<uint32_t> m_MetaFlags = dynamic_array<uint32_t>(kMemTempAlloc);
    const char* m_TypelessName = nullptr;
    uint32_t m_TypelessMetaFlags = 0;
};

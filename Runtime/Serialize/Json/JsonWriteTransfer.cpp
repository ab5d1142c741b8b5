/*
 * Builds the tree through two stacks: BeginField pushes an empty object and the field's merged
 * flags, the setters replace that object with the real value, and EndField moves it into its
 * parent. The stacks grow and shrink together, so a BeginField that returned true needs exactly
 * one EndField, and one that returned false needs none. Beneath them lie the root node and the
 * base flags, which stay for the transfer's whole life.
 */
#include "Runtime/Serialize/Json/JsonWriteTransfer.h"

#include <cstdio>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Json/JsonValue.h"

namespace
{
// Has no state of its own, so nodes built through this instance mix with nodes from another.
JsonValueAllocator s_Allocator;
}

JsonWriteTransfer::JsonWriteTransfer(JsonValue& root, uint32_t flags, uint32_t baseMetaFlags)
    : TransferBase(flags), m_Root(root)
{
    m_MetaFlags.push_back(baseMetaFlags);
}

JsonWriteTransfer::~JsonWriteTransfer() = default;

JsonValue& JsonWriteTransfer::GetCurrentNode()
{
    return m_Pending.empty() ? m_Root : m_Pending.back();
}

bool JsonWriteTransfer::BeginField(uint32_t metaFlags)
{
    if (metaFlags & kJsonSkipField)
        return false;
    m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
    m_Pending.emplace_back(rapidjson::kObjectType);
    return true;
}

void JsonWriteTransfer::EndField(const char* name)
{
    JsonValue value(std::move(m_Pending.back()));
    m_Pending.pop_back();
    // The child is already popped, so GetCurrentNode now gives the parent: the enclosing pending
    // value, or the root for a top-level field.
    AddToParent(GetCurrentNode(), name, value);
    m_MetaFlags.pop_back();
}

void JsonWriteTransfer::AddToParent(JsonValue& parent, const char* name, JsonValue& value)
{
    if (parent.IsArray())
        parent.PushBack(value, s_Allocator);
    else if (parent.IsObject())
    {
        JsonValue key(name, s_Allocator);
        parent.AddMember(key, value, s_Allocator);
    }
    else
    {
        LogUnexpectedJsonNodeType();
        // PushBack and AddMember leave value null when they take it, so this branch does too.
        value.SetNull();
    }
}

void JsonWriteTransfer::WriteVersion(int32_t version)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%d", version);
    JsonValue value(text, s_Allocator);
    AddToParent(GetCurrentNode(), "serializedVersion", value);
}

void JsonWriteTransfer::SetCurrentString(const char* text)
{
    GetCurrentNode().SetString(text, s_Allocator);
}

void JsonWriteTransfer::SetCurrentBool(bool value)
{
    GetCurrentNode().SetBool(value);
}

void JsonWriteTransfer::SetCurrentInt(int32_t value)
{
    GetCurrentNode().SetInt(value);
}

void JsonWriteTransfer::SetCurrentUnsigned(uint32_t value)
{
    GetCurrentNode().SetUint(value);
}

void JsonWriteTransfer::SetCurrent64(uint64_t bits, bool isSigned)
{
    if (GetCurrentMetaFlags() & kJsonHex64)
    {
        // Least significant byte first, each byte high digit first.
        uint8_t bytes[8];
        // For bits = 1, bytes[0] is 1 and the text is 0100000000000000.
        for (int i = 0; i < 8; ++i)
            bytes[i] = uint8_t(bits >> (8 * i));
        char text[17];
        BytesToHex(bytes, 8, text);
        text[16] = '\0';
        SetCurrentString(text);
    }
    else if (isSigned)
        GetCurrentNode().SetInt64(int64_t(bits));
    else
        GetCurrentNode().SetUint64(bits);
}

void JsonWriteTransfer::SetCurrentDouble(double value)
{
    GetCurrentNode().SetDouble(value);
}

void JsonWriteTransfer::SetCurrentEmptyArray()
{
    GetCurrentNode().SetArray();
}

void JsonWriteTransfer::TransferTypelessHeader(int32_t&, const char* name, uint32_t metaFlags)
{
    // Only the pointer is kept, so the name must live until TransferTypelessBytes opens the field.
    m_TypelessName = name;
    m_TypelessMetaFlags = metaFlags;
}

void JsonWriteTransfer::TransferTypelessBytes(int32_t size, const void* data)
{
    if (!BeginField(m_TypelessMetaFlags))
        return;
    SetCurrentEmptyArray();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < size; ++i)
    {
        uint8_t byte = bytes[i];
        TransferElement(byte);
    }
    EndField(m_TypelessName ? m_TypelessName : "");
}

/*
 * Walks a JSON tree by keeping one current node, m_Node, from which the conversions such as
 * ReadSignedNode take their input. BeginField moves it to a child and pushes the old place and a
 * new meta entry; EndField pops both, so it must be called exactly once after a BeginField that
 * returned true, and not after one that returned false. Array readers move the node themselves
 * through SelectArrayElement and put it back afterwards. Typeless data takes two calls,
 * TransferTypelessHeader and then TransferTypelessBytes, linked by m_TypelessNode.
 */
#include "Runtime/Serialize/Json/JsonReadTransfer.h"

#include <cmath>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Json/JsonValue.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// Scratch vectors hold at most this many elements.
constexpr int64_t kMaxArrayElements = 0x7fffffff;

// Fraction dropped; negative values and NaN give 0, values beyond the range its maximum.
uint32_t DoubleToUInt32Saturated(double value)
{
    // Written as a negation so that NaN, which compares false, also gives 0 and does not reach the
    // cast.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return uint32_t(value);
}

// Returns a bit pattern for both kinds: -2.5 gives the bits of -2 when signed and 0 when unsigned.
uint64_t DoubleTo64BitSaturated(double value, bool isSigned)
{
    if (std::isnan(value))
        return 0;
    if (isSigned)
    {
        if (value <= -9223372036854775808.0)
            return uint64_t(INT64_MIN);
        // As a double this literal rounds to 2^63, the first value int64_t cannot hold, so >= is
        // needed to keep it from the cast.
        if (value >= 9223372036854775807.0)
            return uint64_t(INT64_MAX);
        return uint64_t(int64_t(value));
    }
    if (!(value > 0.0))
        return 0;
    if (value >= 18446744073709551615.0)
        return UINT64_MAX;
    return uint64_t(value);
}
} // namespace

JsonReadTransfer::JsonReadTransfer(const JsonValue& root, const char* rootTypeName, uint32_t flags,
                                   MemoryLabel containerLabel, uint32_t baseMetaFlags)
    : ReadingTransferBase(flags, containerLabel), m_TypeName(rootTypeName), m_Node(&root)
{
    // Paired calls leave this bottom entry in place, so back() is valid outside any field; -1
    // marks a version not looked up yet.
    m_MetaFlags.push_back(MetaEntry{-1, baseMetaFlags});
    if (root.IsArray())
        m_ArrayCursors.push_back(0);
}

const JsonValue* JsonReadTransfer::FindChild(const JsonValue* node, const char* name)
{
    if (!node)
        return nullptr;
    if (node->IsObject())
    {
        const auto member = node->FindMember(name);
        return member == node->MemberEnd() ? nullptr : &member->value;
    }
    // Array nodes are read by position: the name is ignored and a hit uses up an element, so the
    // order of calls matters. The cursor exists only for an array root; without it the lookup
    // gives null.
    if (node->IsArray() && !m_ArrayCursors.empty() && m_ArrayCursors.back() < node->Size())
        return &(*node)[m_ArrayCursors.back()++];
    return nullptr;
}

const JsonValue* JsonReadTransfer::FindChildOrRenamed(const JsonValue* node, const char* name)
{
    if (const JsonValue* found = FindChild(node, name))
        return found;
    if (!m_TypeName)
        return nullptr;
    // m_TypeName is still the enclosing type here. The reader's own renames come before the shared
    // registry, and the current name has already had its chance.
    const RenameRegistry* registries[] = {m_OwnRenames, &GetRenameRegistry()};
    for (const RenameRegistry* registry : registries)
    {
        const std::set<std::string>* oldNames = registry ? registry->FindOldNames(m_TypeName, name) : nullptr;
        if (!oldNames)
            continue;
        for (const std::string& oldName : *oldNames)
            if (const JsonValue* found = FindChild(node, oldName.c_str()))
                return found;
    }
    return nullptr;
}

bool JsonReadTransfer::BeginField(const char* name, uint32_t metaFlags, const char* typeName)
{
    m_DidRead = false;
    if (metaFlags & kJsonSkipField)
        return false;
    const JsonValue* found = FindChildOrRenamed(m_Node, name);
    if (!found)
        return false;
    m_SavedPlaces.push_back(SavedPlace{m_Node, m_TypeName});
    m_Node = found;
    m_TypeName = typeName;
    // Flags add up on the way down, so kJsonHex64 on a vector reaches its elements.
    m_MetaFlags.push_back(MetaEntry{-1, metaFlags | m_MetaFlags.back().flags});
    return true;
}

void JsonReadTransfer::EndField()
{
    m_MetaFlags.pop_back();
    m_Node = m_SavedPlaces.back().node;
    m_TypeName = m_SavedPlaces.back().typeName;
    m_SavedPlaces.pop_back();
    m_DidRead = true;
}

int32_t JsonReadTransfer::GetVersion()
{
    MetaEntry& entry = m_MetaFlags.back();
    if (entry.version != -1)
        return entry.version;
    // Stored before the lookup, so a missing or unusable member also ends the search with 1.
    entry.version = 1;
    if (m_Node && m_Node->IsObject())
    {
        const auto member = m_Node->FindMember("serializedVersion");
        if (member != m_Node->MemberEnd())
        {
            // The writer stores the version as decimal text.
            if (member->value.IsInt())
                entry.version = member->value.GetInt();
            else if (member->value.IsString())
                entry.version = int32_t(StringToInt(member->value.GetString()));
        }
    }
    return entry.version;
}

bool JsonReadTransfer::ReadBoolNode() const
{
    if (m_Node->IsBool())
        return m_Node->GetBool();
    if (m_Node->IsString())
        return StrICmp(m_Node->GetString(), "true") == 0;
    if (m_Node->IsNumber())
        return m_Node->GetDouble() != 0.0;
    return false;
}

uint32_t JsonReadTransfer::ReadSignedNode() const
{
    if (m_Node->IsInt())
        return uint32_t(m_Node->GetInt());
    // Goes through the unsigned range even for signed targets: 3e9 keeps its bits, -2.5 becomes 0.
    if (m_Node->IsNumber())
        return DoubleToUInt32Saturated(m_Node->GetDouble());
    if (m_Node->IsString())
        return uint32_t(StringToInt(m_Node->GetString()));
    return 0;
}

uint32_t JsonReadTransfer::ReadUnsignedNode() const
{
    if (m_Node->IsUint())
        return m_Node->GetUint();
    if (m_Node->IsNumber())
        return DoubleToUInt32Saturated(m_Node->GetDouble());
    if (m_Node->IsString())
        return uint32_t(StringToInt(m_Node->GetString()));
    return 0;
}

uint64_t JsonReadTransfer::Read64BitNode(bool isSigned) const
{
    if (GetCurrentMetaFlags() & kJsonHex64)
    {
        if (!m_Node->IsString())
            return 0;
        // Missing digits give zero bytes; nothing is read past the text.
        uint8_t bytes[8];
        HexToBytes(m_Node->GetString(), 8, bytes);
        // The first digit pair is the lowest byte on any host, as the shifts do not depend on byte
        // order: "ff" gives 255.
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t(bytes[i]) << (8 * i);
        return bits;
    }
    if (m_Node->IsInt64())
        return uint64_t(m_Node->GetInt64());
    if (m_Node->IsUint64())
        return m_Node->GetUint64();
    if (m_Node->IsNumber())
        return DoubleTo64BitSaturated(m_Node->GetDouble(), isSigned);
    return 0;
}

double JsonReadTransfer::ReadFloatingNode() const
{
    if (m_Node->IsNumber())
        return m_Node->GetDouble();
    if (m_Node->IsString())
        return double(StringToFloat(m_Node->GetString(), nullptr));
    return 0.0;
}

std::string JsonReadTransfer::ReadStringNode() const
{
    const JsonValue& node = *m_Node;
    if (node.IsString())
        return std::string(node.GetString());
    if (node.IsBool())
        return node.GetBool() ? "true" : "false";
    // The integer kinds come before IsNumber, or 7 would turn into "7.000000".
    if (node.IsInt())
        return IntToString(node.GetInt());
    if (node.IsUint())
        return UnsignedIntToString(node.GetUint());
    if (node.IsInt64())
        return Int64ToString(node.GetInt64());
    if (node.IsUint64())
        return UInt64ToString(node.GetUint64());
    if (node.IsNumber())
        return FloatToString(node.GetDouble());
    return std::string();
}

int64_t JsonReadTransfer::GetArrayNodeSize() const
{
    if (m_Node->IsNull())
        return 0;
    if (!m_Node->IsArray())
    {
        LogUnexpectedJsonNodeType();
        return -1;
    }
    // The limit also keeps the count within int32_t, to which TransferTypelessHeader casts it.
    if (int64_t(m_Node->Size()) > kMaxArrayElements)
    {
        LogUnexpectedArraySize();
        return -1;
    }
    return int64_t(m_Node->Size());
}

// Saves nothing: the caller keeps arrayNode to restore m_Node, and the enclosing EndField restores
// the type name. The index must be below the array's size.
void JsonReadTransfer::SelectArrayElement(const JsonValue* arrayNode, uint32_t index, const char* typeName)
{
    m_Node = &(*arrayNode)[index];
    m_TypeName = typeName;
}

void JsonReadTransfer::LogUnexpectedArraySize()
{
    LogMessage("JSON array too large to read.", 0, "", 0, kLogModeError, 0, 0, 0);
}

void JsonReadTransfer::TransferTypelessHeader(int32_t& size, const char* name, uint32_t metaFlags)
{
    // Forgets an earlier block, so after a missing or unusable member the bytes call writes
    // nothing. A missing member also leaves size as it was.
    m_TypelessNode = nullptr;
    if (!BeginField(name, metaFlags, "TypelessData"))
        return;
    const int64_t count = GetArrayNodeSize();
    size = int32_t(count < 0 ? 0 : count);
    if (count > 0)
        m_TypelessNode = m_Node;
    EndField();
}

void JsonReadTransfer::TransferTypelessBytes(int32_t size, void* data)
{
    const JsonValue* arrayNode = m_TypelessNode;
    m_TypelessNode = nullptr;
    if (!arrayNode || !data)
        return;
    const JsonValue* saved = m_Node;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // Stops at the shorter of size and the array; bytes past that keep their content.
    for (int32_t i = 0; i < size && uint32_t(i) < arrayNode->Size(); ++i)
    {
        m_Node = &(*arrayNode)[uint32_t(i)];
        bytes[i] = uint8_t(ReadUnsignedNode());
    }
    m_Node = saved;
}

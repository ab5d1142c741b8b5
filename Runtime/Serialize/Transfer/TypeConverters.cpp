/*
 * Holds two lookup tables for data whose stored layout differs from the current classes:
 * converters keyed by stored and requested type name, and old field names keyed by class and new
 * name. The default converters are instances of one template, registered in bulk for pairs of
 * built-in types. Both registries are reached through accessors that create them on first use.
 */
#include "Runtime/Serialize/Transfer/TypeConverters.h"

#include <type_traits>

#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"

void TypeConverterRegistry::RegisterTypeConverter(const char* storedType, const char* requestedType,
                                                  TypeConverter converter)
{
    // Registering the same pair again replaces the earlier converter.
    m_Converters[{storedType, requestedType}] = converter;
}

TypeConverter TypeConverterRegistry::FindTypeConverter(const char* storedType, const char* requestedType) const
{
    const auto found = m_Converters.find({storedType, requestedType});
    // The pair is directional: int to float is among the defaults, float to int is not and yields
    // null.
    return found == m_Converters.end() ? nullptr : found->second;
}

namespace
{
// Reads the stored value with its own width and byte order, widens it by its signedness and
// keeps what the requested type holds.
template <class Stored, class Requested>
bool ConvertValue(void* destination, CheckedReadTransfer& transfer)
{
    Stored stored{};
    transfer.TransferPrimitive(stored);
    Requested converted;
    // Compares with zero instead of narrowing, so a stored 256 becomes true although its low byte
    // is 0.
    if constexpr (std::is_same_v<Requested, bool>)
        converted = stored != Stored(0);
    else if constexpr (std::is_floating_point_v<Stored> || std::is_floating_point_v<Requested>)
        converted = Requested(stored);
    else
        converted = Requested(std::conditional_t<std::is_signed_v<Stored>, int64_t, uint64_t>(stored));
    // Writes exactly the requested type's size, so the destination must be a field of that type.
    std::memcpy(destination, &converted, sizeof(converted));
    return true;
}

template <class Stored, class... Requested>
void RegisterFrom(TypeConverterRegistry& registry)
{
    (registry.RegisterTypeConverter(PrimitiveTypeName<Stored>(), PrimitiveTypeName<Requested>(),
                                    &ConvertValue<Stored, Requested>),
     ...);
}

template <class Stored>
void RegisterIntegerTargets(TypeConverterRegistry& registry)
{
    // Floating-point targets are absent here; the only integer source that has one is int32_t,
    // registered separately below.
    RegisterFrom<Stored, uint64_t, int64_t, int32_t, uint32_t, uint16_t, int16_t, uint8_t, int8_t, bool>(registry);
}
} // namespace

void TypeConverterRegistry::RegisterDefaultConverters()
{
    RegisterFrom<float, double>(*this);
    RegisterFrom<double, float>(*this);
    RegisterFrom<int32_t, float>(*this);
    RegisterIntegerTargets<uint64_t>(*this);
    RegisterIntegerTargets<int32_t>(*this);
    RegisterIntegerTargets<uint32_t>(*this);
    RegisterIntegerTargets<uint16_t>(*this);
    RegisterIntegerTargets<int16_t>(*this);
    RegisterIntegerTargets<uint8_t>(*this);
    RegisterIntegerTargets<int8_t>(*this);
    RegisterIntegerTargets<bool>(*this);
}

void RenameRegistry::RegisterFieldRename(const char* className, const char* oldName, const char* newName)
{
    // A field renamed several times gathers all its old names under the current one; a repeated
    // name has no effect.
    m_Renames[{className, newName}].insert(oldName);
}

const std::set<std::string>* RenameRegistry::FindOldNames(const char* className, const char* newName) const
{
    if (!className || m_Renames.empty())
        return nullptr;
    const auto found = m_Renames.find({className, newName});
    // The pointer refers to the registry's own set, not to a copy.
    return found == m_Renames.end() ? nullptr : &found->second;
}

TypeConverterRegistry& GetTypeConverterRegistry()
{
    // The initialiser runs once, on the first call, so no caller sees the registry before its
    // default converters are in.
    static TypeConverterRegistry* registry = [] {
        static TypeConverterRegistry instance;
        instance.RegisterDefaultConverters();
        return &instance;
    }();
    return *registry;
}

RenameRegistry& GetRenameRegistry()
{
    static RenameRegistry registry;
    return registry;
}

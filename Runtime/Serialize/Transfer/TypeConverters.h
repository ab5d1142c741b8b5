#pragma once
// The registries a checked read consults: converters between pairs of stored and requested
// type names, and the old names of renamed fields per class. Both are filled at start-up and
// only read afterwards.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

class CheckedReadTransfer;

// Reads the stored value of the transfer's current field and stores it, converted.
using TypeConverter = bool (*)(void* destination, CheckedReadTransfer& transfer);

class TypeConverterRegistry
{
public:
    void RegisterTypeConverter(const char* storedType, const char* requestedType, TypeConverter converter);
    TypeConverter FindTypeConverter(const char* storedType, const char* requestedType) const;
    // The widening and narrowing conversions between the built-in number types.
    void RegisterDefaultConverters();
    void Clear() { m_Converters.clear(); }

private:
    std::map<std::pair<std::string, std::string>, TypeConverter> m_Converters;
};

class RenameRegistry
{
public:
    void RegisterFieldRename(const char* className, const char* oldName, const char* newName);
    // The old names of (class, current field name); null when there are none.
    const std::set<std::string>* FindOldNames(const char* className, const char* newName) const;

private:
    std::map<std::pair<std::string, std::string>, std::set<std::string>> m_Renames;
};

// The process-wide registries, the converters holding the default set.
TypeConverterRegistry& GetTypeConverterRegistry();
RenameRegistry& GetRenameRegistry();

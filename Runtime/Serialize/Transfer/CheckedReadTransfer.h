#pragma once
// The reading kind for data whose stored layout differs from the current one. It walks the
// class's current body and finds every field the body asks for by name in the type tree the
// data was written with, computing the field's position from the stored tree alone: missing
// fields keep their value, renamed fields are found through the rename registry, fields of
// another type go through a registered converter.
//
// A read keeps what its lookups found in a plan kept with the stored tree, one a class (see
// CheckedReadPlan.h); later reads of the class answer the same asks from it.
//
// Stored trees and counts come from files: every position is read through the bounds-checked
// reader, and a count is never trusted beyond the bytes left in the object's range.
#include <concepts>
#include <memory>
#include <cstdint>
#include <set>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/Transfer/CachedReader.h"
#include "Runtime/Serialize/Transfer/CheckedReadPlan.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

// Traits of a plain value that can tell whether a stored node has exactly its own layout, and
// reverse the byte order of a value read in that layout.
template <class T>
concept StoredLayoutCheck = SerializeTraits<T>::kIsPlainValue && requires(const TypeTreeCursor& node, T& value) {
    { SerializeTraits<T>::MatchesStoredLayout(node) } -> std::same_as<bool>;
    SerializeTraits<T>::SwapStoredBytes(value);
};

class CheckedReadTransfer : public ReadingTransferBase
{
public:
    enum FieldMatch : int32_t
    {
        kFieldConverted = -1,
        kFieldAbsent = 0,
        kFieldSameType = 1,
        kFieldSameTypeFixedSize = 2,
    };

    CheckedReadTransfer(uint32_t flags, MemoryLabel label, const TypeConverterRegistry& converters = GetTypeConverterRegistry(),
                        const RenameRegistry& renames = GetRenameRegistry());
    ~CheckedReadTransfer();
    CheckedReadTransfer(const CheckedReadTransfer&) = delete;
    CheckedReadTransfer& operator=(const CheckedReadTransfer&) = delete;
    static constexpr bool kIsReading = true;

    CachedReader& GetCachedReader() { return m_Reader; }
    // The stored tree of the object's class and the stream position of the object's first byte.
    void SetStoredType(const TypeTreeCursor& root, uint64_t basePosition);

    template <class T>
    void Transfer(T& data, const char* name, uint32_t = 0)
    {
        TypeConverter converter = nullptr;
        const int32_t match = BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &converter,
                                            SerializeTraits<T>::kMatchAnyType);
        if (match == kFieldAbsent)
            return;
        if (match == kFieldConverted)
        {
            if (converter)
                converter(&data, *this);
        }
        else if (!ReadStoredLayout(data, match))
        {
            SerializeTraits<T>::Transfer(data, *this);
        }
        EndTransfer();
    }
    // A value whose traits recognise their own stored layout, stored so: one positioned read
    // instead of a lookup per member; false (nothing read) otherwise.
    template <class T>
    bool ReadStoredLayout(T& data, int32_t match)
    {
        if constexpr (StoredLayoutCheck<T>)
        {
            if (match != kFieldSameTypeFixedSize || CurrentNode().m_ByteSize != int32_t(sizeof(T)) ||
                !StoredLayoutMatches<T>())
                return false;
            m_Reader.ReadAt(&data, sizeof(T), GetCurrentPosition());
            if (HasFlag(kTransferSwapEndian))
                SerializeTraits<T>::SwapStoredBytes(data);
            return true;
        }
        else
            return false;
    }
    template <class T>
    void TransferPrimitive(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Reader.ReadAt(&byte, 1, GetCurrentPosition());
            data = byte != 0;
        }
        else
        {
            m_Reader.ReadAt(&data, sizeof(T), GetCurrentPosition());
            if (HasFlag(kTransferSwapEndian))
                SwapEndianBytes(data);
        }
    }
    template <class Container>
    void TransferArray(Container& container, uint32_t = 0)
    {
        using Element = std::remove_reference_t<decltype(*container.data())>;
        int32_t size = int32_t(container.size());
        if (!BeginArrayTransfer(CommonString::Array, CommonString::Array, size))
            return;
        if (!ResizeForReading(container, size_t(size), m_MemoryLabel))
            m_Reader.ReportCorruption();
        else if (!ReadPackedElements(container))
            for (Element& element : container)
                Transfer(element, "data");
        EndArrayTransfer();
    }
    // Numbers stored as a packed run of their own type, and values whose traits recognise their
    // own stored layout (StoredLayoutCheck), are read with one lookup of "data" and one
    // positioned read; false (the array position untouched) when they are stored otherwise.
    template <class Container>
    bool ReadPackedElements(Container& container)
    {
        using Element = std::remove_reference_t<decltype(*container.data())>;
        constexpr bool kNumber = std::is_arithmetic_v<Element> && SerializeTraits<Element>::kIsPlainValue;
        if constexpr (kNumber || StoredLayoutCheck<Element>)
        {
            if (container.empty())
                return true;
            TypeConverter converter = nullptr;
            const int32_t match = BeginTransfer("data", SerializeTraits<Element>::GetTypeString(), &converter, false);
            if (match == kFieldAbsent)
                return false;
            bool packed = match == kFieldSameTypeFixedSize && CurrentNode().m_ByteSize == int32_t(sizeof(Element));
            if constexpr (!kNumber)
                packed = packed && StoredLayoutMatches<Element>();
            if (packed)
            {
                m_Reader.ReadBytesAt(container.data(), uint64_t(container.size()) * sizeof(Element), GetCurrentPosition());
                if (HasFlag(kTransferSwapEndian))
                    for (Element& element : container)
                    {
                        if constexpr (kNumber)
                            SwapEndianBytes(element);
                        else
                            SerializeTraits<Element>::SwapStoredBytes(element);
                    }
            }
            EndTransfer();
            m_Arrays.back().nextElement = 0;
            return packed;
        }
        else
            return false;
    }
    // The traits' layout check of the field just begun, kept in the plan's step that found it.
    template <class T>
    bool StoredLayoutMatches()
    {
        static constexpr char kLayoutKey = 0;
        if (m_LastStep && m_LastStep->layoutOf == &kLayoutKey)
            return m_LastStep->layoutMatches;
        const bool matches = SerializeTraits<T>::MatchesStoredLayout(m_Fields.back().node);
        if (m_LastStep)
        {
            m_LastStep->layoutOf = &kLayoutKey;
            m_LastStep->layoutMatches = matches;
        }
        return matches;
    }
    void TransferPPtr(int32_t& instanceID) { TransferFileReference(instanceID, *this, true); }
    // Positions come from the stored tree.
    void Align() {}
    // The stored count (0 when the block is not stored); the reader then stands on the bytes.
    void TransferTypelessHeader(int32_t& size, const char* name, uint32_t = 0);
    void TransferTypelessBytes(int32_t size, void* data)
    {
        if (size > 0 && data)
            m_Reader.ReadBytes(data, uint64_t(size));
    }

    // The "Base" root, matched whatever its stored type; a converter when the class changed type.
    template <class T>
    void TransferRoot(T& object)
    {
        TypeConverter converter = nullptr;
        const int32_t match = BeginTransfer("Base", T::kClassName, &converter, true);
        if (match == kFieldAbsent)
            return;
        object.Transfer(*this);
        EndTransfer();
    }

    int32_t BeginTransfer(const char* name, const char* typeName, TypeConverter* converter, bool matchAnyType);
    void EndTransfer();
    // Whether the field of the last begin/end pair was stored (a begin clears it, an end sets it).
    bool DidReadLastField() const { return m_DidReadLastField; }
    // The class name the current node's fields are looked up under in the rename registry (a
    // body whose fields belong to another class than its node's type, as a script's do).
    void SetCurrentTypeName(const char* typeName) { m_Fields.back().requestedType = typeName; }
    // How many times a field was looked up among a stored node's children.
    uint64_t GetChildLookupCount() const { return m_ChildLookups; }
    // How many of those the plan answered without a search by name.
    uint64_t GetPlannedLookupCount() const { return m_PlannedLookups; }
    // False when the array is not stored; else size is the stored count (unchanged when the
    // stored array has no "size"), never more than the bytes left in the object's range.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    void SetVersion(int32_t version) { m_Fields.back().expectedVersion = version; }
    bool IsCurrentVersion() const { return CurrentNode().m_Version == m_Fields.back().expectedVersion; }
    bool IsVersion(int32_t version) const { return CurrentNode().m_Version == version; }
    bool IsVersionAtMost(int32_t version) const { return CurrentNode().m_Version <= version; }

    // For converters: the stored node of the current field and its stream position.
    const TypeTreeCursor& GetCurrentStoredType() const { return m_Fields.back().node; }
    uint64_t GetCurrentPosition() const { return m_Fields.back().position; }

private:
    struct FieldEntry
    {
        TypeTreeCursor node;
        const char* requestedType;
        uint64_t position;
        int32_t expectedVersion;
        TypeTreeCursor search;
        uint64_t searchPosition;
        // The asks so far under this node (the plan's step ordinal).
        uint32_t asked;
    };
    struct ArrayEntry
    {
        int32_t nextElement;
        int32_t cachedElement;
        uint64_t cachedPosition;
    };

    const TypeTreeNode& CurrentNode() const { return m_Fields.back().node.GetNode(); }
    // The bytes the stored node takes from position.
    uint64_t StoredSize(const TypeTreeCursor& node, uint64_t position);
    int32_t ReadStoredCount(uint64_t position);
    uint64_t BytesLeft(uint64_t position) const;
    bool FindChild(FieldEntry& entry, const char* name, TypeTreeCursor& match, uint64_t& position,
                   CheckedReadStep*& step);
    void AcquirePlan(const char* classKey);

    CachedReader m_Reader;
    TypeTreeCursor m_OldBaseType;
    uint64_t m_BasePosition = 0;
    std::vector<FieldEntry> m_Fields;
    std::vector<ArrayEntry> m_Arrays;
    const TypeConverterRegistry& m_Converters;
    const RenameRegistry& m_Renames;
    uint64_t m_ChildLookups = 0;
    uint64_t m_PlannedLookups = 0;
    CheckedReadPlan* m_Plan = nullptr;
    // The step of the last begun field, until the next begin (nullptr when none).
    CheckedReadStep* m_LastStep = nullptr;
    CheckedReadPlans* m_PlanOwner = nullptr;
    // The plan of a read whose class's plan is in use by another read.
    std::unique_ptr<CheckedReadPlan> m_OwnPlan;
    bool m_DidReadLastField = false;
};

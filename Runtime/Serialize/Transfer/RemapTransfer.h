/*
 * Walks a class's ordinary Transfer body without any stream behind it: plain values are skipped at
 * compile time and everything else is entered through its traits. Non-zero meta flags are pushed
 * around a field, and TransferPPtr passes the accumulated set to the functor. The functor is
 * borrowed, must not be null and has to outlive the walk.
 */
#pragma once
// The kind that visits only object references: each reference's instance identifier goes to a
// GenerateIDFunctor together with the meta flags of the fields around it, and with write-back
// on the identifier the functor returns is stored.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class RemapTransfer : public TransferBase
{
public:
    RemapTransfer(uint32_t flags, GenerateIDFunctor* functor, bool writeBack);
    static constexpr bool kIsReading = false;

    template <class T>
    void Transfer(T& data, const char*, uint32_t metaFlags = 0)
    {
        // bool is named separately because its traits do not count it as a plain value, though it
        // can hold no reference either.
        if constexpr (!SerializeTraits<T>::kIsPlainValue && !std::is_same_v<T, bool>)
        {
            // Push and pop must depend on the same test, or the flags of one field would leak into
            // its siblings.
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template <class T>
    void TransferPrimitive(T&)
    {
    }
    template <class Container>
    void TransferArray(Container& container, uint32_t = 0)
    {
        using Element = std::remove_reference_t<decltype(*container.data())>;
        // Elements get no flags of their own, so they see those of the field: a target in a vector
        // transferred with 0x40 reaches the functor with 0x40. Strings and byte arrays skip the
        // loop.
        if constexpr (!SerializeTraits<Element>::kIsPlainValue && !std::is_same_v<Element, bool>)
            for (Element& element : container)
                Transfer(element, "data");
    }
    void TransferPPtr(int32_t& instanceID)
    {
        // The functor is called even when write-back is off; its result is then dropped.
        const int32_t generated = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = generated;
    }
    void Align() {}
    void TransferTypelessHeader(int32_t&, const char*, uint32_t = 0) {}
    void TransferTypelessBytes(int32_t, const void*) {}

    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    bool IsWriteBack() const { return m_WriteBack; }

    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }

private:
    GenerateIDFunctor* m_Functor;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};

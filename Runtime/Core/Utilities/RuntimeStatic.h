#pragma once
// One process-wide object built at static initialisation, in the engine's initialise
// callbacks, or on first use, always under a chosen memory label, and destroyed in the
// engine's ordered clean-up. The record itself is a static; it takes no lock, so the first
// access of an on-demand object must not race with another.
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

enum RuntimeStaticMode : int32_t
{
    kRuntimeStaticConstructImmediately = 0,
    kRuntimeStaticConstructAtInitialize = 1,
    kRuntimeStaticConstructOnFirstAccess = 2,
};

constexpr int kRuntimeStaticNameSize = 32;

template <class T>
class RuntimeStatic
{
public:
    constexpr RuntimeStatic(MemoryLabel label, int32_t alignment = kDefaultMemoryAlignment)
        : m_Label(label), m_Alignment(alignment)
    {
    }

    // Names are kept up to 31 characters. The record joins the start-up list with its order:
    // mode 1 constructs in the initialise pass; every mode is destroyed in the clean-up pass.
    void Initialize(const char* areaName, const char* objectName, RuntimeStaticMode mode, int32_t order,
                    InitCleanupCallbackList& list = GetInitCleanupCallbackList())
    {
        CopyName(m_AreaName, areaName);
        CopyName(m_ObjectName, objectName);
        if (mode == kRuntimeStaticConstructImmediately)
            Construct();
        list.Register(mode == kRuntimeStaticConstructAtInitialize ? &ConstructIfMissingCallback : nullptr,
                      &DestroyCallback, order, this);
    }

    void Construct()
    {
        void* memory = AllocateMemory(sizeof(T), m_Alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        m_Object = memory ? new (memory) T() : nullptr;
    }

    void ConstructIfMissing()
    {
        if (!m_Object)
            Construct();
    }

    T* Get()
    {
        ConstructIfMissing();
        return m_Object;
    }

    T* GetIfExists() const { return m_Object; }
    bool Exists() const { return m_Object != nullptr; }

    void Destroy()
    {
        if (!m_Object)
            return;
        m_Object->~T();
        FreeMemory(m_Object, m_Label);
        m_Object = nullptr;
    }

    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

private:
    static void CopyName(char (&destination)[kRuntimeStaticNameSize], const char* source)
    {
        std::strncpy(destination, source ? source : "", kRuntimeStaticNameSize - 1);
        destination[kRuntimeStaticNameSize - 1] = '\0';
    }
    static void ConstructIfMissingCallback(void* record) { static_cast<RuntimeStatic*>(record)->ConstructIfMissing(); }
    static void DestroyCallback(void* record) { static_cast<RuntimeStatic*>(record)->Destroy(); }

    T* m_Object = nullptr;
    MemoryLabel m_Label;
    int32_t m_Alignment;
    char m_AreaName[kRuntimeStaticNameSize] = {};
    char m_ObjectName[kRuntimeStaticNameSize] = {};
};

#pragma once
// The user data every kit sound and channel the engine makes carries: a tag naming the owner's
// type (the CRC-32 of its type text), the owner and that text. A kit callback reads the owner only
// through OwnerAs, so a record of another type, or one without owner, gives nothing.
#include <cstdint>

class SoundChannelInstance;
class SoundHandleInstance;

struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* owner = nullptr;
    const char* typeString = nullptr;

    template <class T>
    static const char* GetUserDataString();
    // The tag of the type, worked out once at the first use.
    template <class T>
    static uint32_t TagOf();

    template <class T>
    void SetOwner(T* target)
    {
        tag = TagOf<T>();
        owner = target;
        typeString = GetUserDataString<T>();
    }
    template <class T>
    T* OwnerAs() const
    {
        return tag == TagOf<T>() ? static_cast<T*>(owner) : nullptr;
    }
};

template <>
inline const char* SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

template <>
inline const char* SoundUserDataGeneric::GetUserDataString<SoundHandleInstance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

uint32_t SoundUserDataTag(const char* typeString);

template <class T>
uint32_t SoundUserDataGeneric::TagOf()
{
    static const uint32_t tag = SoundUserDataTag(GetUserDataString<T>());
    return tag;
}

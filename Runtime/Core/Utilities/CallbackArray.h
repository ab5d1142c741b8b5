#pragma once
// A fixed-capacity list of plain function pointers through which modules subscribe to
// engine-wide events. Invoking calls the entries in registration order.
#include <cstdint>

#include "Runtime/Core/Utilities/LogAssert.h"

constexpr uint32_t kMaxCallback = 64;

template <class Signature>
class CallbackArray;

template <class Result, class... Args>
class CallbackArray<Result(Args...)>
{
public:
    using Function = Result (*)(Args...);

    // At capacity the registration is refused with an error; the registered entries keep working.
    bool Register(Function function)
    {
        if (m_Count >= kMaxCallback)
        {
            LogMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__, __LINE__,
                       kLogModeError | kLogModeSevere);
            return false;
        }
        m_Callbacks[m_Count++] = function;
        return true;
    }

    // Removes the first entry equal to the function; the later ones move down.
    void Unregister(Function function)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Callbacks[i] != function)
                continue;
            for (uint32_t j = i + 1; j < m_Count; ++j)
                m_Callbacks[j - 1] = m_Callbacks[j];
            --m_Count;
            return;
        }
    }

    bool IsRegistered(Function function) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Callbacks[i] == function)
                return true;
        return false;
    }

    // The count is read again after each call, so a callback may register or remove others.
    void Invoke(Args... args) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            m_Callbacks[i](args...);
    }

    uint32_t GetCount() const { return m_Count; }
    Function operator[](uint32_t index) const { return m_Callbacks[index]; }
    void Clear() { m_Count = 0; }

private:
    Function m_Callbacks[kMaxCallback] = {};
    uint32_t m_Count = 0;
};

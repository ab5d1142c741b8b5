#pragma once
// Counts the GL calls a wrapper makes: while it lives, every filled slot of the wrapper's
// entry-point table holds a thunk that counts the call, tells the observer (if one is set) and
// forwards it to the driver's function; the table is restored on destruction. One counter at a
// time (the thunks share one set of counts); for tests and benchmarks.
#include <array>
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"

class GLCallCounterGLES
{
public:
    explicit GLCallCounterGLES(GLWrapperGLES& wrapper) : m_Wrapper(wrapper), m_Saved(wrapper.gl)
    {
        Reset();
#define KV_GLES_INSTALL_COUNTER(name, type) Install<kGLFunction_##name>(wrapper.gl.name);
        KV_GLES_ALL_FUNCTIONS(KV_GLES_INSTALL_COUNTER)
#undef KV_GLES_INSTALL_COUNTER
    }
    ~GLCallCounterGLES()
    {
        m_Wrapper.gl = m_Saved;
        s_Observer = nullptr;
    }
    GLCallCounterGLES(const GLCallCounterGLES&) = delete;
    GLCallCounterGLES& operator=(const GLCallCounterGLES&) = delete;

    uint64_t Count(GLFunctionIndexGLES function) const { return s_Counts[function]; }
    uint64_t Total() const
    {
        uint64_t total = 0;
        for (uint64_t count : s_Counts)
            total += count;
        return total;
    }
    void Reset() { s_Counts.fill(0); }
    // Called with the function's index on the calling thread before each call.
    using Observer = void (*)(GLFunctionIndexGLES function);
    void SetObserver(Observer observer) { s_Observer = observer; }

private:
    template <uint32_t Index, typename Function>
    struct Thunk;
    template <uint32_t Index, typename Result, typename... Arguments>
    struct Thunk<Index, Result (*)(Arguments...)>
    {
        static inline Result (*s_Forward)(Arguments...) = nullptr;
        static Result Call(Arguments... arguments)
        {
            ++s_Counts[Index];
            if (s_Observer)
                s_Observer(GLFunctionIndexGLES(Index));
            return s_Forward(arguments...);
        }
    };

    template <uint32_t Index, typename Function>
    static void Install(Function& slot)
    {
        if (!slot)
            return;
        Thunk<Index, Function>::s_Forward = slot;
        slot = &Thunk<Index, Function>::Call;
    }

    static inline std::array<uint64_t, kGLFunctionCountGLES> s_Counts = {};
    static inline Observer s_Observer = nullptr;
    GLWrapperGLES& m_Wrapper;
    GLFunctionsGLES m_Saved;
};

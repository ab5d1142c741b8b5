#pragma once
// Script exceptions are C++ exceptions (ManagedException) that carry a script exception object.
// The per-thread frame stack gives the stack trace captured when an exception is first raised.
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Host/ScriptRuntime/Core/Threads.h"

namespace sr {

// One entry of the per-thread frame stack: a registered method, or a plain name (delegate and
// coroutine steps). A method frame also names its target object: while the frame is on the
// stack, the target's last reference going (the method destroying its own object) hands the
// reference to the frame instead, and the object dies when the frame pops. So an invocation
// keeps its target alive without touching its count.
struct Frame
{
    const MethodInfo* method = nullptr;
    const char* name = nullptr;
    Object* target = nullptr;
    bool ownsTarget = false; // the frame holds the target's last reference
};

namespace detail {
// A plain thread-local (constant-initialised: no guard or wrapper on the hot path), grown on
// demand.
struct FrameStack
{
    Frame* frames;
    size_t depth;
    size_t capacity;
};
extern constinit thread_local FrameStack tl_Frames;
void GrowFrames();
inline void PushFrame(const MethodInfo* method, const char* name, Object* target)
{
    SafePoint(); // every runtime call is a place where a worker parks for a world stop
    if (tl_Frames.depth == tl_Frames.capacity) [[unlikely]]
        GrowFrames();
    Frame& frame = tl_Frames.frames[tl_Frames.depth++];
    frame.method = method;
    frame.name = name;
    frame.target = target;
    frame.ownsTarget = false;
}
void ReleaseFrameTarget(Frame& frame) noexcept;
inline void PopFrame() noexcept
{
    Frame& frame = tl_Frames.frames[--tl_Frames.depth];
    if (frame.ownsTarget) [[unlikely]]
        ReleaseFrameTarget(frame);
}
// Called when an object's last reference goes: true when a frame of this thread has it as its
// target and took the reference over.
bool HandTargetToFrame(Object* object) noexcept;
} // namespace detail

class FrameScope
{
public:
    explicit FrameScope(const MethodInfo* method, Object* target = nullptr)
    {
        detail::PushFrame(method, nullptr, target);
    }
    explicit FrameScope(const char* name) { detail::PushFrame(nullptr, name, nullptr); }
    ~FrameScope() { detail::PopFrame(); }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

#define KV_FRAME() ::sr::FrameScope KV_CAT(kvFrame_, __LINE__)(__func__)

// The calling thread's frames, outermost first.
std::span<const Frame> CurrentFrames();
// One "Namespace.Class:Method (params)" line per frame, innermost first.
std::string FormatStackTrace(std::span<const Frame> frames);

class Exception : public Object
{
    KV_CLASS(Exception, Object)
public:
    Exception() = default;
    explicit Exception(Ref<String> message) : m_Message(std::move(message)) {}

    Ref<String> m_Message;
    Ref<String> m_StackTraceText; // set by script code that assigns a trace text of its own
    Ref<Exception> m_InnerException;

    // The message as UTF-8 ("" for none).
    std::string MessageUtf8() const;
    // The frames captured when the exception was first raised, formatted.
    std::string StackTrace() const;
    void CaptureStackTrace();
    bool HasStackTrace() const { return m_Captured; }
    // An internal call that the exception unwinds through adds its name to the trace, at the
    // depth the call was made from, when the exception was raised inside that call.
    void AddInternalCallFrame(const char* name, size_t depth);

private:
    std::vector<Frame> m_Frames; // method records are immortal metadata, not counted objects
    bool m_Captured = false;
};

// What C++ code throws and catches; script code uses `catch (const sr::ManagedException& e)`.
class ManagedException : public std::exception
{
public:
    explicit ManagedException(Ref<Exception> exception);
    const char* what() const noexcept override { return m_What.c_str(); }
    const Ref<Exception>& Object() const { return m_Exception; }
    template <class T>
    T* As() const;

private:
    Ref<Exception> m_Exception;
    std::string m_What;
};

// Makes an exception of the class (any subclass of System.Exception) with the message.
Ref<Exception> NewException(const ClassInfo& cls, std::string_view messageUtf8);
[[noreturn]] void ThrowException(Ref<Exception> exception);
[[noreturn]] void ThrowWithMessage(const ClassInfo& cls, std::string_view messageUtf8);
[[noreturn]] void ThrowFormatted(const ClassInfo& cls, const char* format, ...);
// Raises an exception of a class found by namespace and name in the core image; an unknown
// class raises System.Exception with the message.
[[noreturn]] void ThrowByName(const char* ns, const char* name, std::string_view messageUtf8);

// sr::Throw<T>() raises with an empty message, Throw<T>(text) with that text and
// Throw<T>(format, args...) with printf-style formatting.
template <class T>
[[noreturn]] void Throw()
{
    ThrowWithMessage(T::Class(), "");
}
template <class T>
[[noreturn]] void Throw(std::string_view message)
{
    ThrowWithMessage(T::Class(), message);
}
template <class T, class A0, class... A>
[[noreturn]] void Throw(const char* format, A0 first, A... rest)
{
    ThrowFormatted(T::Class(), format, first, rest...);
}

// The exception classes the runtime and the engine raise by name. Their constructors take the
// message; KV_EXCEPTION_CLASS declares one.
#define KV_EXCEPTION_CLASS(Name_, Base_)                                                                          \
    class Name_ : public Base_                                                                                    \
    {                                                                                                             \
        KV_CLASS(Name_, Base_)                                                                                    \
    public:                                                                                                       \
        using Base_::Base_;                                                                                       \
        Name_() = default;                                                                                        \
    };

KV_EXCEPTION_CLASS(SystemException, Exception)
KV_EXCEPTION_CLASS(NullReferenceException, SystemException)
KV_EXCEPTION_CLASS(ArgumentException, SystemException)
KV_EXCEPTION_CLASS(ArgumentNullException, ArgumentException)
KV_EXCEPTION_CLASS(ArgumentOutOfRangeException, ArgumentException)
KV_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException)
KV_EXCEPTION_CLASS(InvalidCastException, SystemException)
KV_EXCEPTION_CLASS(InvalidOperationException, SystemException)
KV_EXCEPTION_CLASS(NotSupportedException, SystemException)
KV_EXCEPTION_CLASS(NotImplementedException, SystemException)
KV_EXCEPTION_CLASS(MemberAccessException, SystemException)
KV_EXCEPTION_CLASS(MissingMemberException, MemberAccessException)
KV_EXCEPTION_CLASS(MissingMethodException, MissingMemberException)
KV_EXCEPTION_CLASS(ExecutionEngineException, SystemException)
KV_EXCEPTION_CLASS(FormatException, SystemException)
KV_EXCEPTION_CLASS(KeyNotFoundException, SystemException)
KV_EXCEPTION_CLASS(SecurityException, SystemException)
KV_EXCEPTION_CLASS(ArithmeticException, SystemException)
KV_EXCEPTION_CLASS(OverflowException, ArithmeticException)
KV_EXCEPTION_CLASS(DivideByZeroException, ArithmeticException)
KV_EXCEPTION_CLASS(ObjectDisposedException, InvalidOperationException)
KV_EXCEPTION_CLASS(MarshalDirectiveException, SystemException)
KV_EXCEPTION_CLASS(IOException, SystemException)
KV_EXCEPTION_CLASS(FileNotFoundException, IOException)

template <class T>
T* ManagedException::As() const
{
    return IsSubclassOf(m_Exception->GetClass(), &T::Class()) ? static_cast<T*>(m_Exception.Get()) : nullptr;
}

// The application domain's unhandled-exception event: every subscribed handler gets the sender
// (null: the runtime) and the exception object. A handler subscribed again still runs once.
using UnhandledExceptionCallback = void (*)(Object* sender, Object* exceptionObject);
void AddUnhandledExceptionHandler(UnhandledExceptionCallback handler);
void RaiseUnhandledException(Object* exceptionObject);

// The exception a C++ exception becomes at the uniform entry point.
Ref<Exception> TranslateCurrentException();

} // namespace sr

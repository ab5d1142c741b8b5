// Script exceptions, raising, the translation of C++ exceptions at the uniform entry point, and
// the per-thread frame stack behind stack traces.
#include "Host/ScriptRuntime/Core/Exception.h"

#include <algorithm>
#include <cstdarg>
#include <mutex>
#include <typeinfo>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace sr {

// --- Frames -----------------------------------------------------------------------------

namespace detail {

// Depth and capacity start equal at zero, so a thread's first push goes through GrowFrames.
constinit thread_local FrameStack tl_Frames{nullptr, 0, 0};

namespace {
// Frees the frame storage of threads that pushed a frame.
struct FrameStorageOwner
{
    ~FrameStorageOwner() { delete[] std::exchange(tl_Frames.frames, nullptr); }
};
thread_local FrameStorageOwner tl_FrameOwner;
} // namespace

// Naming tl_FrameOwner brings it into being for this thread, so its destructor frees the array at
// thread exit. Growth moves the array, so a Frame reference or a span taken earlier is no longer
// valid afterwards.
void GrowFrames()
{
    (void)&tl_FrameOwner;
    // Capacities run 64, 128, 256 and so on.
    size_t capacity = tl_Frames.capacity ? tl_Frames.capacity * 2 : 64;
    auto* frames = new Frame[capacity];
    std::copy(tl_Frames.frames, tl_Frames.frames + tl_Frames.depth, frames);
    delete[] tl_Frames.frames;
    tl_Frames.frames = frames;
    tl_Frames.capacity = capacity;
}

// Searches from the innermost frame outwards and looks at the calling thread's frames only. On
// false the caller goes on to finalise or destroy the object.
bool HandTargetToFrame(Object* object) noexcept
{
    for (size_t i = tl_Frames.depth; i-- > 0;)
    {
        Frame& frame = tl_Frames.frames[i];
        if (frame.target == object)
        {
            // The count has just reached zero. Setting it to one turns the dying reference into
            // the frame's own, which PopFrame gives up later.
            PrefixOf(object)->count.store(1, std::memory_order_relaxed); // the frame's reference
            frame.ownsTarget = true;
            return true;
        }
    }
    return false;
}

void ReleaseFrameTarget(Frame& frame) noexcept
{
    // Cleared before the release, because PopFrame has already lowered the depth and a destructor
    // that pushes a frame may reuse this slot.
    frame.ownsTarget = false;
    Release(frame.target); // an outer frame with the same target takes it over again
}

} // namespace detail

// The span points into the live stack, so it must be used or copied before another frame is pushed
// or popped.
std::span<const Frame> CurrentFrames()
{
    return {detail::tl_Frames.frames, detail::tl_Frames.depth};
}

std::string FormatStackTrace(std::span<const Frame> frames)
{
    std::string text;
    for (size_t i = frames.size(); i-- > 0;)
    {
        const Frame& frame = frames[i];
        text += frame.method ? DescribeMethod(*frame.method) : std::string(frame.name ? frame.name : "?");
        text += "\n";
    }
    return text;
}

// --- Exception objects ------------------------------------------------------------------

KV_REFLECT(Exception, "System", "Exception", kCoreImage)
{
    // The three Ref members are registered so that the collector can follow them, for instance
    // through a chain of inner exceptions. m_Frames needs no entry, since its targets are nulled
    // on capture.
    KV_F(m_Message).Private();
    KV_F(m_StackTraceText).Private();
    KV_F(m_InnerException).Private();
    b.Flags(kTypeSerializable);
}

#define KV_REFLECT_EXCEPTION(Name_, Ns_)                                                                          \
    KV_REFLECT(Name_, Ns_, #Name_, kCoreImage) { b.Flags(kTypeSerializable); }
// This list has to keep step with the KV_EXCEPTION_CLASS lines in the header. ThrowByName finds
// classes by the namespace and name given here.
KV_REFLECT_EXCEPTION(SystemException, "System")
KV_REFLECT_EXCEPTION(NullReferenceException, "System")
KV_REFLECT_EXCEPTION(ArgumentException, "System")
KV_REFLECT_EXCEPTION(ArgumentNullException, "System")
KV_REFLECT_EXCEPTION(ArgumentOutOfRangeException, "System")
KV_REFLECT_EXCEPTION(IndexOutOfRangeException, "System")
KV_REFLECT_EXCEPTION(InvalidCastException, "System")
KV_REFLECT_EXCEPTION(InvalidOperationException, "System")
KV_REFLECT_EXCEPTION(NotSupportedException, "System")
KV_REFLECT_EXCEPTION(NotImplementedException, "System")
KV_REFLECT_EXCEPTION(MemberAccessException, "System")
KV_REFLECT_EXCEPTION(MissingMemberException, "System")
KV_REFLECT_EXCEPTION(MissingMethodException, "System")
KV_REFLECT_EXCEPTION(ExecutionEngineException, "System")
KV_REFLECT_EXCEPTION(FormatException, "System")
KV_REFLECT_EXCEPTION(KeyNotFoundException, "System.Collections.Generic")
KV_REFLECT_EXCEPTION(SecurityException, "System.Security")
KV_REFLECT_EXCEPTION(ArithmeticException, "System")
KV_REFLECT_EXCEPTION(OverflowException, "System")
KV_REFLECT_EXCEPTION(DivideByZeroException, "System")
KV_REFLECT_EXCEPTION(ObjectDisposedException, "System")
KV_REFLECT_EXCEPTION(MarshalDirectiveException, "System.Runtime.InteropServices")
KV_REFLECT_EXCEPTION(IOException, "System.IO")
KV_REFLECT_EXCEPTION(FileNotFoundException, "System.IO")
#undef KV_REFLECT_EXCEPTION

std::string Exception::MessageUtf8() const
{
    return m_Message.Get() ? m_Message.Get()->ToUtf8() : std::string();
}

std::string Exception::StackTrace() const
{
    // A text assigned by script code replaces the captured frames completely.
    if (m_StackTraceText.Get())
        return m_StackTraceText.Get()->ToUtf8();
    return FormatStackTrace(m_Frames);
}

void Exception::CaptureStackTrace()
{
    auto frames = CurrentFrames();
    m_Frames.assign(frames.begin(), frames.end());
    for (Frame& frame : m_Frames)
        frame.target = nullptr; // the copy names methods only; targets are not held
    // Set even when the stack was empty, so raising the object again does not capture a later,
    // misleading trace.
    m_Captured = true;
}

void Exception::AddInternalCallFrame(const char* name, size_t depth)
{
    auto current = CurrentFrames();
    // Nothing can be added without a capture, when an assigned text hides the frames, or when
    // either stack is shallower than the depth of the call.
    if (!m_Captured || m_StackTraceText.Get() || m_Frames.size() < depth || current.size() < depth)
        return;
    // The exception came from inside the call only if the outer frames of its trace are the
    // caller's present frames. Names are compared as pointers, not as text.
    for (size_t i = 0; i < depth; ++i)
        if (m_Frames[i].method != current[i].method || m_Frames[i].name != current[i].name)
            return; // raised elsewhere and only passing through
    if (m_Frames.size() > depth && !m_Frames[depth].method && m_Frames[depth].name == name)
        return; // already added by this call (the exception is raised again)
    Frame frame;
    frame.name = name;
    // With depth 2 and captured frames P, Q, R, the call's name goes in at index 2 and gives P, Q,
    // name, R, between the caller and what the call ran.
    m_Frames.insert(m_Frames.begin() + ptrdiff_t(depth), frame);
}

ManagedException::ManagedException(Ref<Exception> exception) : m_Exception(std::move(exception))
{
    // Raising null becomes a NullReferenceException, so the code below and the users of Object()
    // have an exception to work with.
    if (!m_Exception.Get())
        m_Exception = NewException(NullReferenceException::Class(), "");
    if (!m_Exception->HasStackTrace())
        m_Exception->CaptureStackTrace(); // the raise point, the first time it is raised
    // Built once and stored, because what() is noexcept and returns a pointer into this string.
    m_What = GetFullName(*m_Exception->GetClass()) + ": " + m_Exception->MessageUtf8();
}

Ref<Exception> NewException(const ClassInfo& cls, std::string_view messageUtf8)
{
    // A class that does not derive from Exception, or has no rawConstruct, is replaced by
    // Exception itself. The static_cast below relies on this.
    const ClassInfo& made = IsSubclassOf(&cls, &Exception::Class()) && cls.rawConstruct ? cls : Exception::Class();
    Ref<Object> object = NewObject(made);
    auto* exception = static_cast<Exception*>(object.Get());
    exception->m_Message = String::FromUtf8(messageUtf8);
    return Ref<Exception>(exception);
}

void ThrowException(Ref<Exception> exception)
{
    throw ManagedException(std::move(exception));
}

void ThrowWithMessage(const ClassInfo& cls, std::string_view messageUtf8)
{
    ThrowException(NewException(cls, messageUtf8));
}

void ThrowFormatted(const ClassInfo& cls, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string message = FormatStringV(format, arguments);
    // Has to come before the raise, because ThrowWithMessage does not return.
    va_end(arguments);
    ThrowWithMessage(cls, message);
}

void ThrowByName(const char* ns, const char* name, std::string_view messageUtf8)
{
    const ClassInfo* cls = FindClassAnywhere(ns, name);
    // An unknown class loses only its type; the message is kept.
    ThrowWithMessage(cls ? *cls : Exception::Class(), messageUtf8);
}

namespace {
struct UnhandledExceptionHandlers
{
    std::mutex mutex;
    std::vector<UnhandledExceptionCallback> handlers;
};
UnhandledExceptionHandlers& GetUnhandledExceptionHandlers()
{
    // Created on first use, so a handler can be added from another file's static initialiser
    // whatever the initialisation order.
    static UnhandledExceptionHandlers handlers;
    return handlers;
}
} // namespace

void AddUnhandledExceptionHandler(UnhandledExceptionCallback handler)
{
    UnhandledExceptionHandlers& event = GetUnhandledExceptionHandlers();
    std::lock_guard lock(event.mutex);
    // Null and already subscribed handlers are ignored.
    if (handler && std::find(event.handlers.begin(), event.handlers.end(), handler) == event.handlers.end())
        event.handlers.push_back(handler);
}

void RaiseUnhandledException(Object* exceptionObject)
{
    std::vector<UnhandledExceptionCallback> handlers;
    {
        UnhandledExceptionHandlers& event = GetUnhandledExceptionHandlers();
        std::lock_guard lock(event.mutex);
        // The handlers run from a copy with the lock released, so one may subscribe another
        // without deadlocking. A handler added that way is first called at the next raise.
        handlers = event.handlers;
    }
    for (UnhandledExceptionCallback handler : handlers)
        handler(nullptr, exceptionObject);
}

Ref<Exception> TranslateCurrentException()
{
    try
    {
        // Rethrows the exception being handled to sort it by type, so this function must be called
        // from within a catch block; elsewhere the bare throw ends the process.
        throw;
    }
    catch (const ManagedException& e)
    {
        // The original object comes back with the trace from its first raise. This clause must
        // precede the std::exception one, which would also match.
        return e.Object();
    }
    catch (const std::exception& e)
    {
        Ref<Exception> exception = NewException(Exception::Class(), e.what());
        // A native exception recorded no frames when it was thrown, so the trace shows the stack
        // at the point of translation.
        exception->CaptureStackTrace();
        return exception;
    }
    catch (...)
    {
        Ref<Exception> exception = NewException(ExecutionEngineException::Class(), "unknown native exception");
        exception->CaptureStackTrace();
        return exception;
    }
}

namespace detail {

Object* CatchIntoOut(Object** exception) noexcept
{
    Object* raised = nullptr;
    try
    {
        // The pool holds the reference, so callers get a plain pointer that they must not release
        // and that stays valid until the pool drains.
        raised = Autorelease(TranslateCurrentException());
    }
    catch (...)
    {
        // making the exception object itself failed (out of memory): report none rather than unwind
    }
    // The out slot is optional. It is overwritten with null if making the exception object failed.
    if (exception)
        *exception = raised;
    return raised;
}

} // namespace detail

} // namespace sr

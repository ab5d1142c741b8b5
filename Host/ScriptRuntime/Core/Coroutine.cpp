// Coroutine frames, stepping and the enumerator interfaces.
#include "Host/ScriptRuntime/Core/Coroutine.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace sr {

namespace {
constexpr size_t kFrameHeader = 16; // holds the frame's size; keeps the frame 16-byte aligned

// The downcast holds because Reflect installs this callback on CoEnumerator's own class info.
std::span<const std::byte> FrameRange(Object* object)
{
    return static_cast<CoEnumerator*>(object)->FrameMemory();
}
} // namespace

KV_INTERFACE(IEnumerator, "System.Collections", "IEnumerator", kCoreImage)
{
    KV_M(MoveNext);
    KV_M(get_Current);
    KV_M(Reset);
}

KV_INTERFACE(IDisposable, "System", "IDisposable", kCoreImage)
{
    KV_M(Dispose);
}

KV_REFLECT(CoEnumerator, "System.Runtime.CompilerServices", "CoEnumerator", kCoreImage)
{
    KV_F(m_Current).Private().NonSerialized();
    b.Implements<IEnumerator>();
    b.Implements<IDisposable>();
    // Objects held by a suspended body's locals sit in no reflected field, so the frame's raw
    // bytes are offered for scanning instead.
    b.Info().conservativeRange = &FrameRange;
}

IEnumerator* AsEnumerator(Object* object)
{
    // IEnumerator is not derived from Object, so a static_cast cannot get there; the dynamic_cast
    // crosses over through the complete object.
    return object && IsSubclassOf(object->GetClass(), &IEnumerator::Class()) ? dynamic_cast<IEnumerator*>(object)
                                                                               : nullptr;
}

bool Enumerator::MoveNext() const
{
    IEnumerator* enumerator = AsEnumerator(object.Get());
    if (!enumerator)
        ThrowNullReference();
    return enumerator->MoveNext();
}

Ref<Object> Enumerator::Current() const
{
    IEnumerator* enumerator = AsEnumerator(object.Get());
    if (!enumerator)
        ThrowNullReference();
    return enumerator->get_Current();
}

void* Enumerator::promise_type::operator new(std::size_t size)
{
    // A 200-byte frame takes a 216-byte block: the number 200 at its start, the frame at offset
    // 16.
    void* block = KV_MALLOC(kMemScripting, size + kFrameHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    return static_cast<char*>(block) + kFrameHeader;
}

void Enumerator::promise_type::operator delete(void* frame, std::size_t)
{
    // The allocation began kFrameHeader bytes before the frame, and that address must be the one
    // freed.
    KV_FREE(kMemScripting, static_cast<char*>(frame) - kFrameHeader);
}

Enumerator Enumerator::promise_type::get_return_object()
{
    Ref<CoEnumerator> enumerator = New<CoEnumerator>();
    enumerator->m_Frame = std::coroutine_handle<promise_type>::from_promise(*this);
    // A plain pointer, since the enumerator already owns the frame; a counted reference back would
    // be a cycle that keeps both alive.
    owner = enumerator.Get();
    return Enumerator(std::move(enumerator));
}

std::suspend_always Enumerator::promise_type::yield_value(std::nullptr_t)
{
    return YieldObject(nullptr);
}

std::suspend_always Enumerator::promise_type::YieldObject(Ref<Object> value)
{
    // Stored on the enumerator because get_Current reads it there after resume has returned; it
    // replaces the previously yielded value.
    owner->m_Current = std::move(value);
    return {};
}

CoEnumerator::~CoEnumerator()
{
    // Destroying the frame also destroys the promise, which lets go of self and the held
    // parameters. The handle is empty after Dispose.
    if (m_Frame)
        m_Frame.destroy();
}

bool CoEnumerator::MoveNext()
{
    Ref<Object> keep(this); // the body may drop the last outside reference to its enumerator
    // Covers a disposed and a finished coroutine; resuming either is undefined behaviour.
    if (!m_Frame || m_Frame.done())
        return false;
    {
        FrameScope frame("System.Runtime.CompilerServices.CoEnumerator:MoveNext ()");
        m_Frame.resume();
    }
    // Tested before done(), which is also true after an escaped exception and would turn the
    // failure into a plain false. The exchange empties the slot, so the error is raised once and
    // later calls return false.
    if (std::exception_ptr error = std::exchange(m_Frame.promise().error, nullptr))
    {
        m_Current = nullptr;
        std::rethrow_exception(error);
    }
    if (m_Frame.done())
    {
        // An ended enumerator gives null as its current value and no longer keeps the last yielded
        // object alive. The frame itself stays until Dispose or destruction.
        m_Current = nullptr;
        return false;
    }
    return true;
}

void CoEnumerator::Reset()
{
    Throw<NotSupportedException>();
}

void CoEnumerator::Dispose()
{
    m_Current = nullptr;
    // The handle is cleared before the frame is destroyed, so a local's destructor that calls back
    // into this enumerator finds no frame. A second Dispose does nothing.
    if (auto frame = std::exchange(m_Frame, {}))
        frame.destroy();
}

std::span<const std::byte> CoEnumerator::FrameMemory() const
{
    if (!m_Frame)
        return {};
    auto* frame = static_cast<const std::byte*>(m_Frame.address());
    std::size_t size;
    // Reads the size operator new stored ahead of the frame; the returned range leaves that header
    // out.
    std::memcpy(&size, frame - kFrameHeader, sizeof(size));
    return {frame, size};
}

} // namespace sr

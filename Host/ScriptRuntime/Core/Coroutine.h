#pragma once
// Script coroutines are C++20 coroutines returning sr::Enumerator: a System.Collections.
// IEnumerator whose body starts at the first MoveNext and runs to each co_yield. They yield
// null (next frame), yield instructions and other script objects, or another coroutine (run
// nested by the engine). The frame keeps the member coroutine's object alive; parameters are
// copied into the frame, so a coroutine never takes parameters by reference. Object parameters
// passed as plain pointers are held by the frame too: the caller's reference (a message's
// collision, say) may end before the body first runs or while it waits.
#include <coroutine>
#include <exception>
#include <span>
#include <type_traits>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

class IEnumerator
{
    KV_INTERFACE_CLASS(IEnumerator)
    virtual bool MoveNext() = 0;
    virtual Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;
};

class IDisposable
{
    KV_INTERFACE_CLASS(IDisposable)
    virtual void Dispose() = 0;
};

class CoEnumerator;

class Enumerator
{
public:
    struct promise_type;

    Enumerator() = default;
    explicit Enumerator(Ref<Object> enumerator) : object(std::move(enumerator)) {}
    static TypeRef ScriptTypeRef() { return {&IEnumerator::Class(), TypeKind::Class, false}; }

    // Steps the enumerator (any IEnumerator object) and reads its current value.
    bool MoveNext() const;
    Ref<Object> Current() const;

    Ref<Object> object; // the enumerator object (a CoEnumerator for C++ coroutines)
};

// The IEnumerator interface of an object; null when it does not implement it.
IEnumerator* AsEnumerator(Object* object);

struct Enumerator::promise_type
{
    // A member coroutine's first argument is its object: the frame keeps it alive, and every
    // object parameter given as a plain pointer.
    template <class... P>
    explicit promise_type(P&... arguments)
    {
        static_assert((size_t(IsObjectPointer<P>) + ... + 0) <= kHeldParameterLimit,
                      "a coroutine holds at most four object pointer parameters");
        KeepObject(arguments...);
        size_t held = 0;
        (HoldParameter(arguments, held), ...);
    }
    template <class First, class... Rest>
    void KeepObject(First& first, Rest&...)
    {
        if constexpr (std::derived_from<First, Object>)
            self = Ref<Object>(&first);
    }
    void KeepObject() {}

    template <class A>
    static constexpr bool IsObjectPointer =
        std::is_pointer_v<A> && std::derived_from<std::remove_cv_t<std::remove_pointer_t<A>>, Object>;
    template <class A>
    void HoldParameter(A& argument, size_t& held)
    {
        if constexpr (IsObjectPointer<A>)
            heldParameters[held++] = Ref<Object>(const_cast<std::remove_cv_t<std::remove_pointer_t<A>>*>(argument));
    }
    static constexpr size_t kHeldParameterLimit = 4;

    static void* operator new(std::size_t size); // frames carry their size for the liveness scan
    static void operator delete(void* frame, std::size_t size);

    Enumerator get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; } // the body starts at the first MoveNext
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(std::nullptr_t);
    template <class T>
    std::suspend_always yield_value(Ref<T> value)
    {
        return YieldObject(Ref<Object>(std::move(value)));
    }
    std::suspend_always yield_value(Enumerator nested) { return YieldObject(std::move(nested.object)); }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); } // MoveNext rethrows it

    std::suspend_always YieldObject(Ref<Object> value);

    CoEnumerator* owner = nullptr; // the enumerator owns the frame
    Ref<Object> self;
    Ref<Object> heldParameters[kHeldParameterLimit]; // in the frame, where the liveness scan looks
    std::exception_ptr error;
};

class CoEnumerator final : public Object, public IEnumerator, public IDisposable
{
    KV_CLASS(CoEnumerator, Object)
public:
    ~CoEnumerator() override;

    bool MoveNext() override; // resumes the body; rethrows its exception; false once it ended
    Ref<Object> get_Current() override { return m_Current; }
    void Reset() override;    // not supported by coroutines
    void Dispose() override;  // destroys the frame, releasing its locals

    bool IsSuspended() const { return m_Frame && !m_Frame.done(); }
    std::span<const std::byte> FrameMemory() const;

private:
    friend struct Enumerator::promise_type;
    std::coroutine_handle<Enumerator::promise_type> m_Frame;
    Ref<Object> m_Current;
};

} // namespace sr

#pragma once
// Delegates: an immutable chain of (target, method) entries; invoking runs the earlier entries
// first and returns the last result. Func<R(A...)> is the typed form, made by
//   Func<void(int)>::Bind<&Player::OnScore>(player)   (the method record KV_M registers)
//   Func<void(int)>::FromStatic<&OnScore>()
//   Func<void(int)>::FromLambda([](int) { ... })       (target: a closure object; what it captures
//                                                        is not traced, see the authors' rules)
//   Func<void(int)>::FromMethod(method, target)        (reflection, through the uniform entry point)
#include <type_traits>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

class Delegate : public Object
{
    KV_CLASS(Delegate, Object)
public:
    Object* GetTarget() const { return m_Target.Get(); }
    const MethodInfo* GetMethod() const { return m_Method; }
    const Ref<Delegate>& Previous() const { return m_Prev; }
    // The entries of the chain, earliest first.
    std::vector<Delegate*> InvocationList();

    // Same class, target and method (one entry; chains compare entry by entry).
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

    // The runtime's combine and remove: null operands give the other; combining delegates of
    // different classes raises InvalidCastException; removing takes out the last occurrence of
    // the removed chain.
    static Ref<Delegate> Combine(const Ref<Delegate>& first, const Ref<Delegate>& second);
    static Ref<Delegate> Remove(const Ref<Delegate>& source, const Ref<Delegate>& value);

protected:
    Delegate() = default;
    // A new entry like this one whose predecessor is `previous`.
    virtual Ref<Delegate> CloneEntry(Ref<Delegate> previous) const = 0;
    bool SameEntry(const Delegate& other) const;

    Ref<Object> m_Target;
    const MethodInfo* m_Method = nullptr; // immortal metadata
    Ref<Delegate> m_Prev;
};

class MulticastDelegate : public Delegate
{
    KV_CLASS(MulticastDelegate, Delegate)
protected:
    MulticastDelegate() = default;
};

// The object a lambda delegate targets.
template <class L>
class Closure final : public Object
{
public:
    using Self = Closure;
    using Super = Object;
    explicit Closure(L function) : fn(std::move(function)) {}
    static const ClassInfo& Class()
    {
        return BuildClass<Closure>("System.Runtime.CompilerServices", "Closure", kCoreImage, &Reflect);
    }
    L fn;

private:
    static void Reflect(ClassBuilder<Closure>& b)
    {
        b.Info().isInflated = true;
        b.Info().coverageChecked = true; // captures are counted but deliberately not traced
    }
};

template <class F>
class Func;

template <class R, class... A>
class Func<R(A...)> final : public MulticastDelegate
{
public:
    using Self = Func;
    using Super = MulticastDelegate;
    using Thunk = R (*)(Delegate* entry, A... args);
    static const ClassInfo& Class() { return BuildClass<Func>("System", ClassName(), kCoreImage, &Reflect); }

    template <auto M, class T>
    static Ref<Func> Bind(T* target)
    {
        T::Class(); // registers the method record under its class first
        return Make(Ref<Object>(target), &MethodRecord<M>(), [](Delegate* entry, A... args) -> R {
            return (static_cast<T*>(static_cast<Func*>(entry)->m_Target.Get())->*M)(args...);
        });
    }

    template <auto F>
    static Ref<Func> FromStatic()
    {
        return Make(nullptr, &MethodRecord<F>(), [](Delegate*, A... args) -> R { return F(args...); });
    }

    template <class L>
    static Ref<Func> FromLambda(L lambda)
    {
        Ref<Closure<L>> closure = New<Closure<L>>(std::move(lambda));
        return Make(closure, &MethodRecord<&Func::InvokeClosure<L>>(), &Func::InvokeClosure<L>);
    }

    static Ref<Func> FromMethod(const MethodInfo* method, Ref<Object> target)
    {
        return Make(std::move(target), method, &Func::InvokeByReflection);
    }

    R Invoke(A... args)
    {
        // One entry, the usual case, runs without listing the chain (a list is a heap allocation).
        if (!m_Prev)
            return m_Thunk(this, args...);
        std::vector<Delegate*> entries = InvocationList();
        for (size_t i = 0; i + 1 < entries.size(); ++i)
            static_cast<Func*>(entries[i])->m_Thunk(entries[i], args...);
        return m_Thunk(this, args...);
    }
    R operator()(A... args) { return Invoke(args...); }

    static Ref<Func> Combine(const Ref<Func>& first, const Ref<Func>& second)
    {
        return Downcast(Delegate::Combine(first, second));
    }
    static Ref<Func> Remove(const Ref<Func>& source, const Ref<Func>& value)
    {
        return Downcast(Delegate::Remove(source, value));
    }

private:
    friend class ClassBuilder<Func>;

    static const char* ClassName()
    {
        static const char* const names[] = {"Func`1", "Func`2", "Func`3", "Func`4", "Func`5", "Func`6", "Func`7"};
        static const char* const actions[] = {"Action", "Action`1", "Action`2", "Action`3", "Action`4", "Action`5", "Action`6"};
        static_assert(sizeof...(A) < 7, "delegates take at most six parameters");
        return std::is_void_v<R> ? actions[sizeof...(A)] : names[sizeof...(A)];
    }

    static void Reflect(ClassBuilder<Func>& b)
    {
        ClassInfo& info = b.Info();
        info.isInflated = true;
        (info.genericArgs.push_back(TypeRefOf<A>().cls), ...);
        if constexpr (!std::is_void_v<R>)
            info.genericArgs.push_back(TypeRefOf<R>().cls);
        b.template Method<&Func::Invoke>("Invoke");
    }

    static Ref<Func> Make(Ref<Object> target, const MethodInfo* method, Thunk thunk)
    {
        Ref<Func> entry = New<Func>();
        entry->m_Target = std::move(target);
        entry->m_Method = method;
        entry->m_Thunk = thunk;
        return entry;
    }

    static Ref<Func> Downcast(Ref<Delegate> chain)
    {
        return Ref<Func>::Adopt(static_cast<Func*>(chain.Detach()));
    }

    Ref<Delegate> CloneEntry(Ref<Delegate> previous) const override
    {
        Ref<Func> entry = Make(m_Target, m_Method, m_Thunk);
        entry->m_Prev = std::move(previous);
        return entry;
    }

    template <class L>
    static R InvokeClosure(Delegate* entry, A... args)
    {
        return static_cast<Closure<L>*>(entry->GetTarget())->fn(args...);
    }

    template <class P>
    static void* ArgumentPointer(P& value)
    {
        if constexpr (IsRefType<std::remove_cvref_t<P>>::value)
            return static_cast<Object*>(value.Get());
        else
            return &value;
    }

    static R InvokeByReflection(Delegate* entry, A... args)
    {
        void* pointers[sizeof...(A) + 1] = {ArgumentPointer(args)...};
        Object* exception = nullptr;
        const MethodInfo* method = entry->GetMethod();
        Object* result = method->invoke(method, entry->GetTarget(), pointers, &exception);
        if (exception)
            ThrowException(Ref<Exception>(static_cast<Exception*>(exception)));
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (IsRefType<R>::value)
            return R(static_cast<typename IsRefType<R>::ElementClass*>(result));
        else
            return Unbox<R>(result);
    }

    Thunk m_Thunk = nullptr;
};

} // namespace sr

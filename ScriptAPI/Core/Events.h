#pragma once
// Engine events: lists of listeners invoked as one call. Persistent listeners come stored with the
// scene or prefab (target, method name, argument mode, a fixed argument) and become live calls
// the first time the event runs; runtime listeners are delegates added by code. Persistent calls
// run first, then runtime calls in the order added. A listener whose target engine object is gone
// is skipped. Changes made during an invocation take effect at the next one.
//
// One template serves every arity: EngineEvent<> has no argument, EngineEvent<bool> one.
#include <array>
#include <initializer_list>

#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

using EventArguments = sr::Array<sr::Ref<sr::Object>>;

// A listener delegate: EngineAction<> takes nothing, EngineAction<float> one float.
template <class... T>
using EngineAction = sr::Func<void(T...)>;

template <class T>
const sr::ClassInfo& ParameterClassOf()
{
    return *sr::TypeRefOf<T>().cls;
}

class InvokableCallBase : public sr::Object
{
    KV_CLASS(InvokableCallBase, sr::Object)
public:
    virtual void Invoke(EventArguments* arguments) = 0;
    // Whether the call runs exactly this method on exactly this target.
    virtual bool Find(sr::Object* target, const sr::MethodInfo* method) = 0;

    // False only for a delegate whose target is an engine object handle without its engine object.
    static bool AllowInvoke(sr::Delegate* listener);

protected:
    InvokableCallBase() = default;
    // A call made from a target and a method needs both (the target is tested first).
    static void CheckTargetAndMethod(sr::Object* target, const sr::MethodInfo* method);
    [[noreturn]] static void ThrowWrongArgumentCount();
    [[noreturn]] static void ThrowWrongArgumentType(sr::Object* argument, const sr::ClassInfo& expected);
    // The one-argument listener check: null or an A passes, anything else raises ArgumentException.
    template <class A>
    static void ThrowOnInvalidArg(sr::Object* argument)
    {
        if (argument && !sr::IsSubclassOf(argument->GetClass(), &ParameterClassOf<A>()))
            ThrowWrongArgumentType(argument, ParameterClassOf<A>());
    }
};

// One delegate over the arity's parameters; the argument array is checked against them.
template <class... T>
class InvokableCall : public InvokableCallBase
{
public:
    using Self = InvokableCall;
    using Super = InvokableCallBase;
    using Action = EngineAction<T...>;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<InvokableCall>("KolviEngine.Events", Name(), kEngineAssembly, &Reflect);
    }

    InvokableCall(sr::Object* target, const sr::MethodInfo* method)
    {
        CheckTargetAndMethod(target, method);
        AddDelegate(Action::FromMethod(method, sr::Ref<sr::Object>(target)));
    }
    explicit InvokableCall(sr::Ref<Action> action) { AddDelegate(std::move(action)); }

    void Invoke(EventArguments* arguments) override
    {
        if constexpr (sizeof...(T) > 0)
        {
            if (!arguments)
                sr::ThrowNullReference();
            if (arguments->Length() != sizeof...(T))
                ThrowWrongArgumentCount();
            CheckArguments(*arguments, std::index_sequence_for<T...>());
        }
        if (!AllowInvoke(m_Delegate.Get()))
            return;
        Call(arguments, std::index_sequence_for<T...>());
    }

    bool Find(sr::Object* target, const sr::MethodInfo* method) override
    {
        return m_Delegate->GetTarget() == target && m_Delegate->GetMethod() == method;
    }

protected:
    InvokableCall() = default;
    void AddDelegate(sr::Ref<Action> action) { m_Delegate = Action::Combine(m_Delegate, action); }

private:
    template <class>
    friend class sr::ClassBuilder;

    static const char* Name()
    {
        static const char* const names[] = {"InvokableCall", "InvokableCall`1", "InvokableCall`2",
                                            "InvokableCall`3", "InvokableCall`4"};
        static_assert(sizeof...(T) < 5, "listener calls take at most four arguments");
        return names[sizeof...(T)];
    }
    static void Reflect(sr::ClassBuilder<InvokableCall>& b)
    {
        b.Info().isInflated = true;
        b.Field(&InvokableCall::m_Delegate, "m_Delegate").Private();
    }

    template <size_t... I>
    static void CheckArguments(EventArguments& arguments, std::index_sequence<I...>)
    {
        (ThrowOnInvalidArg<T>(arguments[I].Get()), ...);
    }
    template <class A>
    static A Convert(sr::Object* argument)
    {
        if constexpr (sr::IsRefType<A>::value)
            return sr::Cast<typename sr::IsRefType<A>::ElementClass>(sr::Ref<sr::Object>(argument));
        else
            return sr::Unbox<A>(argument);
    }
    template <size_t... I>
    void Call([[maybe_unused]] EventArguments* arguments, std::index_sequence<I...>)
    {
        m_Delegate->Invoke(Convert<T>((*arguments)[I].Get())...);
    }

    sr::Ref<Action> m_Delegate;
};

// A persistent listener's call with its fixed argument: whatever the event passes, the stored
// argument goes through the same checks at every invocation.
template <class T0>
class CachedInvokableCall final : public InvokableCall<T0>
{
public:
    using Self = CachedInvokableCall;
    using Super = InvokableCall<T0>;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<CachedInvokableCall>("KolviEngine.Events", "CachedInvokableCall`1", kEngineAssembly,
                                                   &Reflect);
    }

    CachedInvokableCall(sr::Object* target, const sr::MethodInfo* method, sr::Ref<sr::Object> argument)
        : InvokableCall<T0>(target, method), m_CachedArguments(EventArguments::New(1))
    {
        (*m_CachedArguments)[0] = std::move(argument);
    }

    void Invoke(EventArguments*) override { InvokableCall<T0>::Invoke(m_CachedArguments.Get()); }

private:
    template <class>
    friend class sr::ClassBuilder;
    static void Reflect(sr::ClassBuilder<CachedInvokableCall>& b)
    {
        b.Info().isInflated = true;
        b.Field(&CachedInvokableCall::m_CachedArguments, "m_CachedArguments").Private();
    }

    sr::Ref<EventArguments> m_CachedArguments;
};

// The persistent, runtime and executing calls of one event.
class InvokableCallList final : public sr::Object
{
    KV_CLASS(InvokableCallList, sr::Object)
public:
    void AddPersistentInvokableCall(sr::Ref<InvokableCallBase> call);
    void AddListener(sr::Ref<InvokableCallBase> call);
    // Removes every runtime call of exactly this target and method; persistent calls stay.
    void RemoveListener(sr::Object* target, const sr::MethodInfo* method);
    void Clear();
    void ClearPersistent();
    // Rebuilds the executing calls first when something changed.
    void Invoke(EventArguments* arguments);

    using CallList = sr::List<sr::Ref<InvokableCallBase>>;

    InvokableCallList();
    int32_t RuntimeCallCount() const { return m_RuntimeCalls->Count(); }
    bool NeedsUpdate() const { return m_NeedsUpdate; }

private:
    sr::Ref<CallList> m_PersistentCalls;
    sr::Ref<CallList> m_RuntimeCalls;
    sr::Ref<CallList> m_ExecutingCalls;
    bool m_NeedsUpdate = true;
};

class EngineEventBase;

// The stored fixed argument of a persistent listener.
class ListenerArguments final : public sr::Object
{
    KV_CLASS(ListenerArguments, sr::Object)
public:
    // Cuts the version, culture and key parts off the stored type name.
    void TidyAssemblyTypeName();

    sr::Ref<KolviEngine::Object> objectArgument;
    sr::Ref<sr::String> objectArgumentAssemblyTypeName;
    int32_t intArgument = 0;
    float floatArgument = 0;
    sr::Ref<sr::String> stringArgument;
    bool boolArgument = false;
};

// How a persistent listener's method is called.
enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

class PersistentListener final : public sr::Object
{
    KV_CLASS(PersistentListener, sr::Object)
public:
    PersistentListener();

    // A live target and a method name.
    bool IsValid() const;
    // The live call for the event, or null (switched off, no such method, unknown mode).
    sr::Ref<InvokableCallBase> GetRuntimeCall(EngineEventBase* event);

    sr::Ref<KolviEngine::Object> instance;
    sr::Ref<sr::String> methodName;
    int32_t mode = 0;
    sr::Ref<ListenerArguments> arguments;
    // 0 switches the listener off.
    int32_t m_Enabled = 2;
};

class PersistentListenerGroup final : public sr::Object
{
    KV_CLASS(PersistentListenerGroup, sr::Object)
public:
    sr::Ref<sr::List<sr::Ref<PersistentListener>>> m_Listeners = sr::New<sr::List<sr::Ref<PersistentListener>>>();
};

class EngineEventBase : public sr::Object
{
    KV_CLASS(EngineEventBase, sr::Object)
public:
    void AddCall(sr::Ref<InvokableCallBase> call);
    void RemoveListener(sr::Object* target, const sr::MethodInfo* method);
    // Runtime listeners only; persistent ones stay.
    void RemoveAllListeners();
    void AddPersistentListener(sr::Ref<PersistentListener> listener);
    void OnBeforeSerialize() {}
    // Newly loaded listeners are built again at the next invocation.
    void OnAfterDeserialize();
    sr::String* ToString() override;

    // The instance method of that name on the target's class (or a base below System.Object)
    // with exactly these parameter classes, or null.
    static const sr::MethodInfo* FindValidMethod(sr::Object* target, std::u16string_view name,
                                                 std::initializer_list<const sr::ClassInfo*> parameters);
    virtual const sr::MethodInfo* FindMethod(std::u16string_view name, sr::Object* target) = 0;
    virtual sr::Ref<InvokableCallBase> GetDelegateCall(sr::Object* target, const sr::MethodInfo* method) = 0;

    const sr::Ref<InvokableCallList>& Calls() const { return m_Calls; }
    const sr::Ref<sr::String>& TypeName() const { return m_TypeName; }

protected:
    EngineEventBase();
    void Invoke(EventArguments* arguments);

private:
    void RebuildPersistentCallsIfNeeded();
    void StoreTypeName();

    sr::Ref<InvokableCallList> m_Calls;
    sr::Ref<PersistentListenerGroup> m_PersistentCalls;
    sr::Ref<sr::String> m_TypeName;
    bool m_CallsDirty = true;
};

template <class... T>
class EngineEvent : public EngineEventBase
{
public:
    using Self = EngineEvent;
    using Super = EngineEventBase;
    using Action = EngineAction<T...>;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<EngineEvent>("KolviEngine.Events", Name(), kEngineAssembly, &Reflect);
    }

    EngineEvent() : m_InvokeArguments(EventArguments::New(sizeof...(T))) {}

    void AddListener(sr::Ref<Action> action) { AddCall(sr::New<InvokableCall<T...>>(std::move(action))); }
    void RemoveListener(const sr::Ref<Action>& action)
    {
        EngineEventBase::RemoveListener(action->GetTarget(), action->GetMethod());
    }
    // The arguments go into the event's one array (value types boxed).
    void Invoke(const T&... values)
    {
        StoreArguments(std::index_sequence_for<T...>(), values...);
        EngineEventBase::Invoke(m_InvokeArguments.Get());
    }

    const sr::MethodInfo* FindMethod(std::u16string_view name, sr::Object* target) override
    {
        return FindValidMethod(target, name, {&ParameterClassOf<T>()...});
    }
    sr::Ref<InvokableCallBase> GetDelegateCall(sr::Object* target, const sr::MethodInfo* method) override
    {
        return sr::New<InvokableCall<T...>>(target, method);
    }

private:
    template <class>
    friend class sr::ClassBuilder;

    static const char* Name()
    {
        static const char* const names[] = {"EngineEvent", "EngineEvent`1", "EngineEvent`2", "EngineEvent`3",
                                            "EngineEvent`4"};
        static_assert(sizeof...(T) < 5, "events take at most four arguments");
        return names[sizeof...(T)];
    }
    static void Reflect(sr::ClassBuilder<EngineEvent>& b)
    {
        b.Info().isInflated = true;
        b.Field(&EngineEvent::m_InvokeArguments, "m_InvokeArguments").Private();
    }
    template <size_t... I>
    void StoreArguments(std::index_sequence<I...>, const T&... values)
    {
        (((*m_InvokeArguments)[I] = Boxed(values)), ...);
    }
    template <class A>
    static sr::Ref<sr::Object> Boxed(const A& value)
    {
        if constexpr (sr::IsRefType<A>::value)
            return sr::Ref<sr::Object>(value);
        else
            return sr::BoxValue(value);
    }

    sr::Ref<EventArguments> m_InvokeArguments;
};

} // namespace KolviEngine

#include "ScriptAPI/Core/Events.h"

#include <algorithm>
#include <string>

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/Attributes.h"

namespace KolviEngine {

namespace {

constexpr char kEngineAssemblyQualifier[] = ", KolviEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// "Ns.Name" or "Ns.Name, Assembly, ..." to its class; null when no class has that name.
const sr::ClassInfo* FindClassByTypeName(std::string_view typeName)
{
    typeName = typeName.substr(0, typeName.find(','));
    const size_t dot = typeName.rfind('.');
    if (dot == std::string_view::npos)
        return sr::FindClassAnywhere("", typeName);
    return sr::FindClassAnywhere(typeName.substr(0, dot), typeName.substr(dot + 1));
}

// The stored argument type, first as a type of the engine assembly; KolviEngine.Object otherwise.
const sr::ClassInfo& ResolveArgumentClass(const ListenerArguments& arguments)
{
    if (arguments.objectArgumentAssemblyTypeName && arguments.objectArgumentAssemblyTypeName->Length() > 0)
    {
        const std::string name = arguments.objectArgumentAssemblyTypeName->ToUtf8();
        if (const sr::ClassInfo* cls = FindClassByTypeName(name + kEngineAssemblyQualifier))
            return *cls;
        if (const sr::ClassInfo* cls = FindClassByTypeName(name))
            return *cls;
    }
    return KolviEngine::Object::Class();
}

} // namespace

bool InvokableCallBase::AllowInvoke(sr::Delegate* listener)
{
    if (!listener)
        sr::ThrowNullReference();
    sr::Object* target = listener->GetTarget();
    const KolviEngine::Object* handle = sr::As<KolviEngine::Object>(target);
    return !handle || handle->IsAlive();
}

void InvokableCallBase::CheckTargetAndMethod(sr::Object* target, const sr::MethodInfo* method)
{
    if (!target)
        sr::Throw<sr::ArgumentNullException>("target");
    if (!method)
        sr::Throw<sr::ArgumentNullException>("theFunction");
}

void InvokableCallBase::ThrowWrongArgumentCount()
{
    sr::Throw<sr::ArgumentException>("The argument array of the listener call has an invalid size.");
}

void InvokableCallBase::ThrowWrongArgumentType(sr::Object* argument, const sr::ClassInfo& expected)
{
    sr::Throw<sr::ArgumentException>("The listener argument is a %s where a %s is expected.",
                                     sr::GetFullName(*argument->GetClass()).c_str(),
                                     sr::GetFullName(expected).c_str());
}

InvokableCallList::InvokableCallList()
    : m_PersistentCalls(sr::New<CallList>()), m_RuntimeCalls(sr::New<CallList>()), m_ExecutingCalls(sr::New<CallList>())
{
}

void InvokableCallList::AddPersistentInvokableCall(sr::Ref<InvokableCallBase> call)
{
    m_PersistentCalls->Add(std::move(call));
    m_NeedsUpdate = true;
}

void InvokableCallList::AddListener(sr::Ref<InvokableCallBase> call)
{
    m_RuntimeCalls->Add(std::move(call));
    m_NeedsUpdate = true;
}

void InvokableCallList::RemoveListener(sr::Object* target, const sr::MethodInfo* method)
{
    for (int32_t i = m_RuntimeCalls->Count() - 1; i >= 0; --i)
        if ((*m_RuntimeCalls)[i]->Find(target, method))
            m_RuntimeCalls->RemoveAt(i);
    m_NeedsUpdate = true;
}

void InvokableCallList::Clear()
{
    m_RuntimeCalls->Clear();
    m_NeedsUpdate = true;
}

void InvokableCallList::ClearPersistent()
{
    m_PersistentCalls->Clear();
    m_NeedsUpdate = true;
}

void InvokableCallList::Invoke(EventArguments* arguments)
{
    if (m_NeedsUpdate)
    {
        m_ExecutingCalls->Clear();
        for (const sr::Ref<InvokableCallBase>& call : *m_PersistentCalls)
            m_ExecutingCalls->Add(call);
        for (const sr::Ref<InvokableCallBase>& call : *m_RuntimeCalls)
            m_ExecutingCalls->Add(call);
        m_NeedsUpdate = false;
    }
    for (int32_t i = 0; i < m_ExecutingCalls->Count(); ++i)
    {
        // Held here: a nested invocation of the same event may rebuild the list under this call.
        sr::Ref<InvokableCallBase> call = (*m_ExecutingCalls)[i];
        call->Invoke(arguments);
    }
}

void ListenerArguments::TidyAssemblyTypeName()
{
    if (!objectArgumentAssemblyTypeName)
        return;
    const std::u16string_view name = objectArgumentAssemblyTypeName->View();
    size_t cut = std::u16string_view::npos;
    for (std::u16string_view marker : {u", Version=", u", Culture=", u", PublicKeyToken="})
        cut = std::min(cut, name.find(marker));
    if (cut != std::u16string_view::npos)
        objectArgumentAssemblyTypeName = sr::String::New(name.substr(0, cut));
}

PersistentListener::PersistentListener() : arguments(sr::New<ListenerArguments>()) {}

bool PersistentListener::IsValid() const
{
    return KolviEngine::Object::IsTruthy(instance.Get()) && methodName && methodName->Length() > 0;
}

sr::Ref<InvokableCallBase> PersistentListener::GetRuntimeCall(EngineEventBase* event)
{
    if (m_Enabled == 0 || !event)
        return nullptr;
    const sr::ClassInfo& argumentClass = ResolveArgumentClass(*arguments);
    const std::u16string_view name = methodName->View();
    sr::Object* target = instance.Get();
    auto find = [&](std::initializer_list<const sr::ClassInfo*> parameters) {
        return EngineEventBase::FindValidMethod(target, name, parameters);
    };
    switch (PersistentListenerMode(mode))
    {
    case PersistentListenerMode::EventDefined:
        if (const sr::MethodInfo* method = event->FindMethod(name, target))
            return event->GetDelegateCall(target, method);
        return nullptr;
    case PersistentListenerMode::Void:
        if (const sr::MethodInfo* method = find({}))
            return sr::New<InvokableCall<>>(target, method);
        return nullptr;
    case PersistentListenerMode::Object:
        if (const sr::MethodInfo* method = find({&argumentClass}))
        {
            // An argument of a class that does not fit the parameter is passed as null.
            sr::Ref<sr::Object> value = arguments->objectArgument;
            if (KolviEngine::Object::IsTruthy(arguments->objectArgument.Get()) &&
                !sr::IsSubclassOf(value->GetClass(), &argumentClass))
                value = nullptr;
            return sr::New<CachedInvokableCall<sr::Ref<KolviEngine::Object>>>(target, method, std::move(value));
        }
        return nullptr;
    case PersistentListenerMode::Int:
        if (const sr::MethodInfo* method = find({&ParameterClassOf<int32_t>()}))
            return sr::New<CachedInvokableCall<int32_t>>(target, method, sr::BoxValue(arguments->intArgument));
        return nullptr;
    case PersistentListenerMode::Float:
        if (const sr::MethodInfo* method = find({&ParameterClassOf<float>()}))
            return sr::New<CachedInvokableCall<float>>(target, method, sr::BoxValue(arguments->floatArgument));
        return nullptr;
    case PersistentListenerMode::String:
        if (const sr::MethodInfo* method = find({&ParameterClassOf<sr::Ref<sr::String>>()}))
            return sr::New<CachedInvokableCall<sr::Ref<sr::String>>>(target, method,
                                                                      sr::Ref<sr::Object>(arguments->stringArgument));
        return nullptr;
    case PersistentListenerMode::Bool:
        if (const sr::MethodInfo* method = find({&ParameterClassOf<bool>()}))
            return sr::New<CachedInvokableCall<bool>>(target, method, sr::BoxValue(arguments->boolArgument));
        return nullptr;
    }
    return nullptr;
}

EngineEventBase::EngineEventBase()
    : m_Calls(sr::New<InvokableCallList>()), m_PersistentCalls(sr::New<PersistentListenerGroup>())
{
    StoreTypeName();
}

void EngineEventBase::StoreTypeName()
{
    const sr::ClassInfo& cls = *GetClass();
    m_TypeName = sr::String::FromUtf8(sr::GetFullName(cls) + ", " +
                                      (cls.image ? cls.image->assemblyName : std::string()) +
                                      ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}

void EngineEventBase::AddCall(sr::Ref<InvokableCallBase> call)
{
    m_Calls->AddListener(std::move(call));
}

void EngineEventBase::RemoveListener(sr::Object* target, const sr::MethodInfo* method)
{
    m_Calls->RemoveListener(target, method);
}

void EngineEventBase::RemoveAllListeners()
{
    m_Calls->Clear();
}

void EngineEventBase::AddPersistentListener(sr::Ref<PersistentListener> listener)
{
    m_PersistentCalls->m_Listeners->Add(std::move(listener));
    m_CallsDirty = true;
}

void EngineEventBase::OnAfterDeserialize()
{
    for (const sr::Ref<PersistentListener>& listener : *m_PersistentCalls->m_Listeners)
        if (listener && listener->arguments)
            listener->arguments->TidyAssemblyTypeName();
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
    StoreTypeName();
}

sr::String* EngineEventBase::ToString()
{
    return sr::Autorelease(sr::String::FromUtf8(sr::Object::ToString()->ToUtf8() + " " + sr::GetFullName(*GetClass())));
}

void EngineEventBase::Invoke(EventArguments* arguments)
{
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(arguments);
}

void EngineEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    for (const sr::Ref<PersistentListener>& listener : *m_PersistentCalls->m_Listeners)
    {
        if (!listener || !listener->IsValid())
            continue;
        if (sr::Ref<InvokableCallBase> call = listener->GetRuntimeCall(this); call.Get())
            m_Calls->AddPersistentInvokableCall(std::move(call));
    }
    m_CallsDirty = false;
}

const sr::MethodInfo* EngineEventBase::FindValidMethod(sr::Object* target, std::u16string_view name,
                                                       std::initializer_list<const sr::ClassInfo*> parameters)
{
    const std::string utf8Name = sr::Utf16ToUtf8(name);
    for (const sr::ClassInfo* cls = target ? target->GetClass() : nullptr; cls && cls != &sr::Object::Class();
         cls = cls->parent)
    {
        for (const sr::MethodInfo* method : cls->methods)
        {
            if (method->IsStatic() || utf8Name != method->name || method->params.size() != parameters.size())
                continue;
            if (std::equal(parameters.begin(), parameters.end(), method->params.begin(),
                           [](const sr::ClassInfo* wanted, const sr::TypeRef& actual) { return actual.cls == wanted; }))
                return method;
        }
    }
    return nullptr;
}

KV_REFLECT(InvokableCallBase, "KolviEngine.Events", "BaseInvokableCall", kEngineAssembly) {}
KV_REFLECT(InvokableCallList, "KolviEngine.Events", "InvokableCallList", kEngineAssembly)
{
    KV_F(m_PersistentCalls).Private();
    KV_F(m_RuntimeCalls).Private();
    KV_F(m_ExecutingCalls).Private();
}
// The stored listeners are written with the event that holds them (a button's click written by
// the content tool calls its method in the player).
KV_REFLECT(ListenerArguments, "KolviEngine.Events", "ArgumentCache", kEngineAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(objectArgument);
    KV_F(objectArgumentAssemblyTypeName);
    KV_F(intArgument);
    KV_F(floatArgument);
    KV_F(stringArgument);
    KV_F(boolArgument);
}
KV_REFLECT(PersistentListener, "KolviEngine.Events", "PersistentCall", kEngineAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(instance);
    KV_F(methodName);
    KV_F(mode);
    KV_F(arguments);
    KV_F(m_Enabled);
}
KV_REFLECT(PersistentListenerGroup, "KolviEngine.Events", "PersistentCallGroup", kEngineAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(m_Listeners);
}
KV_REFLECT(EngineEventBase, "KolviEngine.Events", "EngineEventBase", kEngineAssembly)
{
    KV_F(m_Calls).Private();
    KV_F(m_PersistentCalls).Private().Attr<SerializeField>();
    KV_F(m_TypeName).Private().Attr<SerializeField>();
    KV_F(m_CallsDirty).Private();
}

} // namespace KolviEngine

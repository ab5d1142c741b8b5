/*
 * Describes the attribute classes to the script runtime and answers what the engine asks about a
 * component class. Each of the three queries starts at FirstInChain and steps with NextInChain, so
 * UserBehaviour itself and null give an empty chain and the walk goes from the derived class
 * towards its bases. No query keeps state between calls; the attributes are read afresh each time.
 * The walks use plain type pointers without a reference of their own, and a type is put into a Ref
 * before it is handed out.
 */
#include "ScriptAPI/Attributes.h"

#include <vector>

namespace KolviEngine {

// The constructor drops the type it is given, so there is no field to describe here.
KV_REFLECT(TypeMarkerAttribute, "KolviEngine", "TypeMarkerAttribute", kEngineAssembly) {}
KV_REFLECT(ComponentMenuAttribute, "KolviEngine", "ComponentMenuAttribute", kEngineAssembly)
{
    KV_F(m_MenuPath).Private();
    KV_F(m_Order).Private();
}
KV_REFLECT(AssemblyIsEditorAssembly, "KolviEngine", "AssemblyIsEditorAssembly", kEngineAssembly) {}
KV_REFLECT(DisallowMultipleAttribute, "KolviEngine", "DisallowMultipleAttribute", kEngineAssembly) {}
KV_REFLECT(EditModeScriptAttribute, "KolviEngine", "EditModeScriptAttribute", kEngineAssembly) {}
KV_REFLECT(RequiredComponentsAttribute, "KolviEngine", "RequiredComponentsAttribute", kEngineAssembly)
{
    KV_F(firstType);
    KV_F(secondType);
    KV_F(thirdType);
}
KV_REFLECT(ComponentRequirementAttribute, "KolviEngine", "ComponentRequirementAttribute", kEngineAssembly)
{
    KV_F(m_Type);
}
KV_REFLECT(SharedBetweenAnimatorsAttribute, "KolviEngine", "SharedBetweenAnimatorsAttribute", kEngineAssembly) {}
KV_REFLECT(PropertyAttribute, "KolviEngine", "PropertyAttribute", kEngineAssembly) {}
KV_REFLECT(SpacingAttribute, "KolviEngine", "SpacingAttribute", kEngineAssembly)
{
    KV_F(m_Height);
}
KV_REFLECT(TextAreaLinesAttribute, "KolviEngine", "TextAreaLinesAttribute", kEngineAssembly)
{
    KV_F(m_MinimumLines);
    KV_F(m_MaximumLines);
}
KV_REFLECT(HideInInspector, "KolviEngine", "HideInInspector", kEngineAssembly) {}
KV_REFLECT(ValueRangeAttribute, "KolviEngine", "ValueRangeAttribute", kEngineAssembly)
{
    KV_F(m_Min);
    KV_F(m_Max);
}
KV_REFLECT(FieldTextAttribute, "KolviEngine", "FieldTextAttribute", kEngineAssembly)
{
    KV_F(m_Text);
}
KV_REFLECT(DefaultArgumentAttribute, "KolviEngine", "DefaultArgumentAttribute", kEngineAssembly)
{
    KV_F(m_Value).Private();
}
KV_REFLECT(MarkerAttribute, "KolviEngine", "MarkerAttribute", kEngineAssembly) {}
KV_REFLECT(AlignmentAttribute, "KolviEngine", "AlignmentAttribute", kEngineAssembly)
{
    KV_F(m_Alignment).Private();
}
KV_REFLECT(SerializeField, "KolviEngine", "SerializeField", kEngineAssembly) {}
KV_REFLECT(NativeCallbackMarker, "KolviEngine", "NativeCallbackMarker", kEngineAssembly)
{
    KV_F(m_DelegateType).Private();
}
KV_REFLECT(SerializePrivateVariables, "KolviEngine", "SerializePrivateVariables", kEngineAssembly) {}
// The reflected namespace is longer than that of the C++ class, which sits in plain KolviEngine;
// the two are set independently.
KV_REFLECT(FormerlySerializedAsAttribute, "KolviEngine.Serialization", "FormerlySerializedAsAttribute", kEngineAssembly)
{
    KV_F(m_OldName).Private();
    KV_M(get_oldName);
}
KV_REFLECT(RPC, "KolviEngine", "RPC", kEngineAssembly) {}
KV_INTERFACE(ISerializationCallbackReceiver, "KolviEngine", "ISerializationCallbackReceiver", kEngineAssembly)
{
    KV_M(OnBeforeSerialize);
    KV_M(OnAfterDeserialize);
}
// The engine calls these queries by name, so a renamed method must keep the name the engine asks
// for.
KV_REFLECT(AttributeHelperEngine, "KolviEngine", "AttributeHelperEngine", kEngineAssembly)
{
    KV_M(GetParentTypeDisallowingMultipleInclusion);
    KV_M(GetRequiredComponents);
    KV_M(CheckIsEditorScript);
}

namespace {

// The next class of the chain after type: its base, or null at UserBehaviour or the end.
sr::RuntimeType* NextInChain(sr::RuntimeType* type)
{
    sr::Ref<sr::RuntimeType> base = type->get_BaseType();
    if (!base || base->TypeClass() == &UserBehaviour::Class())
        return nullptr;
    return base.Get(); // type objects live as long as their class
}

// The start needs its own test because NextInChain looks only at the base: a walk begun at
// UserBehaviour would read it and go on to its bases.
sr::RuntimeType* FirstInChain(sr::RuntimeType* type)
{
    return type && type->TypeClass() != &UserBehaviour::Class() ? type : nullptr;
}

template <class A>
bool HasOwnAttribute(sr::RuntimeType* type)
{
    return type->IsDefined(sr::TypeOf<A>(), false);
}

} // namespace

// The walk yields derived classes first, so the chain is stored and searched backwards. With the
// attribute on a class and on its grandparent, the grandparent is the answer.
sr::Ref<sr::RuntimeType> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(sr::RuntimeType* type)
{
    std::vector<sr::RuntimeType*> chain;
    for (sr::RuntimeType* t = FirstInChain(type); t; t = NextInChain(t))
        chain.push_back(t);
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
        if (HasOwnAttribute<DisallowMultipleAttribute>(*t))
            return sr::Ref<sr::RuntimeType>(*t);
    return nullptr;
}

// A class directly below UserBehaviour that is the first of the chain with exactly one
// attribute answers that attribute's three types as they are, nulls included; otherwise every
// attribute's non-null types are collected along the chain, in attribute order.
sr::Ref<sr::Array<sr::Ref<sr::RuntimeType>>> AttributeHelperEngine::GetRequiredComponents(sr::RuntimeType* type)
{
    using TypeArray = sr::Array<sr::Ref<sr::RuntimeType>>;
    // Set by the first attribute that does not take the direct form, even if its three types are
    // null. Such a chain answers an empty array, where a chain without the attribute answers null.
    bool collecting = false;
    std::vector<sr::RuntimeType*> collected; // type objects live as long as their class
    for (sr::RuntimeType* t = FirstInChain(type); t; t = NextInChain(t))
    {
        // Inherited attributes are left out, since the walk reaches each base itself and would
        // collect their types twice. The result is used unchecked, so a class without the
        // attribute has to give an empty array and not null.
        auto attributes = sr::Cast<sr::Array<sr::Ref<RequiredComponentsAttribute>>>(
            t->GetCustomAttributes(sr::TypeOf<RequiredComponentsAttribute>(), false));
        sr::Ref<sr::RuntimeType> base = t->get_BaseType();
        bool directlyBelowUserBehaviour = base && base->TypeClass() == &UserBehaviour::Class();
        for (const sr::Ref<RequiredComponentsAttribute>& attribute : *attributes)
        {
            // A class requiring Shape whose base requires Rigid has already set collecting when
            // the base is reached, so the result is Shape, Rigid. Were the derived class without
            // attributes, the base would still take this form and answer Rigid, null, null.
            if (!collecting && attributes->Length() == 1 && directlyBelowUserBehaviour)
            {
                sr::Ref<TypeArray> direct = TypeArray::New(3);
                (*direct)[0] = attribute->firstType;
                (*direct)[1] = attribute->secondType;
                (*direct)[2] = attribute->thirdType;
                return direct;
            }
            collecting = true;
            // The fields are read in a fixed order and duplicates stay: a type required at two
            // levels appears twice.
            for (const sr::Ref<sr::RuntimeType>* required : {&attribute->firstType, &attribute->secondType,
                                                             &attribute->thirdType})
                if (*required)
                    collected.push_back(required->Get());
        }
    }
    if (!collecting)
        return nullptr;
    sr::Ref<TypeArray> result = TypeArray::New(collected.size());
    for (size_t i = 0; i < collected.size(); ++i)
        (*result)[i] = collected[i];
    return result;
}

bool AttributeHelperEngine::CheckIsEditorScript(sr::RuntimeType* type)
{
    for (sr::RuntimeType* t = FirstInChain(type); t; t = NextInChain(t))
        if (HasOwnAttribute<EditModeScriptAttribute>(t))
            return true;
    return false;
}

bool DefaultArgumentAttribute::Equals(sr::Object* other)
{
    const auto* theirs = sr::As<DefaultArgumentAttribute>(other);
    if (!theirs)
        return false;
    // Without a value of its own there is nothing to call Equals on. In the other case the other
    // side's value may still be null, and the value's own Equals decides.
    if (!m_Value)
        return !theirs->m_Value;
    return m_Value->Equals(theirs->m_Value.Get());
}

int32_t DefaultArgumentAttribute::GetHashCode()
{
    return m_Value ? m_Value->GetHashCode() : sr::Attribute::GetHashCode();
}

} // namespace KolviEngine

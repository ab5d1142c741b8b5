/*
 * Answers the queries script code makes of types by reading ClassInfo metadata through one lazily
 * made object per class. GetTypeObject creates that object and publishes it in the class's atomic
 * typeObject field, so later requests return the same pointer and two types can be compared by
 * address. Name, base and element queries read the wrapped ClassInfo, and those that yield a type
 * go back through GetTypeObject. Both attribute queries share one walk over the class and, on
 * request, its bases.
 */
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"

#include <vector>

namespace sr {

KV_REFLECT(Type, "System", "Type", kCoreImage) {}

KV_REFLECT(RuntimeType, "System", "RuntimeType", kCoreImage)
{
    KV_M(get_Name);
    KV_M(get_Namespace);
    KV_M(get_FullName);
    KV_M(get_BaseType);
    KV_M(get_IsValueType);
    KV_M(get_IsEnum);
    KV_M(get_IsInterface);
    KV_M(get_IsAbstract);
    KV_M(get_IsSealed);
    KV_M(get_IsArray);
    KV_M(get_IsGenericType);
    KV_M(GetElementType);
    KV_M(IsSubclassOf);
    KV_M(IsAssignableFrom);
    KV_M(IsInstanceOfType);
    KV_M(GetCustomAttributes);
    KV_M(IsDefined);
}

// The destructor is pure virtual to keep the class abstract, yet RuntimeType's destructor still
// calls it, so it needs this body.
Type::~Type() = default;

namespace {

// A null class gives a null type object, which is how get_BaseType answers null at the top of a
// chain. The cast holds because GetTypeObject publishes nothing but RuntimeType objects.
RuntimeType* TypeObjectOf(const ClassInfo* cls)
{
    return static_cast<RuntimeType*>(GetTypeObject(cls));
}

const ClassInfo& RequireAttributeClass(RuntimeType* attributeType)
{
    if (!attributeType)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: attributeType");
    return *attributeType->TypeClass();
}

// The attributes of the class (and its bases when inherited) that are of the attribute class.
std::vector<Object*> AttributesOf(const ClassInfo* cls, const ClassInfo& attribute, bool inherit)
{
    std::vector<Object*> found;
    // Without inherit the step yields null, so the loop ends after the class itself. With it, the
    // class's own attributes come before those of its bases.
    for (; cls; cls = inherit ? cls->parent : nullptr)
        for (const AttrEntry& entry : cls->attrs)
            if (sr::IsSubclassOf(entry.cls, &attribute))
                found.push_back(entry.instance);
    return found;
}

} // namespace

Ref<String> RuntimeType::get_Name()
{
    return String::FromUtf8(m_Type->name);
}

Ref<String> RuntimeType::get_Namespace()
{
    return String::FromUtf8(m_Type->ns);
}

Ref<String> RuntimeType::get_FullName()
{
    return String::FromUtf8(GetFullName(*m_Type));
}

Ref<RuntimeType> RuntimeType::get_BaseType()
{
    return TypeObjectOf(m_Type->parent);
}

Ref<RuntimeType> RuntimeType::GetElementType()
{
    return get_IsArray() ? TypeObjectOf(m_Type->element) : nullptr;
}

bool RuntimeType::IsSubclassOf(RuntimeType* other)
{
    // Comparing addresses is enough to leave out the type itself, since a class has a single type
    // object.
    return other && other != this && ClassHasParent(m_Type, other->m_Type);
}

bool RuntimeType::IsAssignableFrom(RuntimeType* other)
{
    // The qualification reaches the free function, which the member of the same name would hide.
    // Unlike that member, it also accepts the class itself and its interfaces.
    return other && sr::IsSubclassOf(other->m_Type, m_Type);
}

bool RuntimeType::IsInstanceOfType(Object* object)
{
    return object && sr::IsSubclassOf(object->GetClass(), m_Type);
}

Ref<ArrayBase> RuntimeType::GetCustomAttributes(RuntimeType* attributeType, bool inherit)
{
    const ClassInfo& attribute = RequireAttributeClass(attributeType);
    std::vector<Object*> found = AttributesOf(m_Type, attribute, inherit);
    Ref<ArrayBase> array = NewArray(attribute, found.size()); // an array of the attribute type itself
    auto* slots = static_cast<RefArray*>(array.Get())->Slots();
    // The array refers to the attribute instances held in the metadata, not to copies, so a change
    // made through one result shows in the next.
    for (size_t i = 0; i < found.size(); ++i)
        StoreRef(&slots[i], found[i]);
    return array;
}

bool RuntimeType::IsDefined(RuntimeType* attributeType, bool inherit)
{
    return !AttributesOf(m_Type, RequireAttributeClass(attributeType), inherit).empty();
}

String* RuntimeType::ToString()
{
    return Autorelease(get_FullName());
}

Object* GetTypeObject(const ClassInfo& cls)
{
    if (Object* existing = cls.typeObject.load(std::memory_order_acquire))
        return existing;
    Ref<RuntimeType> made = New<RuntimeType>();
    // Set before the exchange publishes the object, so a thread that loads the pointer with
    // acquire also sees m_Type.
    made->m_Type = &cls;
    Object* expected = nullptr;
    if (cls.typeObject.compare_exchange_strong(expected, made.Get(), std::memory_order_acq_rel))
    {
        // The class keeps a bare pointer, so the object must outlive the local Ref that made it.
        MakeImmortal(made.Get());
        return made.Get();
    }
    return expected; // another thread made it first; ours is released
}

Object* GetTypeObject(const ClassInfo* cls)
{
    return cls ? GetTypeObject(*cls) : nullptr;
}

const ClassInfo* ClassFromTypeObject(Object* type)
{
    auto* runtimeType = As<RuntimeType>(type);
    return runtimeType ? runtimeType->TypeClass() : nullptr;
}

RuntimeType* GetType(Object* object)
{
    if (!object)
        ThrowNullReference();
    return TypeObjectOf(object->GetClass());
}

} // namespace sr

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"

namespace sr {

KV_REFLECT(RuntimeType, "System", "RuntimeType", kCoreImage)
{
    KV_M(get_Name);
    KV_M(get_FullName);
    KV_M(IsSubclassOf);
}

Object* GetTypeObject(const ClassInfo& cls)
{
    if (Object* existing = cls.typeObject.load(std::memory_order_acquire))
        return existing;
    Ref<RuntimeType> made = New<RuntimeType>();
    made->m_Type = &cls;
    Object* expected = nullptr;
    if (cls.typeObject.compare_exchange_strong(expected, made.Get(), std::memory_order_acq_rel))
    {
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

} // namespace sr

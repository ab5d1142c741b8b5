#include "Host/ScriptRuntime/ClassLib/List.h"

#include <unordered_map>

namespace sr {

namespace {
// The open generic definition; instances are List<T>.
class ListDefinition : public Object
{
    KV_CLASS(ListDefinition, Object)
};

const ClassInfo* FindBuiltList(const ClassInfo& element)
{
    for (const ClassInfo* cls : GetCoreImage().classes)
        if (cls->genericDef == &GetListDefinitionClass() && cls->genericArgs.size() == 1 &&
            cls->genericArgs[0] == &element)
            return cls;
    return nullptr;
}

// A copy of the shared list's class record for one element class; the fields are the shared
// list's, with the items typed as the element's array.
const ClassInfo& MakeSharedListClass(const ClassInfo& element)
{
    const ClassInfo& shared = List<Ref<Object>>::Class();
    auto* cls = new ClassInfo();
    cls->name = shared.name;
    cls->ns = shared.ns;
    cls->image = shared.image;
    cls->parent = shared.parent;
    cls->typeFlags = shared.typeFlags;
    cls->kind = shared.kind;
    cls->isInflated = true;
    cls->genericDef = shared.genericDef;
    cls->genericArgs = {&element};
    cls->codeClass = &shared;
    cls->instanceSize = shared.instanceSize;
    cls->allocationSize = shared.allocationSize;
    cls->elementSize = shared.elementSize;
    cls->rawConstruct = shared.rawConstruct;
    cls->newArray = shared.newArray;
    cls->methods = shared.methods;
    for (const FieldInfo* field : shared.fields)
    {
        FieldInfo& copy = AddField(*cls, field->name, field->type, field->offset, field->flags);
        copy.staticAddress = field->staticAddress;
        if (field->type.kind == TypeKind::SzArray)
            copy.type.cls = &GetArrayClass(element);
    }
    PrepareClass(*cls);
    cls->refOffsets = shared.refOffsets;
    cls->tracers = shared.tracers;
    cls->tracedRanges = shared.tracedRanges;
    FinishClass(*cls);
    cls->coverageChecked.store(true); // the shared list's layout is checked under its own class
    cls->buildState.store(2, std::memory_order_release);
    AddClassToImage(*cls);
    return *cls;
}

} // namespace

KV_REFLECT(ListDefinition, "System.Collections.Generic", "List`1", kCoreImage)
{
    b.Info().isGenericDef = true;
    b.Flags(kTypeSerializable | kTypeAbstract);
}

const ClassInfo& GetListDefinitionClass()
{
    return ListDefinition::Class();
}

const ClassInfo* GetListClassFor(const ClassInfo& element)
{
    static auto* const made = new std::unordered_map<const ClassInfo*, const ClassInfo*>();
    ClassBuildLock lock;
    if (auto it = made->find(&element); it != made->end())
        return it->second;
    const ClassInfo* cls = FindBuiltList(element);
    if (!cls && !element.isValueType)
        cls = &MakeSharedListClass(element);
    if (cls)
        made->emplace(&element, cls);
    return cls;
}

} // namespace sr

#include "Host/ScriptRuntime/ClassLib/List.h"

namespace sr {

namespace {
// The open generic definition; instances are List<T>.
class ListDefinition : public Object
{
    KV_CLASS(ListDefinition, Object)
};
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

} // namespace sr

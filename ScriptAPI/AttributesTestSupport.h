#pragma once
// For tests of script classes' markers: the component types a class's RequireComponent markers
// name, in marker order, as the engine's attribute helper reads them.
#include <vector>

#include "ScriptAPI/Attributes.h"

inline std::vector<sr::RuntimeType*> RequiredComponentTypes(sr::RuntimeType* type)
{
    std::vector<sr::RuntimeType*> types;
    if (const auto required = KolviEngine::AttributeHelperEngine::GetRequiredComponents(type))
        for (const sr::Ref<sr::RuntimeType>& entry : *required)
            if (entry)
                types.push_back(entry.Get());
    return types;
}

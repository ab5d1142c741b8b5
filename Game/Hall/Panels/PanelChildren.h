#pragma once
// The hall panels find their parts by path below their own transform.
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall
{
inline sr::Ref<KolviEngine::Transform> FindBelow(KolviEngine::Transform* transform, const char* path)
{
    const sr::Ref<sr::String> name = sr::String::FromUtf8(path);
    return transform->FindChild(name.Get());
}
} // namespace GameHall

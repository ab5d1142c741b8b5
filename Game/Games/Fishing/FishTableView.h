#pragma once
// The table scene's view (least form: the table camera the server points are mapped through, and
// the view of the running table scene).
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
template<class Variant>
class FishTableView
{
public:
    static inline FishTableView* Current = nullptr;
    sr::Ref<KolviEngine::Camera> tableCamera;
};
} // namespace Fishing

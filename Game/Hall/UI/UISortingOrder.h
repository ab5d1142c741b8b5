#pragma once
// Lifts its object above or below its neighbours in drawing order: in canvas mode its own canvas
// with override sorting and the order, otherwise the order of every renderer below it. The order
// is read when the component starts. Main thread only.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class UISortingOrder final : public KolviEngine::UserBehaviour
{
    KV_CLASS(UISortingOrder, KolviEngine::UserBehaviour)
public:
    void Start();

    int32_t order = 0;
    bool canvasMode = true;
};
} // namespace GameHall::UI

/*
 * Adds a turn about y to the object's local angles on each update.
 */
#include "Game/Games/AnimalWheel/ConstantSpinner.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(ConstantSpinner, "Kolvi.Game.AnimalWheel", "ConstantSpinner", GameCore::kGameAssembly)
{
    KV_F(speed);
    KV_M(Update);
}

void ConstantSpinner::Update()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // Scaling by frame time keeps the turn independent of the frame rate: at speed 90, a frame of
    // 0.02 s adds 1.8 degrees.
    own->set_localEulerAngles(own->get_localEulerAngles() +
                              KolviEngine::Vector3(0.0f, speed * KolviEngine::Time::get_deltaTime(), 0.0f));
}
} // namespace AnimalWheel::Scene

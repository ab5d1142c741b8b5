#pragma once
// The sample set's force zone, which pushes the rigid bodies around it: the zone is the sphere
// collider on its object. Its pushing is the sample effects' to come; here it is its class.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace KolviDemo {

class SampleForceZone final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SampleForceZone, KolviEngine::UserBehaviour)
};

} // namespace KolviDemo

// The script side of animation curves: every operation asks the engine's curve behind the
// object's one field.
//
// AnimationCurve (the engine's curve its first field, made by both constructors and freed by the
// finaliser, which runs the base finaliser whatever the clean-up raises and passes the exception
// on) and the Keyframe value type (time, value, in and out tangent).
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_STRUCT(Keyframe, "KolviEngine", "Keyframe", kEngineAssembly)
{
    KV_F(time);
    KV_F(value);
    KV_F(inTangent);
    KV_F(outTangent);
}

KV_REFLECT(AnimationCurve, "KolviEngine", "AnimationCurve", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

AnimationCurve::AnimationCurve() : AnimationCurve(nullptr) {}

AnimationCurve::AnimationCurve(sr::Array<Keyframe>* keys)
{
    InternalCalls::AnimationCurve_Init(this, keys);
}

void AnimationCurve::Finalize()
{
    FinalizeAfter([this] { InternalCalls::AnimationCurve_Cleanup(this); }, [this] { sr::Object::Finalize(); });
}

float AnimationCurve::Evaluate(float time)
{
    return InternalCalls::AnimationCurve_Evaluate(this, time);
}

Keyframe AnimationCurve::get_Item(int32_t index)
{
    Keyframe key{};
    InternalCalls::AnimationCurve_INTERNAL_CALL_GetKey_Internal(this, index, &key);
    return key;
}

int32_t AnimationCurve::get_length()
{
    return InternalCalls::AnimationCurve_get_length(this);
}

} // namespace KolviEngine

// The engine side of KolviEngine.AnimationCurve: the script object's one field holds the engine's
// curve, made by Init and freed by Cleanup.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace {

::AnimationCurve& RequireCurve(KolviEngine::AnimationCurve* handle)
{
    auto* curve = BlockOfHandle<::AnimationCurve>(handle);
    if (!curve)
        RaiseNullReferenceException("%s", "GetRef");
    return *curve;
}

// The script keys in time order, without those whose time or value is not finite.
void SetKeys(KolviEngine::AnimationCurve* handle, sr::Array<KolviEngine::Keyframe>& scriptKeys)
{
    ::AnimationCurve& curve = RequireCurve(handle);
    std::vector<::Keyframe> keys;
    keys.reserve(scriptKeys.Length());
    for (const KolviEngine::Keyframe& key : scriptKeys)
    {
        ::Keyframe& copy = keys.emplace_back(key.time, key.value);
        copy.inSlope = key.inTangent;
        copy.outSlope = key.outTangent;
    }
    std::erase_if(keys, [](const ::Keyframe& key) { return !std::isfinite(key.time) || !std::isfinite(key.value); });
    std::sort(keys.begin(), keys.end(), [](const ::Keyframe& a, const ::Keyframe& b) { return a.time < b.time; });
    curve.Assign(keys.data(), keys.data() + keys.size()); // invalidates both caches
}

} // namespace

void ICALL_AnimationCurve_Init(KolviEngine::AnimationCurve* self, sr::Array<KolviEngine::Keyframe>* keys)
{
    // Checked first: the assignment's right side would be made before its left side raised.
    KolviEngine::AnimationCurve& handle = *RequireNonNull(self);
    handle.m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(new ::AnimationCurve()));
    if (keys)
        SetKeys(self, *keys);
}

void ICALL_AnimationCurve_Cleanup(KolviEngine::AnimationCurve* self)
{
    delete BlockOfHandle<::AnimationCurve>(self);
    if (self)
        self->m_Ptr = sr::IntPtr{};
}

float ICALL_AnimationCurve_Evaluate(KolviEngine::AnimationCurve* self, float time)
{
    return RequireCurve(self).Evaluate(time);
}

int32_t ICALL_AnimationCurve_get_length(KolviEngine::AnimationCurve* self)
{
    return RequireCurve(self).GetKeyCount();
}

void ICALL_AnimationCurve_INTERNAL_CALL_GetKey_Internal(KolviEngine::AnimationCurve* curveHandle, int32_t index,
                                                        KolviEngine::Keyframe* out)
{
    if (index < 0)
        RaiseIndexOutOfRangeException("%s", "GetKey");
    const ::AnimationCurve& curve = RequireCurve(curveHandle);
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("%s", "GetKey");
    const ::Keyframe& key = curve.GetKey(index);
    *out = KolviEngine::Keyframe{key.time, key.value, key.inSlope, key.outSlope};
}

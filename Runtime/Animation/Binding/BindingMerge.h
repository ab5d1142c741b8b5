#pragma once
// The merge step of the set bindings: one entry a distinct animated property of a list of clips,
// found through a hash map keyed by the first binding met for it. A quaternion and an Euler
// rotation of one transform are one property. Main thread.
#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clip/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Core/Memory/DynamicArray.h"

namespace pelvaro::animation
{
inline constexpr uint32_t kMergeConstant = 2;
inline constexpr uint32_t kMergeAnimated = 3;

inline bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.classID == kClassID_Transform;
}
inline bool IsRotationAttribute(uint32_t attribute)
{
    return attribute == kBindTransformRotation || attribute == kBindTransformEuler;
}
// Quaternion and Euler rotations of one transform are one property.
inline uint32_t MergedAttribute(uint32_t attribute)
{
    return attribute == kBindTransformEuler ? kBindTransformRotation : attribute;
}

struct BindingMergeEntry
{
    const GenericBinding* binding = nullptr;
    uint32_t type = kNoneType;
    int32_t index = -1;
    uint32_t state = 0;
    float values[4] = {};
};

struct BindingHash
{
    size_t operator()(const GenericBinding* binding) const
    {
        return binding ? size_t(binding->path ^ (MergedAttribute(binding->attribute) * 65537u)) : 0;
    }
};

struct SameProperty
{
    bool operator()(const GenericBinding* a, const GenericBinding* b) const
    {
        if (!a || !b)
            return a == b;
        if (a->path != b->path || a->classID != b->classID || a->script != b->script ||
            a->isPPtrCurve != b->isPPtrCurve)
            return false;
        if (IsRotationAttribute(a->attribute) && IsRotationAttribute(b->attribute))
            return true;
        return a->attribute == b->attribute && a->customType == b->customType;
    }
};

// Keyed by the first binding met for a property (the clips' lists outlive the merge); null is
// the empty key, which no binding's address is.
using BindingMergeMap = google::dense_hash_map<const GenericBinding*, uint32_t, BindingHash, SameProperty>;

// A map ready for the merge.
inline void PrepareMergeMap(BindingMergeMap& map)
{
    map.set_empty_key(nullptr);
}

// The values of a binding held by constant curves, or false when they are not all constant
// (or lie past the clip's constants).
inline bool ReadConstantValues(const Clip& clip, uint32_t firstCurve, uint32_t curveCount, float (&values)[4])
{
    const uint32_t constantStart = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    if (firstCurve < constantStart)
        return false;
    const uint64_t offset = uint64_t(firstCurve) - constantStart;
    if (offset + curveCount > clip.m_ConstantClip.m_DataSize)
        return false;
    std::copy_n(clip.m_ConstantClip.data.Get() + offset, curveCount, values);
    return true;
}

inline void MergeConstant(BindingMergeEntry& entry, const float (&values)[4], uint32_t curveCount)
{
    if (entry.state == 0)
    {
        entry.state = kMergeConstant;
        std::copy_n(values, curveCount, entry.values);
    }
    else if (entry.state == kMergeConstant && std::memcmp(entry.values, values, sizeof(float) * curveCount) != 0)
        entry.state = kMergeAnimated;
}

// What one clip brings to the merge: its muscle clip (null when it takes no part) and bindings.
struct BindingMergeSource
{
    const ClipMuscleConstant* muscleClip = nullptr;
    const dynamic_array<GenericBinding>* bindings = nullptr;
};

// Finds or inserts the entry of every binding of every taking part clip, marking transform
// bindings held by constant curves constant while every clip holds them at one value, and
// everything else animated. Map is keyed by binding with BindingHash and SameProperty, its value
// the entry's index.
template <class Map>
void MergeClipBindings(const BindingMergeSource* sources, size_t clipCount, std::vector<BindingMergeEntry>& entries,
                       Map& lookup)
{
    // The clips of one controller mostly share their properties: room for the largest clip's
    // saves most of the growing.
    size_t largest = 0;
    for (size_t c = 0; c < clipCount; ++c)
        if (sources[c].muscleClip)
            largest = std::max(largest, sources[c].bindings->size());
    entries.reserve(largest);
    if constexpr (requires { lookup.reserve(largest); })
        lookup.reserve(largest);
    else
        lookup.resize(largest);
    for (size_t c = 0; c < clipCount; ++c)
    {
        const ClipMuscleConstant* muscleClip = sources[c].muscleClip;
        if (!muscleClip)
            continue;
        uint32_t curve = 0;
        for (const GenericBinding& binding : *sources[c].bindings)
        {
            auto [found, inserted] = lookup.insert({&binding, uint32_t(entries.size())});
            if (inserted)
            {
                entries.emplace_back();
                entries.back().binding = &binding;
            }
            BindingMergeEntry& entry = entries[found->second];
            const uint32_t curveCount = GetBindingCurveCount(binding);
            float values[4] = {};
            if (IsTransformBinding(binding) && ReadConstantValues(*muscleClip->m_Clip, curve, curveCount, values))
                MergeConstant(entry, values, curveCount);
            else
                entry.state = kMergeAnimated;
            curve += curveCount;
        }
    }
}
} // namespace pelvaro::animation

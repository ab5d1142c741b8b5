/*
 * Turns a list of clips into one shared set of value slots plus, for each clip, maps from those
 * slots to the clip's curve numbers. Bindings are merged into entries, an index list over them is
 * sorted, and a walk in that order hands out slots by kind. A second walk over each clip's own
 * bindings fills its maps, so both walks meet in the entry's type and index. The value list,
 * parameter links and plain result arrays follow, and controllers add layer masks at the end. A
 * failed allocation on the way releases what was built and gives null.
 */
#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include "Runtime/Animation/Binding/BindingMerge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ValueNames.h"
#include "Runtime/Renderers/Skinning/ScratchArray.h"

namespace pelvaro::animation
{
namespace
{
// Stored in the signed 16-bit maps this reads back as -1, the mark for a slot the clip has no
// curve for.
constexpr uint16_t kNoCurve = 0xFFFF;
// The motion transform slots of a muscle clip's humanoid curve table.
constexpr int32_t kMotionCurveSlots = 7;
// Per-clip scratch stays on the stack below 2000 bytes.
constexpr int32_t kStackClipCount = int32_t((2000 - 15) / sizeof(BindingMergeSource));



// Animated before constant; transforms by channel then path; then the other classes in class
// order and by their reference kind, custom type, path, script and attribute.
bool SortsBefore(const BindingMergeEntry& x, const BindingMergeEntry& y)
{
    const GenericBinding& a = *x.binding;
    const GenericBinding& b = *y.binding;
    // The state has to be compared first: the builder counts the animated transforms by where the
    // last one lands in the list, which holds only while no constant entry sorts ahead of an
    // animated one.
    if (x.state != y.state)
        return x.state > y.state;
    if (IsTransformBinding(a) && IsTransformBinding(b))
    {
        if (MergedAttribute(a.attribute) != MergedAttribute(b.attribute))
            return MergedAttribute(a.attribute) < MergedAttribute(b.attribute);
        if (a.path != b.path)
            return a.path < b.path;
    }
    // Transforms rank as class -1, ahead of class IDs from zero up, so within one state they come
    // before the other kinds. Two transforms with the same channel and path tie here and go on to
    // the later keys.
    const int32_t classA = IsTransformBinding(a) ? -1 : int32_t(a.classID);
    const int32_t classB = IsTransformBinding(b) ? -1 : int32_t(b.classID);
    if (classA != classB)
        return classA < classB;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return MergedAttribute(a.attribute) < MergedAttribute(b.attribute);
}

// Quaternion and Euler rotations give the same type, so they draw on one counter and one slot
// range. An attribute outside the four channels gets no type and therefore no slot.
uint32_t TransformValueType(uint32_t attribute)
{
    switch (attribute)
    {
        case kBindTransformPosition: return kPositionType;
        case kBindTransformScale: return kScaleType;
        case kBindTransformRotation:
        case kBindTransformEuler: return kQuaternionType;
        default: return kNoneType;
    }
}

// Running totals for each kind of value. While slots are handed out a total is the next free
// index; afterwards the same numbers are the lengths of the clip maps.
struct TypeCounters
{
    uint32_t floats = 0, objectReferences = 0, positions = 0, rotations = 0, scales = 0;
    // Transform channels that take no slot.
    uint32_t unslotted = 0;

    // Returns a reference so that a caller can take the current total as an index and raise it in
    // one step. Types without a slot land in the spare counter and leave the real kinds untouched.
    uint32_t& Of(uint32_t type)
    {
        switch (type)
        {
            case kFloatType: return floats;
            case kIntType: return objectReferences;
            case kPositionType: return positions;
            case kScaleType: return scales;
            case kQuaternionType: return rotations;
            default: return unslotted;
        }
    }
};

template <class T>
T* AllocateArray(memory::Allocator& allocator, size_t count, size_t alignment)
{
    // A count of zero gives null without touching the allocator, so callers must look at the count
    // before they take null for a failure. The memory is raw: no constructors run.
    return count ? static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment)) : nullptr;
}

int16_t* AllocateCurveMap(memory::Allocator& allocator, uint32_t count)
{
    auto* map = AllocateArray<int16_t>(allocator, count, 2);
    // Each slot starts as unbound, because a clip writes just the slots it has bindings for. With
    // three float slots and one bound to curve 5, the map could end as -1, 5, -1.
    if (map)
        std::fill_n(map, count, int16_t(kNoCurve));
    return map;
}

// The curves a clip's binding starts at, as a map entry: a clip with more curves than the
// 16-bit entries can name leaves the rest unbound.
int16_t CurveEntry(uint32_t curve)
{
    // The number is kept as unsigned 16 bits inside a signed type: curve 40000 is held as -25536,
    // and a negative entry other than -1 is still a curve. Curve 65535 and those above become -1.
    return int16_t(curve < kNoCurve ? uint16_t(curve) : kNoCurve);
}

// Every clip gets maps of the full merged size, whatever it animates itself, so one slot number
// fits the maps of all clips that take part. The three rotation maps run in parallel over the same
// slots.
bool AllocateClipMaps(ClipValueBindings& maps, const TypeCounters& counts, memory::Allocator& allocator)
{
    maps.m_PositionCount = counts.positions;
    maps.m_QuaternionCount = counts.rotations;
    maps.m_ScaleCount = counts.scales;
    maps.m_FloatCount = counts.floats;
    maps.m_IntCount = counts.objectReferences;
    maps.m_PositionCurves = AllocateCurveMap(allocator, counts.positions);
    maps.m_QuaternionCurves = AllocateCurveMap(allocator, counts.rotations);
    maps.m_EulerCurves = AllocateCurveMap(allocator, counts.rotations);
    maps.m_RotationOrders = AllocateCurveMap(allocator, counts.rotations);
    maps.m_ScaleCurves = AllocateCurveMap(allocator, counts.scales);
    maps.m_FloatCurves = AllocateCurveMap(allocator, counts.floats);
    maps.m_IntCurves = AllocateCurveMap(allocator, counts.objectReferences);
    // A null map counts as a failure just when its kind has slots; a set without scales, for
    // example, has a null scale map and still succeeds.
    const auto missing = [](uint32_t count, const int16_t* map) { return count && !map; };
    return !(missing(counts.positions, maps.m_PositionCurves) || missing(counts.rotations, maps.m_QuaternionCurves) ||
             missing(counts.rotations, maps.m_EulerCurves) || missing(counts.rotations, maps.m_RotationOrders) ||
             missing(counts.scales, maps.m_ScaleCurves) || missing(counts.floats, maps.m_FloatCurves) ||
             missing(counts.objectReferences, maps.m_IntCurves));
}

// The set keeps its own copy of the clip's reference table: the clip may go before the set.
bool CopyObjectReferenceTable(ClipValueBindings& maps, const AnimationClip& clip, memory::Allocator& allocator)
{
    const auto& table = clip.m_ClipBindingConstant.pptrCurveMapping;
    // The size is in bytes, not elements, and is stored that way in the maps. An empty table
    // returns early and leaves the table fields as they were.
    const size_t bytes = table.size() * sizeof(table[0]);
    if (bytes == 0)
        return true;
    auto* copy = AllocateArray<uint8_t>(allocator, bytes, alignof(int32_t));
    if (!copy)
        return false;
    std::memcpy(copy, table.data(), bytes);
    maps.m_IntegerTable = copy;
    maps.m_IntegerTableSize = uint32_t(bytes);
    return true;
}


// Clears ok on failure but does not set it to true, so one flag can gather the results of several
// calls. An empty source gives a null list with count zero and is no failure.
void CopyList(GenericBinding*& destination, uint64_t& count, const std::vector<GenericBinding>& source,
              memory::Allocator& allocator, bool& ok)
{
    count = source.size();
    destination = AllocateArray<GenericBinding>(allocator, source.size(), 4);
    if (source.empty())
        return;
    if (!destination)
    {
        ok = false;
        // Keeps count and pointer in step: a null list must not claim elements.
        count = 0;
        return;
    }
    std::copy(source.begin(), source.end(), destination);
}

// Picks the bytes and length of the mask group for one value type. Null with a zero count tells
// the caller that the type has no group.
uint8_t* MaskGroup(ValueArrayMask& mask, uint32_t type, uint32_t& count)
{
    switch (type)
    {
        case kIntType: count = mask.m_IntCount; return mask.m_IntValues.Get();
        case kFloatType: count = mask.m_FloatCount; return mask.m_FloatValues.Get();
        case kPositionType: count = mask.m_PositionCount; return mask.m_PositionValues.Get();
        case kQuaternionType: count = mask.m_QuaternionCount; return mask.m_QuaternionValues.Get();
        case kScaleType: count = mask.m_ScaleCount; return mask.m_ScaleValues.Get();
        default: count = 0; return nullptr;
    }
}

bool Included(const ValueConstant& value, const SkeletonMask* skeletonMask)
{
    // Without a skeleton mask, or with an empty one, nothing is filtered out. Float values pass in
    // any case, since their IDs are attributes and not transform paths.
    if (!skeletonMask || skeletonMask->m_Count == 0 || value.m_Type == kFloatType)
        return true;
    for (uint32_t i = 0; i < skeletonMask->m_Count; ++i)
    {
        const SkeletonMaskElement& element = skeletonMask->m_Data[i];
        // One matching element with a positive weight is enough; an element of weight zero does
        // not include its path. A value with ID 0 matches no particular path: it passes as soon as
        // some element has a positive weight.
        if (element.m_Weight > 0 && (element.m_PathHash == value.m_ID || value.m_ID == 0))
            return true;
    }
    return false;
}

// Needs the finished value list of the set, and a controller with at least as many layers as the
// set was created for. The caller ensures both by building the set from the same controller first.
bool BuildLayerMasks(AnimationSet& set, const ControllerConstant& constant, memory::Allocator& allocator)
{
    const ValueArrayConstant& values = *set.m_ValuesConstant;
    for (uint32_t layer = 0; layer < set.m_LayerCount; ++layer)
    {
        ValueArrayMask* mask = CreateValueArrayMask(values, allocator);
        if (!mask)
            return false;
        // The set takes the mask before it is filled, so a failure on a later layer leaves this
        // one reachable through the set that the caller destroys.
        set.m_LayerMasks[layer] = mask;
        const LayerConstant* layerConstant = constant.m_LayerArray[layer].Get();
        const SkeletonMask* skeletonMask = layerConstant ? layerConstant->m_SkeletonMask.Get() : nullptr;
        for (uint32_t i = 0; i < values.m_Count; ++i)
        {
            const ValueConstant& value = values.m_ValueArray[i];
            uint32_t groupCount = 0;
            uint8_t* group = MaskGroup(*mask, value.m_Type, groupCount);
            // m_Index counts within the value's own kind, so it addresses the group and not the
            // whole value list; the bound check keeps the write inside that group.
            if (group && value.m_Index < groupCount)
                group[value.m_Index] = Included(value, skeletonMask) ? 1 : 0;
        }
    }
    return true;
}
} // namespace

// Adding these counts over a clip's bindings in order gives the curve each binding starts at. It
// must see the binding's own attribute, since quaternion and Euler forms share a slot but differ
// in length, 4 against 3.
uint32_t GetBindingCurveCount(const GenericBinding& binding)
{
    if (!IsTransformBinding(binding))
        return 1;
    switch (binding.attribute)
    {
        case kBindTransformPosition:
        case kBindTransformScale:
        case kBindTransformEuler: return 3;
        case kBindTransformRotation: return 4;
        default: return 1;
    }
}

// Works in a fixed order: merge, sort, hand out slots, map each clip, write the value list, then
// link parameters. The clips' binding arrays must not change during the call, because entries and
// sources point into them.
AnimationSetBindings* BuildAnimationSetBindings(AnimationClip* const* clips, size_t clipCount, uint32_t layerCount,
                                                const ValueArrayConstant* parameters, memory::Allocator& allocator)
{
    const uint32_t parameterCount = parameters ? parameters->m_Count : 0;
    AnimationSet* set = CreateAnimationSet(uint32_t(clipCount), layerCount, parameterCount, allocator);
    if (!set)
        return nullptr;
    set->m_RootMotionIndex = 4;

    // The muscle clip and bindings of each taking part clip, a null muscle clip for the others.
    ScratchArray<BindingMergeSource, kStackClipCount> sourceScratch{int32_t(clipCount)};
    BindingMergeSource* sources = sourceScratch.Data();
    for (size_t c = 0; c < clipCount; ++c)
    {
        set->m_Clips[c].m_Clip = nullptr;
        const ClipMuscleConstant* muscleClip = clips[c] ? clips[c]->GetMuscleClip() : nullptr;
        // A muscle clip without curve data is treated like a missing clip: it adds no bindings and
        // gets no maps, but its place in the clip array stays, so later clips keep their index.
        if (muscleClip && muscleClip->m_Clip.IsNull())
            muscleClip = nullptr;
        sources[c] = {muscleClip, muscleClip ? &clips[c]->m_ClipBindingConstant.genericBindings : nullptr};
        if (!muscleClip)
            continue;
        set->m_Clips[c].m_Clip = muscleClip;
        // One used motion slot in one clip raises the flag for the whole set; -1 marks an unused
        // slot.
        for (int32_t slot = 0; slot < kMotionCurveSlots; ++slot)
            if (muscleClip->m_IndexArray[slot] != -1)
                set->m_HasMotionCurves = true;
    }


    // Merge: one entry a distinct property, the first binding met standing for it.
    std::vector<BindingMergeEntry> entries;
    BindingMergeMap lookup;
    PrepareMergeMap(lookup);
    MergeClipBindings(sources, clipCount, entries, lookup);

    // Indices are sorted and the entries stay put, because the lookup map names entries by
    // position. Moving the entries themselves would make the clip pass below read the wrong ones.
    std::vector<uint32_t> order(entries.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return SortsBefore(entries[a], entries[b]); });

    TypeCounters counts;
    std::vector<GenericBinding> floatBindings, objectReferenceBindings;
    std::vector<TransformBinding> transformBindings;
    std::vector<float> constantValues;
    uint64_t animatedTransformCount = 0;
    for (uint32_t i : order)
    {
        // Taken by reference: the type and index written here are what the clip pass reads back
        // later.
        BindingMergeEntry& entry = entries[i];
        const GenericBinding& binding = *entry.binding;
        if (IsTransformBinding(binding))
            entry.type = TransformValueType(binding.attribute);
        else if (binding.isPPtrCurve)
            entry.type = kIntType;
        else if (IsMuscleBinding(binding))
            entry.type = kNoneType;
        else
            entry.type = kFloatType;
        // The total before the increment is the slot, so the third float in sorted order gets slot
        // 2. Muscles and unknown transform channels get -1.
        entry.index = entry.type == kNoneType ? -1 : int32_t(counts.Of(entry.type)++);

        if (IsTransformBinding(binding))
        {
            transformBindings.push_back({binding.path, int32_t(binding.attribute)});
            // Animated entries sort first, so the list size at the last animated transform is the
            // length of the animated front part. With an animated rotation followed by a constant
            // position the count stays 1, and the position adds its 3 floats to the constant
            // values.
            if (entry.state == kMergeAnimated)
                animatedTransformCount = transformBindings.size();
            else
                constantValues.insert(constantValues.end(), entry.values, entry.values + GetBindingCurveCount(binding));
        }
        else if (entry.type == kIntType)
            objectReferenceBindings.push_back(binding);
        else if (entry.type == kFloatType)
            floatBindings.push_back(binding);
    }

    // Each clip's maps from the slots to its curves.
    bool ok = true;
    for (size_t c = 0; c < clipCount && ok; ++c)
    {
        const ClipMuscleConstant* muscleClip = sources[c].muscleClip;
        if (!muscleClip)
            continue;
        AnimationSetClip& setClip = set->m_Clips[c];
        ClipValueBindings& maps = setClip.m_Bindings;
        ok = AllocateClipMaps(maps, counts, allocator) && CopyObjectReferenceTable(maps, *clips[c], allocator);
        // Curve numbers follow the clip's own binding order, not the sorted one. A rotation
        // followed by a position gives start curves 0 and 4.
        uint32_t curve = 0;
        uint32_t usedCurves = 0;
        for (const GenericBinding& binding : clips[c]->m_ClipBindingConstant.genericBindings)
        {
            // The find result is used without a check for a miss, which relies on the merge having
            // entered each binding of the clips that take part.
            const BindingMergeEntry& entry = entries[lookup.find(&binding)->second];
            const uint32_t slot = uint32_t(entry.index);
            // After a failed allocation some maps may be null, so the type is forced to none and
            // nothing is written. The cases also skip entries with index -1, whose slot number
            // would be huge.
            switch (ok ? entry.type : kNoneType)
            {
                case kFloatType: const_cast<int16_t*>(maps.m_FloatCurves)[slot] = CurveEntry(curve); break;
                case kIntType: const_cast<int16_t*>(maps.m_IntCurves)[slot] = CurveEntry(curve); break;
                case kPositionType: const_cast<int16_t*>(maps.m_PositionCurves)[slot] = CurveEntry(curve); break;
                case kScaleType: const_cast<int16_t*>(maps.m_ScaleCurves)[slot] = CurveEntry(curve); break;
                case kQuaternionType:
                    // Looks at this clip's binding and not at the entry's, which may come from
                    // another clip that holds the same rotation in the other form.
                    if (binding.attribute == kBindTransformRotation)
                        const_cast<int16_t*>(maps.m_QuaternionCurves)[slot] = CurveEntry(curve);
                    else
                    {
                        const_cast<int16_t*>(maps.m_EulerCurves)[slot] = CurveEntry(curve);
                        // The custom type of an Euler binding carries its rotation order with an
                        // offset of 10, so 12 is stored as order 2.
                        const_cast<int16_t*>(maps.m_RotationOrders)[slot] = int16_t(binding.customType - 10);
                    }
                    break;
                default: break;
            }
            // Advances for bindings without a slot too. A muscle's curve still takes up a place,
            // and skipping it would shift the start of each binding after it.
            curve += GetBindingCurveCount(binding);
            // Ends up just past the last animated binding, so constant curves at the tail are left
            // out of the used count, while constant ones lying before an animated binding are
            // included.
            if (entry.state == kMergeAnimated)
                usedCurves = curve;
        }
        // Humanoid curves are reached through this table and not through the maps, so the used
        // count must cover the highest one as well. A table full of -1 adds nothing, as -1 + 1 is
        // 0.
        int32_t lastHumanoidCurve = -1;
        for (int32_t slot : muscleClip->m_IndexArray)
            lastHumanoidCurve = std::max(lastHumanoidCurve, slot);
        setClip.m_UsedCurveCount = std::max(usedCurves, uint32_t(lastHumanoidCurve + 1));
    }

    // The set's values: floats, object references, then transforms, each kind counted apart.
    const size_t valueCount = floatBindings.size() + objectReferenceBindings.size() + transformBindings.size();
    set->m_ValuesConstant = ok ? CreateValueArrayConstant(kFloatType, uint32_t(valueCount), allocator) : nullptr;
    if (set->m_ValuesConstant && set->m_ValuesConstant->m_Count == valueCount)
    {
        ValueConstant* value = set->m_ValuesConstant->m_ValueArray.Get();
        for (uint32_t i = 0; i < floatBindings.size(); ++i, ++value)
            *value = {floatBindings[i].attribute, 0, kFloatType, i};
        for (uint32_t i = 0; i < objectReferenceBindings.size(); ++i, ++value)
            *value = {objectReferenceBindings[i].attribute, 0, kIntType, i};
        // Counting again from zero gives the same indices as the first pass, since the list kept
        // the sorted order and only transforms use these kinds. Position, position, rotation get
        // 0, 1, 0.
        TypeCounters transformCounts;
        for (const TransformBinding& transform : transformBindings)
        {
            const uint32_t type = TransformValueType(uint32_t(transform.attribute));
            *value++ = {transform.path, 0, type, transformCounts.Of(type)++};
        }
    }
    else
        ok = false;

    if (ok && parameters)
    {
        // A parameter is tied to a float slot by ID, and only bindings of the Animator class
        // qualify; a float on another class with the same attribute is left alone. Parameters
        // without a match keep the index the set was created with.
        for (uint32_t i = 0; i < floatBindings.size(); ++i)
            if (floatBindings[i].classID == kClassID_Animator)
            {
                const int32_t parameter = FindValueIndex(parameters, floatBindings[i].attribute);
                if (parameter >= 0)
                    set->m_Indices[parameter] = int32_t(i);
            }
    }
    if (ok)
    {
        const int32_t gravity = FindValueIndex(set->m_ValuesConstant, GetValueNameID(kGravityWeightValueName));
        // The search gives a position in the whole value list, while the field holds the index
        // within the value's kind, or -1 when no clip animates it.
        set->m_GravityWeightIndex = gravity >= 0 ? int32_t(set->m_ValuesConstant->m_ValueArray[gravity].m_Index) : -1;
    }

    // Up to this point the set is owned by this function alone and is destroyed directly. From the
    // next assignment on the bindings own it, and failures go through their destroy function.
    auto* bindings = ok ? allocator.Construct<AnimationSetBindings>() : nullptr;
    if (!bindings)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    bindings->animationSet = set;
    CopyList(bindings->floatBindings, bindings->floatBindingCount, floatBindings, allocator, ok);
    CopyList(bindings->objectReferenceBindings, bindings->objectReferenceBindingCount, objectReferenceBindings,
             allocator, ok);
    bindings->animatedTransformCount = animatedTransformCount;
    bindings->transformBindingCount = transformBindings.size();
    bindings->transformBindings = AllocateArray<TransformBinding>(allocator, transformBindings.size(), 4);
    bindings->constantValueCount = constantValues.size();
    bindings->constantValues = AllocateArray<float>(allocator, constantValues.size(), 4);
    // Checked once after all requests: lists that did succeed are already stored in the bindings,
    // so the destroy call finds and frees them.
    if (!ok || (!transformBindings.empty() && !bindings->transformBindings) ||
        (!constantValues.empty() && !bindings->constantValues))
    {
        DestroyAnimationSetBindings(bindings, allocator);
        return nullptr;
    }
    std::copy(transformBindings.begin(), transformBindings.end(), bindings->transformBindings);
    std::copy(constantValues.begin(), constantValues.end(), bindings->constantValues);
    return bindings;
}

// For clips played without a controller: one layer and no parameters to link. Layer masks are not
// built on this path.
AnimationSetBindings* BuildClipAnimationSetBindings(AnimationClip* const* clips, size_t clipCount,
                                                    memory::Allocator& allocator)
{
    return BuildAnimationSetBindings(clips, clipCount, 1, nullptr, allocator);
}

AnimationSetBindings* BuildControllerAnimationSetBindings(const ControllerConstant* constant,
                                                          const dynamic_array<PPtr<AnimationClip>>& clips,
                                                          memory::Allocator& allocator)
{
    if (!constant)
        return nullptr;
    std::vector<AnimationClip*> resolved(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        resolved[i] = clips[i].Dereference();
    // The layer count handed in here is what lets the mask step index the controller's layers by
    // the set's layer number.
    AnimationSetBindings* bindings = BuildAnimationSetBindings(resolved.data(), resolved.size(), constant->m_LayerCount,
                                                               constant->m_Values.Get(), allocator);
    if (bindings && !BuildLayerMasks(*bindings->animationSet, *constant, allocator))
    {
        DestroyAnimationSetBindings(bindings, allocator);
        return nullptr;
    }
    return bindings;
}

// Also handles half-built bindings, where lists not yet allocated are null and get skipped. The
// block itself goes last, since the set pointer is read from it.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator)
{
    if (!bindings)
        return;
    for (void* block : {static_cast<void*>(bindings->floatBindings), static_cast<void*>(bindings->objectReferenceBindings),
                        static_cast<void*>(bindings->transformBindings), static_cast<void*>(bindings->constantValues)})
        if (block)
            allocator.Deallocate(block);
    DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
} // namespace pelvaro::animation

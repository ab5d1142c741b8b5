// The stored form of a clip (version 6) in every transfer kind: the flags, the rotation curves
// plain or compressed as the clip is marked, the other curves, sampling, bounds, the muscle clip
// constant with its size, the binding constant and the events. The checked read also converts
// older clips and rebuilds the transform and animator bindings the muscle clip's values name.
#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/ConstantTransfer.h"
#include "Runtime/Animator/Evaluation/ValueNames.h"
#include "Runtime/Meshes/PackedBitVectorTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(AnimationClip)

namespace
{
constexpr int32_t kClipVersion = 6;
// Meta flags the stored form gives its fields.
constexpr uint32_t kClipFlagField = 16;
constexpr uint32_t kCurveListField = 1;
// The collecting walk that looks for unused assets needs no compressed curves.
constexpr uint32_t kTransferLeavesOutCompressedCurves = kTransferCollectForUnload;

template <class TransferFunction>
constexpr bool kIsJsonKind =
    std::is_same_v<TransferFunction, JsonWriteTransfer> || std::is_same_v<TransferFunction, JsonReadTransfer>;

// Clips of version 4 and older named the root transform's curves after the motion.
constexpr std::pair<const char*, const char*> kRootCurveRenames[] = {
    {"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
    {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"},
};
} // namespace

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClipVersion);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kClipFlagField);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kClipFlagField);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kCurveListField);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kCurveListField);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kCurveListField);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kCurveListField);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kCurveListField);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        ConvertStoredForm(transfer);
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        AppendMuscleClipBindings();
    transfer.Transfer(m_Events, "m_Events", kCurveListField);
}

template <class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    // References are all the remap walk visits; rotation curves hold none.
    if constexpr (!pelvaro::kIsRemapKind<TransferFunction>)
    {
        const bool withCompressed = !(m_Compressed && transfer.HasFlag(kTransferLeavesOutCompressedCurves));
        std::vector<QuaternionCurve> plain;
        std::vector<CompressedAnimationCurve> compressed;
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kCurveListField);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kCurveListField);
            return;
        }
        // A compressed clip keeps its rotations only in the compressed records.
        transfer.Transfer(plain, "m_RotationCurves", kCurveListField);
        if (!withCompressed)
            return;
        if constexpr (!TransferFunction::kIsReading && !pelvaro::kIsTypeTreeKind<TransferFunction>)
            CompressRotationCurves(compressed);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kCurveListField);
        if constexpr (TransferFunction::kIsReading)
        {
            bool found = true;
            if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
                found = transfer.DidReadLastField();
            if (found)
                DecompressRotationCurves(compressed);
        }
    }
}

template <class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    // The constant is a blob of the binary forms; the text forms leave it out.
    if constexpr (!kIsJsonKind<TransferFunction>)
        pelvaro::animation::TransferConstant(transfer, m_Allocator, m_MuscleClip, "m_MuscleClip", m_MuscleClipSize,
                                             "m_MuscleClipSize");
}

void AnimationClip::ConvertStoredForm(CheckedReadTransfer& transfer)
{
    if (transfer.IsVersionAtMost(4) && !IsHumanMotion())
        for (FloatCurve& curve : m_FloatCurves)
            if (curve.classID == kClassID_Animator)
                for (const auto& [before, after] : kRootCurveRenames)
                    if (curve.attribute == before)
                        curve.attribute = after;
    if (transfer.IsVersionAtMost(5))
    {
        int32_t animationType = 1;
        transfer.Transfer(animationType, "m_AnimationType");
        m_Legacy = animationType == 1;
    }
}

void AnimationClip::AppendMuscleClipBindings()
{
    const pelvaro::animation::ClipMuscleConstant* muscleClip = GetMuscleClip();
    const pelvaro::animation::Clip* clip = muscleClip ? muscleClip->m_Clip.Get() : nullptr;
    const pelvaro::ValueArrayConstant* values = clip ? clip->m_Binding.Get() : nullptr;
    if (!values || values->m_Count == 0)
        return;
    const uint32_t positionID = pelvaro::GetValueNameID(pelvaro::kPositionXValueName);
    const uint32_t rotationID = pelvaro::GetValueNameID(pelvaro::kQuaternionXValueName);
    const uint32_t scaleID = pelvaro::GetValueNameID(pelvaro::kScaleXValueName);

    dynamic_array<GenericBinding> derived(kMemTempAlloc);
    for (uint32_t i = 0; i < values->m_Count;)
    {
        const pelvaro::ValueConstant& value = values->m_ValueArray.Get()[i];
        GenericBinding binding;
        if (value.m_TypeID == positionID || value.m_TypeID == rotationID || value.m_TypeID == scaleID)
        {
            binding.path = value.m_ID;
            binding.classID = kClassID_Transform;
            binding.attribute = value.m_TypeID == positionID ? kBindTransformPosition
                                : value.m_TypeID == rotationID ? kBindTransformRotation
                                                               : kBindTransformScale;
            i += value.m_TypeID == rotationID ? 4 : 3;
        }
        else
        {
            binding.attribute = value.m_ID;
            binding.classID = kClassID_Animator;
            i += 1;
        }
        derived.push_back(binding);
    }
    // Bindings stored by an earlier save already end with these: appending them again would
    // double them at every save and load.
    dynamic_array<GenericBinding>& bindings = m_ClipBindingConstant.genericBindings;
    if (bindings.size() >= derived.size() &&
        std::equal(derived.begin(), derived.end(), bindings.end() - std::ptrdiff_t(derived.size())))
        return;
    for (const GenericBinding& binding : derived)
        bindings.push_back(binding);
}

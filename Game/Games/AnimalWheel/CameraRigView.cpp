/*
 * Moves the wheel's camera with tweens on two transforms: the parent pivot turns towards a slot,
 * while the rig itself travels between poses. The pose moves run as one sequence held in
 * `m_Moves`, and a new one kills the one before. Pivot turns are tweens of their own outside that
 * sequence, so a reset has to stop both kinds.
 */
#include "Game/Games/AnimalWheel/CameraRigView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kRigTag = "WheelCameraRig";

// A pose holds the local position in its first three numbers and the Euler angles in the last
// three.
KolviEngine::Vector3 PosePosition(const std::array<float, 6>& pose)
{
    return KolviEngine::Vector3(pose[0], pose[1], pose[2]);
}

KolviEngine::Vector3 PoseEuler(const std::array<float, 6>& pose)
{
    return KolviEngine::Vector3(pose[3], pose[4], pose[5]);
}
} // namespace

KV_REFLECT(WheelCameraRig, "Kolvi.Game.AnimalWheel", "WheelCameraRig", GameCore::kGameAssembly)
{
    KV_F(pivot);
    KV_F(homePosition);
    KV_F(homeEuler);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    b.Trace(&WheelCameraRig::m_Moves);
}

void WheelCameraRig::OnDestroy()
{
    Replace(nullptr);
    // Only the installed rig clears the slot, so a rig installed after this one stays in place.
    if (Instance() == this)
        Install(nullptr);
}

void WheelCameraRig::Start()
{
    pivot = get_transform()->get_parent();
    ResetPose();
}

// For example, camera slot 5 gives 75 degrees, and camera slot 20 counts back from 24 to 4 steps
// and gives -60. Both callers take 0 to mean that the pivot is left as it is.
float WheelCameraRig::SlotTurn(int32_t slot)
{
    const int32_t b = WheelUtil::Instance().MapSlot(slot);
    if (b == 0)
        return 0.0f;
    const int32_t c = b < 11 ? b : 24 - b;
    return b < 18 ? 15.0f * float(c) : -15.0f * float(c);
}

void WheelCameraRig::TurnToSlot(int32_t slot, float duration)
{
    const float turn = SlotTurn(slot);
    if (turn == 0.0f || !pivot)
        return;
    Tweening::DOLocalRotate(pivot.Get(), KolviEngine::Vector3(0.0f, -turn, 0.0f), duration)
        ->SetEase(kTurnEase)
        ->SetDelay(kTurnDelay);
}

void WheelCameraRig::SnapToSlot(int32_t slot)
{
    const float turn = SlotTurn(slot);
    if (turn != 0.0f && pivot)
        pivot->set_localEulerAngles(KolviEngine::Vector3(0.0f, -turn, 0.0f));
}

bool WheelCameraRig::AppendPose(Tweening::Sequence& sequence, const char* name,
                                const std::optional<std::array<float, 6>>& pose, float duration)
{
    if (!pose)
    {
        GameCore::Log(std::string("The camera has no ") + name + " pose: not moved", kRigTag);
        return false;
    }
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // The turn is joined to the move, so both run together over `duration`.
    sequence.Append(Tweening::DOLocalMove(own.Get(), PosePosition(*pose), duration).Get());
    sequence.Join(Tweening::DOLocalRotate(own.Get(), PoseEuler(*pose), duration).Get());
    return true;
}

void WheelCameraRig::MoveToCloseUp(AnimalWheel::WheelAnimal* animal, float duration, float delay)
{
    const sr::Ref<Tweening::Sequence> moves = Tweening::MakeSequence();
    moves->AppendInterval(delay);
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    if (auto* figure = dynamic_cast<KolviEngine::Component*>(animal))
    {
        // The turn that faces the figure from where the rig stands, in the rig's parent's space.
        const KolviEngine::Vector3 toFigure = figure->get_transform()->get_position() - own->get_position();
        // The look rotation is in world space but the tween is local, so the parent's rotation is
        // taken out; otherwise a turned pivot would make the rig miss the figure.
        KolviEngine::Quaternion facing = KolviEngine::Quaternion::LookRotation(toFigure);
        if (const sr::Ref<KolviEngine::Transform> parent = own->get_parent())
            facing = KolviEngine::Quaternion::Inverse(parent->get_rotation()) * facing;
        moves->Append(Tweening::DOLocalRotate(own.Get(), facing.get_eulerAngles(), kLookSeconds).Get());
    }
    // The new sequence takes over only when the pose exists. Without one it is killed, look
    // included, and the moves already running go on. With a delay of 1 and a duration of 2, the
    // look runs from 1 to 1.5 seconds and the move from 1.5 to 3.5.
    if (AppendPose(*moves, "close-up", WheelCameraTable::closeUpPose, duration))
        Replace(moves);
    else
        moves->Kill();
}

void WheelCameraRig::MoveToOverview(float duration)
{
    const sr::Ref<Tweening::Sequence> moves = Tweening::MakeSequence();
    if (AppendPose(*moves, "overview", WheelCameraTable::overviewPose, duration))
        Replace(moves);
    else
        moves->Kill();
}

void WheelCameraRig::ResetPose()
{
    // Everything running is stopped before the pose is set, since a live tween would overwrite it
    // in a later frame.
    Replace(nullptr);
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    Tweening::DOKill(own.Get());
    if (pivot)
    {
        Tweening::DOKill(pivot.Get());
        pivot->set_localEulerAngles(KolviEngine::Vector3(0.0f, 0.0f, 0.0f));
    }
    own->set_localPosition(homePosition);
    own->set_localEulerAngles(homeEuler);
}

void WheelCameraRig::Replace(const sr::Ref<Tweening::Sequence>& sequence)
{
    if (m_Moves)
        m_Moves->Kill();
    m_Moves = sequence;
}
} // namespace AnimalWheel::Scene

/*
 * Shakes cameras by overriding their world-to-camera matrices, so their transforms are never
 * moved. The static calls go to the instance enabled last and do nothing when there is none. A
 * shake runs one coroutine per camera; each keeps its own state in that camera's entry, and the
 * matrix is built from the average of the entry's states, so overlapping shakes blend. A shake
 * ends by itself, is cut off at once, or is eased back by ReturnRoutine. GuiRect is shared by all
 * cameras and carries the matching offset for GUI drawn between the Begin and End calls.
 */
#include "Game/Core/Common/CameraShake.h"

#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace GameCore
{
using KolviEngine::Camera;
using KolviEngine::Mathf;
using KolviEngine::Matrix4x4;
using KolviEngine::Quaternion;
using KolviEngine::Vector2;
using KolviEngine::Vector3;

namespace
{
// One full turn of the sine in radians, the phase at which a shake cycle is complete.
constexpr float kCycle = 6.2831855f;
// The normal view looks along -z; a shake enlarges it by a tenth.
constexpr Vector3 kViewScale{1, 1, -1};
constexpr Vector3 kShakenViewScale{1.1f, 1.1f, -1.1f};

void RaiseShakeEvent(const sr::Ref<SimpleCallback>& handlers)
{
    // The copy keeps the handlers alive if one of them changes the field during the call. No
    // handlers means nothing to do.
    if (const sr::Ref<SimpleCallback> copy = handlers)
        copy->Invoke();
}

Vector3 TopOfColumn(const Matrix4x4& m, int32_t column)
{
    const KolviEngine::Vector4 c = m.GetColumn(column);
    return {c.x, c.y, c.z};
}
} // namespace

KV_REFLECT(CameraShakeState, kCoreNamespace, "CameraShakeState", kGameAssembly)
{
    KV_F(startPosition);
    KV_F(startRotation);
    KV_F(positionOffset);
    KV_F(rotationOffset);
}

// The offsets start out as the camera's pose and are only placeholders: ShakeRoutine overwrites
// them before it averages, with no yield in between.
CameraShakeState::CameraShakeState(const Vector3& position, const Quaternion& rotation, const Vector2& gui)
    : startPosition(position), startRotation(rotation), startGuiOffset(gui), positionOffset(position),
      rotationOffset(rotation), guiOffset(gui)
{
}

sr::StaticRef<CameraShake> CameraShake::Instance;

KV_REFLECT(CameraShake, kCoreNamespace, "CameraShake", kGameAssembly)
{
    b.Attr<KolviEngine::ComponentMenuAttribute>(sr::String::FromUtf8(kComponentMenuPath).Get());
    KV_F(ShakeCount);
    KV_F(PositionAxes);
    KV_F(RotationAxes);
    KV_F(Amplitude);
    KV_F(Speed);
    KV_F(Decay);
    KV_F(GuiFactor);
    KV_F(ScaleWithTimeScale);
    KV_F(ShakeBegan);
    KV_F(AllShakesEnded);
    b.Trace(&CameraShake::Cameras);
    b.Trace(&CameraShake::m_Entries);
    b.Trace(&CameraShake::m_ReturnStartOffsets);
    b.Trace(&CameraShake::m_ReturnStartRotations);
    KV_M(OnEnable);
}

void CameraShake::OnEnable()
{
    // Cameras that are already listed are kept. Otherwise the component's own camera is taken, and
    // failing that the main one. With none at all the instance is still installed, but a shake
    // then has no camera to run on.
    if (Cameras.empty())
        if (const sr::Ref<Camera> own = GetComponent<Camera>(); KolviEngine::Object::IsTruthy(own.Get()))
            Cameras.push_back(own);
    if (Cameras.empty())
        if (const sr::Ref<Camera> main = Camera::get_main(); KolviEngine::Object::IsTruthy(main.Get()))
            Cameras.push_back(main);
    if (Cameras.empty())
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(kNoCameraText)));
    Instance = sr::Ref<CameraShake>(this);
}

void CameraShake::Shake()
{
    // The local reference keeps the component alive for the whole call, even if a handler replaces
    // Instance.
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->StartShake();
}

void CameraShake::Shake(const sr::Ref<SimpleCallback>& onDone)
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->StartShake(onDone);
}

void CameraShake::Shake(const ShakeSettings& settings, const sr::Ref<SimpleCallback>& onDone)
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->StartShake(settings, onDone);
}

bool CameraShake::IsShaking()
{
    const sr::Ref<CameraShake> shake = Instance;
    return shake && shake->m_Shaking;
}

bool CameraShake::IsCancelling()
{
    const sr::Ref<CameraShake> shake = Instance;
    return shake && shake->m_Cancelling;
}

void CameraShake::Cancel()
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->CancelShake();
}

void CameraShake::Cancel(float seconds)
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->CancelShake(seconds);
}

void CameraShake::BeginShakeGui()
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->BeginGui();
}

void CameraShake::EndShakeGui()
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->EndGui();
}

void CameraShake::BeginShakeGuiLayout()
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->BeginGuiLayout();
}

void CameraShake::EndShakeGuiLayout()
{
    if (const sr::Ref<CameraShake> shake = Instance)
        shake->EndGuiLayout();
}

ShakeSettings CameraShake::FieldSettings() const
{
    // The values are matched by position, so their order has to follow ShakeSettings. The result
    // is a snapshot: changing the fields later does not affect a shake that is running.
    return {ShakeCount, PositionAxes, RotationAxes, Amplitude, Speed, Decay, GuiFactor, ScaleWithTimeScale};
}

void CameraShake::StartShake()
{
    StartShake(FieldSettings(), nullptr);
}

void CameraShake::StartShake(const sr::Ref<SimpleCallback>& onDone)
{
    StartShake(FieldSettings(), onDone);
}

void CameraShake::StartShake(const ShakeSettings& settings, const sr::Ref<SimpleCallback>& onDone)
{
    // One seed for the whole call, so all cameras shake in the same directions. Each camera's
    // routine invokes onDone itself: two cameras mean two calls.
    const Vector3 seed = KolviEngine::Random::get_insideUnitSphere();
    // A copy: a routine's first step runs inside StartCoroutine.
    const sr::Vector<sr::Ref<Camera>> cameras = Cameras;
    for (const sr::Ref<Camera>& camera : cameras)
        StartCoroutine(ShakeRoutine(camera, seed, settings, onDone));
}

void CameraShake::CancelShake()
{
    if (!m_Shaking || m_Cancelling)
        return;
    m_Shaking = false;
    // The stopped routines never reach their endings, so neither onDone nor AllShakesEnded is
    // raised, and the bookkeeping has to be undone by hand below.
    StopAllCoroutines();
    for (const sr::Ref<Camera>& camera : Cameras)
    {
        // A count left at 1 would make the next shake go to 2 and end at 1, so it would never
        // reach the branch that resets the camera.
        for (CameraEntry& entry : m_Entries)
            if (entry.camera.Get() == camera.Get())
                entry.count = 0;
        ResetCamera(camera.Get());
    }
}

void CameraShake::CancelShake(float seconds)
{
    if (!m_Shaking || m_Cancelling)
        return;
    // Has to come before the start of ReturnRoutine, which it would otherwise stop as well.
    StopAllCoroutines();
    StartCoroutine(ReturnRoutine(seconds));
}

// Gives the view back to the transform and forgets the camera's states. The count is not touched;
// callers bring it to zero first.
void CameraShake::ResetCamera(Camera* camera)
{
    camera->ResetWorldToCameraMatrix();
    GuiRect.x = 0;
    GuiRect.y = 0;
    for (CameraEntry& entry : m_Entries)
        if (entry.camera.Get() == camera)
            entry.states.clear();
}

void CameraShake::FitGuiRectToScreen()
{
    // Only the size follows the screen. The position belongs to the running shake and must survive
    // this call.
    const float width = float(KolviEngine::Screen::get_width()), height = float(KolviEngine::Screen::get_height());
    if (GuiRect.width != width || GuiRect.height != height)
    {
        GuiRect.width = width;
        GuiRect.height = height;
    }
}

void CameraShake::BeginGui()
{
    FitGuiRectToScreen();
    KolviEngine::GUI::BeginGroup(GuiRect);
}

void CameraShake::EndGui()
{
    KolviEngine::GUI::EndGroup();
}

void CameraShake::BeginGuiLayout()
{
    FitGuiRectToScreen();
    KolviEngine::GUILayout::BeginArea(GuiRect);
}

void CameraShake::EndGuiLayout()
{
    KolviEngine::GUILayout::EndArea();
}

const CameraShake::CameraEntry* CameraShake::FindEntry(Camera* camera) const
{
    for (const CameraEntry& entry : m_Entries)
        if (entry.camera.Get() == camera)
            return &entry;
    return nullptr;
}

CameraShake::CameraEntry& CameraShake::EntryOf(Camera* camera)
{
    for (CameraEntry& entry : m_Entries)
        if (entry.camera.Get() == camera)
            return entry;
    // Adding an entry may move the others, so a reference from here or from FindEntry must not be
    // kept across a later call that can add one, nor across a yield.
    m_Entries.push_back({sr::Ref<Camera>(camera), 0, {}});
    return m_Entries.back();
}

int32_t CameraShake::CountOf(Camera* camera) const
{
    const CameraEntry* entry = FindEntry(camera);
    return entry ? entry->count : 0;
}

int32_t CameraShake::StateCountOf(Camera* camera) const
{
    const CameraEntry* entry = FindEntry(camera);
    return entry ? int32_t(entry->states.size()) : 0;
}

Vector3 CameraShake::AverageOffset(const sr::Vector<sr::Ref<CameraShakeState>>& states)
{
    Vector3 sum;
    for (const sr::Ref<CameraShakeState>& state : states)
        sum = sum + state->positionOffset;
    const float n = float(states.size());
    // Negated because the view matrix moves the world, not the camera: a camera going right sees
    // the world go left. Offsets of 1 and 3 average to -2. The list must not be empty, as n is the
    // divisor.
    return {-sum.x / n, -sum.y / n, -sum.z / n};
}

Vector2 CameraShake::AverageGuiOffset(const sr::Vector<sr::Ref<CameraShakeState>>& states)
{
    float x = 0, y = 0;
    for (const sr::Ref<CameraShakeState>& state : states)
    {
        x += state->guiOffset.x;
        y += state->guiOffset.y;
    }
    const float n = float(states.size());
    // Not negated here, since ShakeRoutine already stores guiOffset with its sign turned.
    return {x / n, y / n};
}

Quaternion CameraShake::AverageRotation(const sr::Vector<sr::Ref<CameraShakeState>>& states)
{
    Quaternion sum(0, 0, 0, 0);
    for (const sr::Ref<CameraShakeState>& state : states)
    {
        const Quaternion& q = state->rotationOffset;
        // q and -q are the same rotation, so each one is flipped to the side of the sum before it
        // is added; otherwise they could cancel out. The first meets a zero sum and is added
        // negated, which is harmless: two identities sum to w = -2 and normalise to w = -1, still
        // the identity.
        const float sign = Quaternion::Dot(q, sum) > 0 ? 1.0f : -1.0f;
        sum = {sum.x + sign * q.x, sum.y + sign * q.y, sum.z + sign * q.z, sum.w + sign * q.w};
    }
    const float length = std::sqrt(Quaternion::Dot(sum, sum));
    if (length > 0.0001f)
        return {sum.x / length, sum.y / length, sum.z / length, sum.w / length};
    // A sum this short has no usable direction and dividing by its length would blow up, so the
    // first state's rotation stands in.
    return states.front()->rotationOffset;
}

Quaternion CameraShake::NormalizeRotation(const Quaternion& q)
{
    // Needs a quaternion of non-zero length, which AverageRotation supplies by normalising its sum
    // or handing back a state's rotation.
    const float k = 1 / std::sqrt(Quaternion::Dot(q, q));
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

Quaternion CameraShake::RotationFromMatrix(const Matrix4x4& m)
{
    return Quaternion::LookRotation(TopOfColumn(m, 2), TopOfColumn(m, 1));
}

float CameraShake::PixelsPerUnit(KolviEngine::Transform* transform, Camera* camera)
{
    const Vector3 p = transform->get_position();
    const Vector3 screen = camera->WorldToScreenPoint(p - transform->get_forward() * 0.01f);
    // Steps one pixel vertically, downwards unless the point is already at or below the bottom
    // edge. The stepped point is taken back to the world and its distance measured in the
    // transform's own space; a length of 0.02 gives 50.
    const Vector3 stepped = screen.y > 0 ? screen - Vector3(0, 1, 0) : screen + Vector3(0, 1, 0);
    const Vector3 w = camera->ScreenToWorldPoint(stepped);
    const float length = (transform->InverseTransformPoint(p) - transform->InverseTransformPoint(w)).get_magnitude();
    // A degenerate projection has no step; its GUI offset would otherwise become infinite or NaN.
    return length > 0 && std::isfinite(length) ? 1 / length : 0.0f;
}

// The parameters are taken by value because the coroutine goes on after StartShake has returned,
// when references to its arguments would dangle.
sr::Enumerator CameraShake::ShakeRoutine(sr::Ref<Camera> camera, Vector3 seed, ShakeSettings settings,
                                         sr::Ref<SimpleCallback> onDone)
{
    if (m_Cancelling)
        co_yield nullptr;
    // The seed only picks a sign per axis: 0.7 gives 1, while 0.3 and -0.7 give -1.
    const float sx = seed.x > 0.5f ? 1.0f : -1.0f, sy = seed.y > 0.5f ? 1.0f : -1.0f, sz = seed.z > 0.5f ? 1.0f : -1.0f;
    if (!m_Shaking)
    {
        // Set before the event, so a handler that asks IsShaking gets true and one that starts
        // another shake does not raise ShakeBegan again.
        m_Shaking = true;
        RaiseShakeEvent(ShakeBegan);
    }
    ++EntryOf(camera.Get()).count;
    const float pixelsPerUnit = Cameras.empty() ? 0.0f : PixelsPerUnit(Cameras.front()->get_transform().Get(), Cameras.front().Get());
    const sr::Ref<KolviEngine::Transform> transform = camera->get_transform();
    int32_t remaining = settings.shakeCount;
    const float startAmplitude = settings.amplitude;
    float amplitude = startAmplitude, rotationAmplitude = 1;
    float cycleStart = KolviEngine::Time::get_time();
    // Read once, so a time scale that changes during the shake does not alter its strength.
    // Started at half speed, the shake has half the offsets.
    const float k = settings.scaleWithTimeScale ? KolviEngine::Time::get_timeScale() : 1.0f;
    const float guiAmplitude = k * (pixelsPerUnit * settings.guiFactor);
    const sr::Ref<CameraShakeState> state = sr::New<CameraShakeState>(
        transform->get_position(), transform->get_rotation(), Vector2(GuiRect.x, GuiRect.y));
    EntryOf(camera.Get()).states.push_back(state);
    const Vector3 a = settings.positionAxes, r = settings.rotationAxes;
    for (;;)
    {
        if (remaining < 1)
            break;
        // Besides running out of cycles, a shake ends once its rotation or its position has faded.
        // With a decay of 0.5 the rotation factor is 1/1024 after ten cycles, so a count of 20
        // stops there. Axes of zero, or a starting amplitude of zero, switch the matching test
        // off, so that a shake of rotation only is not ended by its unused position.
        if (r.get_sqrMagnitude() != 0 && rotationAmplitude <= 0.001f)
            break;
        if (a.get_sqrMagnitude() != 0 && startAmplitude != 0 && amplitude <= 0.001f)
            break;
        const float phase = (KolviEngine::Time::get_time() - cycleStart) * settings.speed;
        const float s = std::sin(phase), c = std::cos(phase);
        // Sine and cosine are mixed so that the axes do not swing in step. At phase 0 x and z are
        // 0 and y is at full amplitude; the rotation below does the reverse.
        state->positionOffset = {sx * s * a.x * amplitude * k, sy * c * a.y * amplitude * k, sz * s * a.z * amplitude * k};
        state->rotationOffset = Quaternion::get_identity() * Quaternion::Euler(sx * c * r.x * rotationAmplitude * k,
                                                                               sy * s * r.y * rotationAmplitude * k,
                                                                               sz * c * r.z * rotationAmplitude * k);
        state->guiOffset = {-sx * s * a.x * amplitude * guiAmplitude, -sy * c * a.y * amplitude * guiAmplitude};
        // Fetched again on every pass, because entries and states may have changed while the
        // routine was suspended.
        const sr::Vector<sr::Ref<CameraShakeState>>& states = EntryOf(camera.Get()).states;
        const Vector3 offset = AverageOffset(states);
        const Quaternion rotation = NormalizeRotation(AverageRotation(states));
        // The offset is applied after the world-to-local matrix, hence in the camera's own space,
        // so the shake follows a camera that moves. The override stays in force until
        // ResetWorldToCameraMatrix.
        camera->set_worldToCameraMatrix(Matrix4x4::TRS(offset, rotation, kShakenViewScale) *
                                        transform->get_worldToLocalMatrix());
        const Vector2 gui = AverageGuiOffset(states);
        GuiRect.x = gui.x;
        GuiRect.y = gui.y;
        // A cycle lasts 2π / speed seconds, about 0.63 s at speed 10. The amplitudes fade only
        // here, in steps between cycles, by the share that the decay leaves: 0.2 keeps 0.8.
        if (phase > kCycle)
        {
            cycleStart = KolviEngine::Time::get_time();
            const float keep = 1 - Mathf::Clamp01(settings.decay);
            amplitude *= keep;
            rotationAmplitude *= keep;
            --remaining;
        }
        co_yield nullptr;
    }
    CameraEntry& entry = EntryOf(camera.Get());
    // Other shakes still run on this camera, so only this routine's state is withdrawn and the
    // rest go on averaging without it. The last one out resets the camera instead, which clears
    // the whole list.
    if (--entry.count != 0)
    {
        for (auto it = entry.states.begin(); it != entry.states.end(); ++it)
            if (it->Get() == state.Get())
            {
                // The erase invalidates the iterator, so the loop has to be left at once.
                entry.states.erase(it);
                break;
            }
    }
    else
    {
        m_Shaking = false;
        ResetCamera(camera.Get());
        RaiseShakeEvent(AllShakesEnded);
    }
    if (onDone)
        onDone->Invoke();
}

sr::Enumerator CameraShake::ReturnRoutine(float duration)
{
    m_ReturnStartOffsets.clear();
    m_ReturnStartRotations.clear();
    // The copy fixes the order for the whole return: the start offsets and rotations are stored by
    // index in this list, even if Cameras changes between frames.
    const sr::Vector<sr::Ref<Camera>> cameras = Cameras;
    for (const sr::Ref<Camera>& camera : cameras)
    {
        const sr::Ref<KolviEngine::Transform> transform = camera->get_transform();
        // The view in force is the shake matrix times world-to-local, so multiplying by the
        // inverse of the latter leaves the shake part alone. Its column 3 is the offset to ease
        // away.
        const Matrix4x4 inForce = camera->get_worldToCameraMatrix() * Matrix4x4::Inverse(transform->get_worldToLocalMatrix());
        m_ReturnStartOffsets.push_back(TopOfColumn(inForce, 3));
        m_ReturnStartRotations.push_back(
            RotationFromMatrix(Matrix4x4::Inverse(inForce) * Matrix4x4::TRS(Vector3(), Quaternion::get_identity(), kViewScale)));
        for (CameraEntry& entry : m_Entries)
            if (entry.camera.Get() == camera.Get())
            {
                // CancelShake stopped the routines that would have counted themselves out, so
                // their traces are removed here.
                entry.count = 0;
                entry.states.clear();
            }
    }
    float elapsed = 0;
    // Kept apart from GuiRect, which is overwritten every frame; easing from its current value
    // would change the course of the return.
    const float startX = GuiRect.x, startY = GuiRect.y;
    // Makes both forms of CancelShake ignore further calls until the return is over. m_Shaking
    // stays true meanwhile.
    m_Cancelling = true;
    // A duration of zero or less skips the loop, and with it the division, and goes straight to
    // the reset. Halfway through, a GUI offset of 8 is down to 4.
    while (elapsed < duration)
    {
        const float f = elapsed / duration;
        for (size_t i = 0; i < cameras.size() && i < m_ReturnStartOffsets.size(); ++i)
        {
            GuiRect.x = Mathf::Lerp(startX, 0, f);
            GuiRect.y = Mathf::Lerp(startY, 0, f);
            const sr::Ref<KolviEngine::Transform> transform = cameras[i]->get_transform();
            const Vector3 offset = Vector3::Lerp(m_ReturnStartOffsets[i], Vector3(), f);
            const Quaternion rotation = Quaternion::Slerp(m_ReturnStartRotations[i], transform->get_rotation(), f);
            cameras[i]->set_worldToCameraMatrix(Matrix4x4::TRS(offset, rotation, kViewScale) *
                                                transform->get_worldToLocalMatrix());
        }
        elapsed += KolviEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    // The last step usually stops short of f = 1, so the plain view and a zero GUI offset are set
    // outright. Neither onDone nor AllShakesEnded is raised on this way out.
    for (const sr::Ref<Camera>& camera : cameras)
    {
        camera->ResetWorldToCameraMatrix();
        GuiRect.x = 0;
        GuiRect.y = 0;
    }
    m_Shaking = false;
    m_Cancelling = false;
}
} // namespace GameCore

#pragma once
// Shakes cameras without moving them: while a shake runs, each camera's view matrix is overridden
// every frame with a small camera-space translation and rotation, and a matching pixel offset is
// kept for immediate-mode GUI drawn between the begin and end calls. Several shakes on one camera
// are averaged. Other code reaches the scene's component through the class-level operations;
// without a registered component they do nothing (the shaking and cancelling answers are false).
#include <cstdint>

#include "Game/Core/Common/ComponentUtil.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace GameCore
{
// One running shake routine's offsets on its camera.
class CameraShakeState final : public sr::Object
{
    KV_CLASS(CameraShakeState, sr::Object)
public:
    CameraShakeState() = default;
    CameraShakeState(const KolviEngine::Vector3& position, const KolviEngine::Quaternion& rotation,
                     const KolviEngine::Vector2& guiOffset);

    KolviEngine::Vector3 startPosition;
    KolviEngine::Quaternion startRotation;
    KolviEngine::Vector2 startGuiOffset;
    KolviEngine::Vector3 positionOffset;
    KolviEngine::Quaternion rotationOffset;
    KolviEngine::Vector2 guiOffset;
};

// The settings of one shake.
struct ShakeSettings
{
    int32_t shakeCount;
    KolviEngine::Vector3 positionAxes;
    KolviEngine::Vector3 rotationAxes;
    float amplitude;
    float speed;
    float decay;
    float guiFactor;
    bool scaleWithTimeScale;
};

class CameraShake final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CameraShake, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kComponentMenuPath = "Utilities/Camera Shake";
    static constexpr const char* kNoCameraText = "CameraShake found no camera to shake";

    void OnEnable();

    // The class-level operations on the registered component.
    static void Shake();
    static void Shake(const sr::Ref<SimpleCallback>& onDone);
    static void Shake(const ShakeSettings& settings, const sr::Ref<SimpleCallback>& onDone = nullptr);
    static bool IsShaking();
    static bool IsCancelling();
    static void Cancel();
    static void Cancel(float seconds);
    static void BeginShakeGui();
    static void EndShakeGui();
    static void BeginShakeGuiLayout();
    static void EndShakeGuiLayout();
    static sr::Ref<CameraShake> get_Instance() { return Instance; }

    // One routine per camera, all from one random seed.
    void StartShake();
    void StartShake(const sr::Ref<SimpleCallback>& onDone);
    void StartShake(const ShakeSettings& settings, const sr::Ref<SimpleCallback>& onDone = nullptr);
    // Only while shaking and not cancelling: stops the routines (no end step, no callback) and
    // resets every camera.
    void CancelShake();
    // Only while shaking and not cancelling: carries the cameras back to rest over the time.
    void CancelShake(float seconds);
    void BeginGui();
    void EndGui();
    void BeginGuiLayout();
    void EndGuiLayout();
    bool get_IsShaking() const { return m_Shaking; }
    bool get_IsCancelling() const { return m_Cancelling; }
    void add_ShakeBegan(const sr::Ref<SimpleCallback>& h) { ShakeBegan = SimpleCallback::Combine(ShakeBegan, h); }
    void remove_ShakeBegan(const sr::Ref<SimpleCallback>& h) { ShakeBegan = SimpleCallback::Remove(ShakeBegan, h); }
    void add_AllShakesEnded(const sr::Ref<SimpleCallback>& h)
    {
        AllShakesEnded = SimpleCallback::Combine(AllShakesEnded, h);
    }
    void remove_AllShakesEnded(const sr::Ref<SimpleCallback>& h)
    {
        AllShakesEnded = SimpleCallback::Remove(AllShakesEnded, h);
    }
    // The camera's own view matrix back, no GUI offset, its states dropped.
    void ResetCamera(KolviEngine::Camera* camera);
    void FitGuiRectToScreen();

    // The routines running on a camera and their states (0 for a camera never shaken).
    int32_t CountOf(KolviEngine::Camera* camera) const;
    int32_t StateCountOf(KolviEngine::Camera* camera) const;

    // -(sum of the position offsets) / n.
    static KolviEngine::Vector3 AverageOffset(const sr::Vector<sr::Ref<CameraShakeState>>& states);
    // (sum of the GUI offsets) / n.
    static KolviEngine::Vector2 AverageGuiOffset(const sr::Vector<sr::Ref<CameraShakeState>>& states);
    static KolviEngine::Quaternion AverageRotation(const sr::Vector<sr::Ref<CameraShakeState>>& states);
    static KolviEngine::Quaternion NormalizeRotation(const KolviEngine::Quaternion& q);
    static KolviEngine::Quaternion RotationFromMatrix(const KolviEngine::Matrix4x4& m);
    // Pixels per local unit at the transform's depth, by a one-pixel vertical step; 0 when the
    // projection is degenerate (the step has no length).
    static float PixelsPerUnit(KolviEngine::Transform* transform, KolviEngine::Camera* camera);

    sr::Vector<sr::Ref<KolviEngine::Camera>> Cameras;
    int32_t ShakeCount = 2;
    KolviEngine::Vector3 PositionAxes{1, 1, 1};
    KolviEngine::Vector3 RotationAxes{1, 1, 1};
    float Amplitude = 0.1f;
    float Speed = 50;
    float Decay = 0.2f;
    float GuiFactor = 1;
    bool ScaleWithTimeScale = true;
    KolviEngine::Rect GuiRect;
    sr::Ref<SimpleCallback> ShakeBegan;
    sr::Ref<SimpleCallback> AllShakesEnded;

    static sr::StaticRef<CameraShake> Instance;

private:
    template<class>
    friend class sr::ClassBuilder;
    // The count and the states of one camera, found by identity.
    struct CameraEntry
    {
        sr::Ref<KolviEngine::Camera> camera;
        int32_t count = 0;
        sr::Vector<sr::Ref<CameraShakeState>> states;

        template<class Visitor>
        friend void TraceMember(CameraEntry& entry, Visitor& visitor)
        {
            sr::TraceMember(entry.camera, visitor);
            sr::TraceMember(entry.states, visitor);
        }
    };

    ShakeSettings FieldSettings() const;
    CameraEntry& EntryOf(KolviEngine::Camera* camera);
    const CameraEntry* FindEntry(KolviEngine::Camera* camera) const;
    sr::Enumerator ShakeRoutine(sr::Ref<KolviEngine::Camera> camera, KolviEngine::Vector3 seed, ShakeSettings settings,
                                sr::Ref<SimpleCallback> onDone);
    sr::Enumerator ReturnRoutine(float duration);

    bool m_Shaking = false;
    bool m_Cancelling = false;
    sr::Vector<CameraEntry> m_Entries;
    // The timed return's scratch: each camera's start offset and rotation, by index in Cameras.
    sr::Vector<KolviEngine::Vector3> m_ReturnStartOffsets;
    sr::Vector<KolviEngine::Quaternion> m_ReturnStartRotations;
};
} // namespace GameCore

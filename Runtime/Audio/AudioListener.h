#pragma once
// AudioListener (class 81): the ears of the scene. While registered with the audio manager it
// writes the kit's listener 0 from its transform (position, velocity, forward, up) each frame, or
// each fixed step under a rigidbody, and it puts the built-in filter units of its game object on
// the manager's "FX_IgnoreVol" group, so they colour every sound routed through the effect
// groups. A filter added to its game object at run time joins at once. Main thread.
#include <cstdint>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class UserBehaviour;

class AudioListener : public AudioBehaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    static constexpr int32_t kVelocityUpdateUnresolved = 0;
    static constexpr int32_t kVelocityUpdateFixed = 1;
    static constexpr int32_t kVelocityUpdateDynamic = 2;

    AudioListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Installs the handler of "OnDidAddComponent".
    static void InitializeClass();

    // Pushes in frames (dynamic mode); the mode is resolved at the first update.
    void Update() override;
    // Pushes in fixed steps (fixed mode).
    void FixedUpdate() override;
    // One push: position, velocity by the time manager's inverse step, forward and up.
    void PushAttributes();
    // The game object's filter units, in component order, onto the manager's effect group.
    void ApplyFilters();

    int32_t GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }

protected:
    ~AudioListener() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // A script filter's unit on this listener's chain (null when the script has none).
    soundkit::Unit* ClaimScriptFilter(UserBehaviour& behaviour);
    void ResolveVelocityUpdateMode();

    Vector3f m_LastPosition{0, 0, 0};
    int32_t m_VelocityUpdateMode = kVelocityUpdateUnresolved;
    Matrix4x4f m_WorldToLocalMatrix = Matrix4x4f().SetIdentity();
};

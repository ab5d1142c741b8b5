#pragma once
// CharacterController (class 143): a capsule moved by sweeps through the main scene, by the
// root motion of its game object ("OnAnimatorMoveBuiltin") or by Move. It climbs steps up to its
// step offset, stops at slopes steeper than its limit, keeps its skin width from what it meets,
// and hands every hit of a move to the game object's "OnControllerColliderHit" in order. Never a
// trigger. Its shape is the kit controller's (on a kinematic actor of its own). Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

struct MessageData;
struct RootMotionRecord;
namespace physicskit
{
class Controller;
}

// One hit of a move, as the game object's handler hears it.
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0f;
};

class CharacterController;
// Sends one hit to the controller's game object as its script object (the script bindings install
// it, holding the object while it is sent); without one the message carries no object.
using ControllerHitSender = void (*)(CharacterController& controller, const ControllerHitRecord& hit);
void SetControllerHitSender(ControllerHitSender sender);
// "OnControllerColliderHit" to the controller's game object with the script object as its data.
void SendControllerHitMessage(CharacterController& controller, ScriptingObjectPtr hit);

class CharacterController : public Collider
{
    KV_DECLARE_OBJECT_CLASS(CharacterController, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CharacterController(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The handler of "OnAnimatorMoveBuiltin".
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // The renderer's box: the larger of its x and z reach the radius, twice its y reach the height.
    void ResetHook() override;
    // Stored without a material or a trigger flag: the kit controller takes the manager's default
    // material and never triggers.
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    // Logs "A Character Controller cannot be a trigger." for true; stored false either way.
    void SetIsTrigger(bool trigger) override;
    AABB GetWorldBounds() const override;
    void DestroyShape() override;
    // Replaces the collider's: a scale change resizes the capsule, a move places it (and ends a fall).
    void TransformChanged(uint32_t mask) override;

    // Sweeps by the displacement; the collision flags (1 sides, 2 above, 4 below), 0 without a
    // kit controller. Each hit goes to "OnControllerColliderHit" afterwards; a handler that
    // destroys the controller ends the move where it is.
    uint32_t Move(const Vector3f& displacement);
    // Falls under the manager's gravity by the weight, walks by the root motion, turns to its rotation.
    void ApplyAnimatorMove(RootMotionRecord& record);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    void SetDetectCollisions(bool detect);
    // The capsule's radius and core height under the lossy scale, each at least 1e-5.
    void GetScaledDimensions(float& radius, float& height) const;
    // Logs each refused value; false when any was refused.
    bool CheckParameters();
    physicskit::Controller* GetKitController() const { return m_Controller; }

protected:
    ~CharacterController() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;

private:
    void PushDimensions();
    Vector3f GetGlobalCenter() const;

    physicskit::Controller* m_Controller = nullptr;
    float m_MinMoveDistance = 0.001f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center = Vector3f::zero;
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    double m_LastMoveTime = 0.0;
    // Set while Move writes the transform, so its own change message does not place the capsule.
    bool m_Placing = false;
};

#pragma once
// Kolvi::Component: the base of everything a game object does. A component belongs to at most
// one game object (m_GameObject, null while detached) and is told about its game object's
// supported messages, destruction and deactivation through the virtual operations below.
#include <cstdint>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

// Bits of Component::GetSupportedMessages: message groups a component needs delivered.
enum SupportedMessages : uint32_t
{
    kSupportsNoMessages = 0,
    kSupportsTransformChanged = 8,
};

// Why a component leaves the active state.
enum DeactivateOperation : int32_t
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 1,
    kWillDestroyGameObjectDeactivate = 2,
};

namespace Kolvi
{
class GameObject;

class Component : public EditorExtension
{
    KV_DECLARE_OBJECT_CLASS(Component, EditorExtension)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Component(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    virtual uint32_t GetSupportedMessages() { return kSupportsNoMessages; }
    // Told the game object's new mask.
    virtual void SupportedMessagesDidChange(uint32_t) {}
    // Called when the destruction of the game object begins.
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}

    // The game object's name; the class name while detached.
    const char* GetName() const override;
    // Renames the game object; nothing while detached.
    void SetName(const char* name) override;
    // An attached component missing from its game object's list is added back, with an error.
    void CheckConsistency() override;

    // Delivers to every component of the game object; nothing while detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    GameObject* GetGameObjectPtr() const { return m_GameObject.Get(); }
    GameObject& GetGameObject() const { return *m_GameObject; }

    // For the game object's own list operations only.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

protected:
    ~Component() override = default;

private:
    ResolvedPPtr<GameObject> m_GameObject;
};
} // namespace Kolvi

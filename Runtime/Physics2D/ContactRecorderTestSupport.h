/*
 * Static handlers, registered per message for the recorder's class, turn each delivery into one
 * entry in the contacts list. The entry is appended in the order of arrival and the optional hook
 * then runs inside the same delivery. Tests register the classes first, then step the world and
 * read or count the entries.
 */
#pragma once
// For the tests: a component that records the 2D collision, trigger and joint-break messages its
// game object receives, as the receiver sees them, and may run a hook from inside a delivery.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Renderers/Renderer.h"

// Which fields are filled depends on the message: a collision sets other and view, a trigger sets
// other alone, a joint break sets joint alone. The pointers do not own their objects, so after an
// object is destroyed they must not be followed.
struct RecordedContact2D
{
    std::string message;
    const Collider2D* other = nullptr;
    Collision2DView view;
    // The joint of "OnJointBreak2D".
    const Object* joint = nullptr;
};

class ContactRecorder2D : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ContactRecorder2D, Kolvi::Component, 267, false)
public:
    ContactRecorder2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass()
    {
        // Collision and trigger messages need separate handlers because their data differs: the
        // first carries a pointer to a contact record, the second the other collider itself.
        for (const MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
            RegisterMessageHandler(kClassID, *message, &RecordCollision, message->parameterType);
        for (const MessageIdentifier* message : {&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
            RegisterMessageHandler(kClassID, *message, &RecordTrigger, message->parameterType);
        RegisterMessageHandler(kClassID, kOnJointBreak2D, &RecordJointBreak, kOnJointBreak2D.parameterType);
    }

    // Compares whole names, such as "OnJointBreak2D"; each match adds 1, and a name that was not
    // received gives 0.
    size_t Count(const std::string& message) const
    {
        size_t count = 0;
        for (const RecordedContact2D& contact : contacts)
            count += contact.message == message;
        return count;
    }

    std::vector<RecordedContact2D> contacts;
    // Runs synchronously, so what it does to the scene happens while the message is still being
    // delivered.
    std::function<void(ContactRecorder2D&)> hook;

protected:
    ~ContactRecorder2D() override = default;

private:
    static void RecordCollision(Object& receiver, int32_t messageID, MessageData& data)
    {
        auto& recorder = static_cast<ContactRecorder2D&>(receiver);
        RecordedContact2D contact;
        contact.message = GetMessageTable()->GetMessageName(messageID);
        // The record is shared by both sides of the collision; the view turns it to this
        // receiver's side, so other is the collider it touched.
        contact.view = ViewFromReceiver(*static_cast<const ContactRecord2D*>(data.value.pointer));
        contact.other = contact.view.collider;
        recorder.contacts.push_back(contact);
        // Called last, when the new entry is already contacts.back(), so the hook can look at what
        // has just arrived.
        if (recorder.hook)
            recorder.hook(recorder);
    }
    static void RecordTrigger(Object& receiver, int32_t messageID, MessageData& data)
    {
        auto& recorder = static_cast<ContactRecorder2D&>(receiver);
        RecordedContact2D contact;
        contact.message = GetMessageTable()->GetMessageName(messageID);
        // No contact record comes with a trigger, so view keeps its default state.
        contact.other = static_cast<const Collider2D*>(data.GetObject());
        recorder.contacts.push_back(contact);
        if (recorder.hook)
            recorder.hook(recorder);
    }
    static void RecordJointBreak(Object& receiver, int32_t messageID, MessageData& data)
    {
        auto& recorder = static_cast<ContactRecorder2D&>(receiver);
        RecordedContact2D contact;
        contact.message = GetMessageTable()->GetMessageName(messageID);
        contact.joint = data.GetObject();
        recorder.contacts.push_back(contact);
        if (recorder.hook)
            recorder.hook(recorder);
    }
};

// The module's classes, the recorder, and meshes and renderers for the colliders' sizes.
inline void RegisterPhysics2DTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterPhysics2DClasses(registry);
    // Passing InitializeClass here is what connects the recorder to the messages; without it the
    // contacts list would stay empty.
    RegisterClassCallbacksOf<ContactRecorder2D>(registry, &ContactRecorder2D::InitializeClass);
}

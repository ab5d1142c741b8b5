#pragma once
// Motion (class 207, abstract): whatever an animation state can play. It keeps the objects that
// depend on it in a two-way user list and tells them of changes only through engine messages.
// Main thread only.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Services/DependentList.h"

class Motion : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    Motion(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_UserList(this, kMemAnimation) {}

    virtual float GetAverageDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetApparentSpeed() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsLegacy() const = 0;
    // Links the user's list and this motion's both ways.
    virtual void AddUser(DependentList& user);

    // Removes every user link on both sides.
    void Cleanup() override;

    DependentList& GetUserList() { return m_UserList; }

protected:
    ~Motion() override = default;

    DependentList m_UserList;
};

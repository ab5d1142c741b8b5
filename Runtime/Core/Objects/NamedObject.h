#pragma once
// The two thin classes right under Object: EditorExtension, the common base of game objects,
// components and assets, and NamedObject, the base of every asset class, which adds a name.
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/RefCountedString.h"

class EditorExtension : public Object
{
    KV_DECLARE_OBJECT_CLASS(EditorExtension, Object)
    KV_DECLARE_OBJECT_TRANSFER
public:
    EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~EditorExtension() override = default;
};

class NamedObject : public EditorExtension
{
    KV_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
    KV_DECLARE_OBJECT_TRANSFER
public:
    NamedObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Text equal to the current name changes nothing; otherwise it is stored under the
    // object's own label.
    void SetName(const char* name) override;

protected:
    ~NamedObject() override = default;

private:
    RefCountedString m_Name;
};

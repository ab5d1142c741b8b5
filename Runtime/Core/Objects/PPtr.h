#pragma once
// Persistent references. PPtr names its target by instance identifier, so it survives the
// target being unloaded and loaded again; ResolvedPPtr holds the target's address and serves
// the object model's own links (component lists, a component's game object, a transform's
// parent and children). Both have the same file form (file identifier, path identifier), which
// the transfer code writes.
#include <cstdint>

#include "Runtime/Core/Objects/BaseObject.h"

// Answers the object for a positive identifier that is not live, loading it; installed by the
// persistent manager, none by default.
using PersistentObjectLoader = Object* (*)(int32_t instanceID);
void SetPersistentObjectLoader(PersistentObjectLoader loader);
// The same for references met while an object is read from a file: the object is made now and
// read after the current one, since reads do not nest.
void SetPersistentObjectPreallocator(PersistentObjectLoader preallocator);
// Answers an object the loading thread has read under an identifier but not yet handed to the
// main thread, without loading anything; installed by the persistent manager, none by default.
void SetLoadedObjectFinder(PersistentObjectLoader finder);

enum MakeObjectUnpersistentMode : int32_t
{
    // The object's identifier is forgotten; the file may produce it again.
    kForgetObjectIdentifier = 0,
    // The object also counts as absent from its file from now on.
    kDestroyObjectFromFile = 1,
};

// Told before a persistent object is destroyed (its file counts it as removed) or an identifier
// is destroyed (the identifier is forgotten), so that no file produces the object again.
// Installed by the persistent manager, none by default.
using PersistentObjectForgetter = void (*)(int32_t instanceID, MakeObjectUnpersistentMode mode);
void SetPersistentObjectForgetter(PersistentObjectForgetter forgetter);
void ForgetPersistentObject(int32_t instanceID, MakeObjectUnpersistentMode mode);

// Identifier 0: null without asking anybody; else the live object; else, for a positive
// identifier, what the persistent object loader gives; else null.
Object* DereferenceInstanceID(int32_t instanceID);
// As DereferenceInstanceID, through the preallocator when the reference is read from a file
// (threaded set).
Object* ResolveInstanceID(int32_t instanceID, bool threaded);

template <class T>
class PPtr
{
public:
    constexpr PPtr() = default;
    constexpr explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The target when it exists (loading it if needed) and is a T; else null.
    T* Dereference() const { return dynamic_cast<T*>(DereferenceInstanceID(m_InstanceID)); }
    T* operator->() const { return Dereference(); }
    operator T*() const { return Dereference(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};

template <class T>
class ResolvedPPtr
{
public:
    constexpr ResolvedPPtr() = default;
    constexpr ResolvedPPtr(T* object) : m_Object(object) {}

    // The target's own identifier, 0 when null.
    int32_t GetInstanceID() const { return m_Object ? m_Object->GetInstanceID() : 0; }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    operator T*() const { return m_Object; }

private:
    T* m_Object = nullptr;
};

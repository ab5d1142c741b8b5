#pragma once
// Component classes for the object-model tests (identifiers no listed class has). Each records
// what happens to it (wake-ups, deactivations, messages) into one shared event log, in order.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"

class ClassRegistry;

struct ComponentEvent
{
    std::string what;   // "awake", "deactivate" or the message name
    std::string owner;  // the game object's name ("" when detached)
    int32_t value;      // awake mode, deactivation kind or the message's int argument
};

class RecordingComponent : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(RecordingComponent, Kolvi::Component, 24, false)
public:
    RecordingComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Handles "OnLayersChanged", "OnTransformChanged", "OnTransformParentChanged",
    // "OnBeforeTransformParentChanged", "OnTransformChildrenChanged", "OnDidAddComponent",
    // "OnDidRemoveComponent", "OnRectTransformDimensionsChange" and "OnRectTransformRemoved".
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    static inline std::vector<ComponentEvent> s_Events;
    // Called (once) with the receiver when it gets "OnLayersChanged", then cleared.
    static inline void (*s_OnLayersChangedAction)(RecordingComponent&) = nullptr;
    // Called (once) with the component being deactivated, then cleared.
    static inline void (*s_OnDeactivateAction)(RecordingComponent&) = nullptr;
    // Called (once) with the component being woken, then cleared.
    static inline void (*s_OnAwakeAction)(RecordingComponent&) = nullptr;

protected:
    ~RecordingComponent() override = default;
};

// Inherits every handler of RecordingComponent and declares none of its own.
class InheritingComponent : public RecordingComponent
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(InheritingComponent, RecordingComponent, 31, false)
public:
    InheritingComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~InheritingComponent() override = default;
};

// Declares an int parameter for "OnLayersChanged", whose parameter type is none.
class MismatchedComponent : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(MismatchedComponent, Kolvi::Component, 32, false)
public:
    MismatchedComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();

protected:
    ~MismatchedComponent() override = default;
};

// Has a general handler, as the script component does; answers the can-handle query with
// s_Handles.
class GeneralHandlerComponent : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(GeneralHandlerComponent, Kolvi::Component, 34, false)
public:
    GeneralHandlerComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();
    static inline bool s_Handles = true;

protected:
    ~GeneralHandlerComponent() override = default;
};

void RegisterTestComponents(ClassRegistry& registry);

#pragma once
// Canvas (class 223): the root of a group of interface elements drawn together. This is its least
// form: a behaviour scripts add, find and switch on and off; it joins no update list and draws
// nothing yet.
#include "Runtime/Core/Behaviours/Behaviour.h"

class ClassRegistry;

class Canvas : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Canvas, Behaviour)
public:
    Canvas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~Canvas() override = default;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

void RegisterCanvasClasses(ClassRegistry& registry);

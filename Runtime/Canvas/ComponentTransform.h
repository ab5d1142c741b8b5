#pragma once
// The transform of a component's game object, which the canvas components walk from. Main thread
// only.
class Transform;
namespace Kolvi
{
class Component;
}

// Null while the component is detached.
Transform* TransformOf(const Kolvi::Component& component);

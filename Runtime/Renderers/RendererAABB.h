#pragma once
// The bounds of a game object's renderer in the game object's own space.
#include "Runtime/Core/Math/AABB.h"

namespace Kolvi
{
class GameObject;
}

// Finds the game object's renderer; none, or one without local bounds (zero extent on every
// axis), gives false and the zero box. Otherwise the renderer's transform information is brought
// up to date when marked, and out becomes its local bounds carried through its world matrix and
// the game object's world-to-local matrix.
bool CalculateRendererAABB(const Kolvi::GameObject& gameObject, AABB& out);

#pragma once
// A transform's changed flag: the engine sets it on every change of the transform's place, turn,
// scale or parent, its own or an ancestor's, and nothing but its reader clears it. A cache of a
// transform's world values clears it when it reads them and reads them again once it is set; a
// transform has one such reader (two would clear each other's notes). Physics and navigation
// steps that move a body without notification leave it as it was.
namespace KolviEngine {
class Transform;

// A null or dead transform raises NullReferenceException, as its other properties do.
bool TransformHasChanged(Transform* transform);
void SetTransformHasChanged(Transform* transform, bool changed);
} // namespace KolviEngine

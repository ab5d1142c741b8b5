#pragma once
// A transform's changed flag: the engine sets it on every change of the transform's place, turn,
// scale or parent, its own or an ancestor's, and nothing but its reader clears it. A cache of a
// transform's world values clears it when it reads them and reads them again once it is set; a
// transform has one such reader (two would clear each other's notes). Physics and navigation
// steps that move a body without notification leave it as it was.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"

namespace KolviEngine {
class Transform;

// A null or dead transform raises NullReferenceException, as its other properties do. Clearing the
// flag makes the transform watched (below).
bool TransformHasChanged(Transform* transform);
void SetTransformHasChanged(Transform* transform, bool changed);

// Raised each time a watched transform's flag is set or a watched transform is destroyed: while it
// holds still, no flag its reader cleared has been set again, so the reader need ask none.
int64_t WatchedTransformChangeCount();

// The flags of the first `count` transforms in one engine call, for a reader that checks many
// between two reads: changed[i] answers transforms[i]. A null slot answers false; a destroyed
// transform answers true (nothing read from it holds). Returns how many are set. A null array
// raises NullReferenceException, a count below zero or beyond either array ArgumentException.
int32_t TransformsHaveChanged(sr::Array<sr::Ref<Transform>>* transforms, int32_t count, sr::Array<bool>* changed);
} // namespace KolviEngine

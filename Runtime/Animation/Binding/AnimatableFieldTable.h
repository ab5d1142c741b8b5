#pragma once
// The animatable fields of one class, found once in its type tree: floats, bools and bytes stored
// as bools, each by the CRC-32 of its "."-joined field path below the root, with its byte offset
// in the object. Sorted by hash, so a lookup is a search of halving steps. Fields marked not animatable
// (meta flag 0x800000) never enter. One block under the animation label. Main thread.
#include <cstdint>

#include "Runtime/Animation/Binding/CurveTarget.h"

class Object;
class TypeTreeCursor;

struct AnimatableField
{
    uint32_t hash;
    int32_t offset;
    int32_t kind;
};

struct AnimatableFieldTable
{
    int32_t classID;
    int32_t count;
    // The fields' hashes again, side by side, for the search.
    uint32_t* hashes;
    AnimatableField* fields;

    // The lowest field whose hash is the key; null when none is.
    const AnimatableField* Find(uint32_t hash) const;
};

inline constexpr uint32_t kNotAnimatableFieldFlag = 0x800000;
// A byte stored as a bool.
inline constexpr uint32_t kByteAsBoolFieldFlag = 0x100;

// 5 for a float, 6 for a bool or a byte stored as one, 0 for anything else or a field marked
// not animatable.
int32_t AnimatableFieldKind(const TypeTreeCursor& node);
// From the object's type tree; free with DestroyAnimatableFieldTable.
AnimatableFieldTable* BuildAnimatableFieldTable(int32_t classID, Object& object);
void DestroyAnimatableFieldTable(AnimatableFieldTable* table);

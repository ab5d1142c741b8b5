#pragma once
// The animatable fields of one class, found once in its type tree: floats, bools and bytes stored
// as bools, each by the CRC-32 of its "."-joined field path below the root, with its byte offset
// in the object; a script class's table takes its script object's fields instead, and also the
// top-level fields that hold engine objects. Sorted by hash, so a lookup is a search of halving
// steps. Fields marked not animatable (meta flag 0x800000) never enter. One block under the
// animation label. Main thread.
#include <cstdint>

#include "Runtime/Animation/Binding/CurveTarget.h"
#include "Runtime/Animation/Binding/ScriptFieldAccess.h"

class Object;
class TypeTreeCursor;

struct AnimatableField
{
    uint32_t hash;
    // From the component for native fields, from the script object for script fields.
    int32_t offset;
    int32_t kind;
    // The engine class of the referenced objects of an engine-object field, else -1.
    int32_t classID;
};

struct AnimatableFieldTable
{
    // The script class of a script table, null for a native one.
    const void* scriptClass;
    int32_t classID;
    int32_t count;
    // The fields' hashes again, side by side for the search, each with its top bit flipped so
    // that they order as signed numbers as the hashes do unsigned; followed by a window of keys
    // that no key lies above, so the search's last step always reads a whole window.
    int32_t* keys;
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
// From the component's type tree: its own fields, or with an owner's script object the fields of
// that object. Free with DestroyAnimatableFieldTable.
AnimatableFieldTable* BuildAnimatableFieldTable(int32_t classID, Object& component,
                                                const ScriptFieldOwner& owner = {});
void DestroyAnimatableFieldTable(AnimatableFieldTable* table);

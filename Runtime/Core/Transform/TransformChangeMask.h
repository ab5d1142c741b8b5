#pragma once
// Bits of a transform change: the pending mask of the deferred setters, the mask of
// Transform::SendTransformChanged and the int argument of "OnTransformChanged".
#include <cstdint>

enum TransformChangeMask : uint32_t
{
    kNoTransformChange = 0,
    // Also set for every descendant of a changed transform.
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kParentChanged = 0x20,
    // Made by the transform's own load or layout step; a RectTransform ignores position
    // changes that carry it.
    kChangedByLoadOrLayout = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100,

    kPositionAndRotationChanged = kPositionChanged | kRotationChanged,
    kLocalValuesChanged = kPositionChanged | kRotationChanged | kScaleChanged,
    kReparentedChanges = kLocalValuesChanged | kParentChanged,
    kAncestorChanged = kPositionChanged | kChangedByAncestor,
};

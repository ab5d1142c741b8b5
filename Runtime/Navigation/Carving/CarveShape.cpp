/*
 * Each key decides only when the ones before it are exactly equal; full ties compare false both
 * ways.
 */
#include "Runtime/Navigation/Carving/CarveShape.h"

bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

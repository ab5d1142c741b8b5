/*
 * Holds one tuning record, built on first use and shared by reference.
 */
#include "Runtime/Physics2D/Box2D/Box2DTuning.h"

Box2DTuning& GetBox2DTuning()
{
    static Box2DTuning tuning;
    return tuning;
}

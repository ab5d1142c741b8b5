/*
 * Hashes a fixed list of names into a table on first use, then hands out the table or a single
 * identifier by position.
 */
#include "Runtime/Animator/Evaluation/ValueNames.h"

#include <cstring>

#include "Runtime/Core/Hashing/CRC32.h"

namespace pelvaro
{
namespace
{
// Position is the contract: the index constants in the header point into this list, such as 43 for
// "GravityWeight" and 92 for "PositionX", so inserting or moving a name shifts those after it. A
// list shorter than the count would still compile and leave null pointers for strlen to read.
const char* const kValueNames[kValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W",
    "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out",
    "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE",
    "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX",
    "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO",
    "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
    "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
    "BlendWeight", "StateWeight",
    "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR",
    "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT",
    "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT",
    "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX",
    "ScaleY", "ScaleZ", "DynamicCurve"};

ValueNameTable BuildValueNameTable()
{
    ValueNameTable table;
    // The hash covers the characters without the terminating zero. Entries keep pointers to string
    // literals, which last as long as the program, so nothing is copied.
    for (int32_t i = 0; i < kValueNameCount; ++i)
        table.entries[i] = {ComputeCRC32(kValueNames[i], std::strlen(kValueNames[i])), kValueNames[i]};
    return table;
}
} // namespace

const ValueNameTable& GetValueNameTable()
{
    // A function-local static: concurrent first callers wait for the one build.
    static const ValueNameTable table = BuildValueNameTable();
    // The same object is returned on each call, so callers may keep the reference.
    return table;
}

uint32_t GetValueNameID(int32_t index)
{
    // The index is not checked, so one outside the table reads out of bounds.
    return GetValueNameTable().entries[index].id;
}
} // namespace pelvaro

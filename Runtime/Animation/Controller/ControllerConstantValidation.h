#pragma once
// Stored controller constants come from downloads and the state machine kernels trust their
// inputs: a controller is played only when its constant passes this check. Main thread, or any
// thread holding the constant.
#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"

namespace pelvaro::animation
{
// Null when the constant is sound for a clip list of clipCount clips, else the name of the first
// check it fails: records present, layers naming a state machine, states and destinations inside
// their arrays (or a selector), selector chains ending, blend tree indices and nodes in range with
// children after their parent and per-child data of the children's length (pair arrays count²),
// leaves naming a clip of the list, and parameter values inside their kind.
const char* ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount);
} // namespace pelvaro::animation

/*
 * Gives each new shared state its own changeable copy of the line cells.
 */
#include "Game/Games/SlotMachine/SlotData.h"

#include <algorithm>

namespace SlotMachine
{
SlotData::SlotData() { std::copy(&kLineCells[0][0], &kLineCells[0][0] + kLineCount * kReelCount, &LineTable[0][0]); }
} // namespace SlotMachine

#pragma once
// Writes the four banks of recorded spins for the game's bundle: a deterministic kinematic model
// of the ball (running against the wheel on the rim, falling through the deflector band with a
// few damped bounces, then resting in its slot and turning with the wheel) and of the wheel
// (decelerating evenly). Every bank holds two recordings for each pocket slot, one of 2 to 6 s
// and one of 7 to 12 s, so a slot is found within any spin phase of at least 6 s.
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Games/Roulette/SpinLibrary.h"

namespace Roulette::SpinBankWriter
{
constexpr float kRimRadius = 0.9f;
constexpr float kPocketRadius = 0.6f;
constexpr float kRimHeight = 0.12f;
constexpr float kPocketHeight = 0.05f;
constexpr float kShortest = 2;
constexpr float kLongest = 12;

// The wheel's angle (degrees, unwrapped) of a recording of that length at time t.
float WheelAngle(float wheelSpeed, float seconds, float t);
// A recording of `seconds` ending in the slot; its lists hold an entry every 1/60 s.
std::shared_ptr<BallPath> MakePath(int32_t endPocket, float seconds, float wheelSpeed);
float DurationFor(int32_t slot, int32_t ballModel, int32_t bank, bool longer);
SpinBank MakeBank(int32_t ballModel, int32_t bank);
std::vector<uint8_t> WriteBank(int32_t ballModel, int32_t bank);
} // namespace Roulette::SpinBankWriter

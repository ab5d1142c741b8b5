#pragma once
// The effector scene's layout and the reading of its box's path, shared by the module's drawing
// test and the whole player's: a box launched up through a one-way platform lands on it, rides
// the conveyor beside it to its end and falls into a walled pool where it floats.
#include <cmath>
#include <cstddef>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"

namespace effectorscene
{
// The top of the platform and of the conveyor.
constexpr float kDeckTop = 0.15f;
constexpr float kBoxHalf = 0.25f;
// The platform spans x -5.3 to -1.3, the conveyor -1.3 to 3.7, the pool's water 3.9 to 7.9 below
// them with its surface at y -2.25.
constexpr float kConveyorEnd = 3.7f;
constexpr float kPoolCentre = 5.9f;
constexpr float kPoolSurface = -2.25f;
// Launched up and to the right from under the platform.
const Vector2f kBoxStart(-3.0f, -3.0f);
const Vector2f kLaunchVelocity(1.5f, 8.5f);

struct BoxPath
{
    int upwardCrossings = 0;
    // The steps at which the box came to rest on the decks and passed the conveyor's end; 0 never.
    size_t landed = 0;
    size_t leftConveyor = 0;
    // From its landing until it left the conveyor: never below the decks' top, never moving left.
    bool stayedOnDecks = false;
    bool movedRightwards = false;
};

// The box's centre at each step, the start first.
inline BoxPath ReadBoxPath(const std::vector<Vector2f>& path)
{
    const float restingHeight = kDeckTop + kBoxHalf;
    BoxPath read;
    for (size_t i = 1; i < path.size(); ++i)
    {
        read.upwardCrossings += path[i - 1].y < restingHeight && path[i].y >= restingHeight;
        const bool still = std::fabs(path[i].y - path[i - 1].y) < 0.005f;
        if (!read.landed && read.upwardCrossings == 1 && still && std::fabs(path[i].y - restingHeight) < 0.05f)
            read.landed = i;
    }
    read.stayedOnDecks = read.movedRightwards = read.landed > 0;
    for (size_t i = read.landed; read.landed && i < path.size() && !read.leftConveyor; ++i)
    {
        if (path[i].x > kConveyorEnd + kBoxHalf)
            read.leftConveyor = i;
        else
            read.stayedOnDecks = read.stayedOnDecks && path[i].y > restingHeight - 0.05f;
        read.movedRightwards = read.movedRightwards && path[i].x >= path[i - 1].x - 1e-3f;
    }
    return read;
}

// In the pool near its surface and at rest.
inline bool IsAfloat(const Vector2f& position, const Vector2f& velocity)
{
    return std::fabs(position.x - kPoolCentre) < 2.0f && std::fabs(position.y - kPoolSurface) < 0.3f &&
           std::fabs(velocity.y) < 0.05f;
}
} // namespace effectorscene

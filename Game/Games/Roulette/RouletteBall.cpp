/*
 * Turns the game clock into the ball's angle on the rim and a request for its sound. Launch fixes
 * speed, duration and time origin; each Tick then goes through PlaceAt, which evaluates the free
 * spin or, once a recording has taken over, leaves the position alone and plays the recording's
 * sound. handOverTime has two roles: without a recording it is when the free spin began; with one
 * attached to a running spin it is when the recording takes over, and spinOriginTime holds the
 * beginning. ResumeFrom ends this phase, and Tick does nothing until the next Launch.
 */
#include "Game/Games/Roulette/RouletteBall.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/WheelRotor.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
namespace RouletteBallParts
{
constexpr const char* kBallTag = "RouletteBall";

bool NearlyZero(float value) { return std::fabs(value) < 1e-6f; }

// Floor rounds down, so negative values wrap too: -30 over a length of 360 gives 330.
float Repeat(float value, float length) { return value - std::floor(value / length) * length; }

const SpinRecording* TableRecording()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    return table && table->recording && table->recording->path ? table->recording : nullptr;
}
} // namespace RouletteBallParts

float RouletteBall::GetDeceleration() const
{
    return RouletteBallParts::NearlyZero(spinDuration) ? 0 : (EndSpeed - launchSpeed) / spinDuration;
}

float RouletteBall::GetSpinDistance() const
{
    if (RouletteBallParts::NearlyZero(spinDuration))
        return 0;
    return launchSpeed * spinDuration + 0.5f * GetDeceleration() * spinDuration * spinDuration;
}

float RouletteBall::GetRelativeSpinDistance(float wheelSpeed) const
{
    return GetSpinDistance() + wheelSpeed * kDegreesPerRadian * spinDuration;
}

// Updates speed only while the ball slows; past spinDuration the caller must have set it. Launched
// at 2359.5 for 3 s, one second in gives speed 1719 and angle 2039.25.
float RouletteBall::FreeSpinAngle(float e)
{
    if (e < spinDuration)
    {
        const float deceleration = GetDeceleration();
        speed = launchSpeed + deceleration * e;
        return launchSpeed * e + 0.5f * deceleration * e * e;
    }
    return GetSpinDistance() + (e - spinDuration) * EndSpeed;
}

void RouletteBall::Launch(const SpinRecording* attached, float a, float targetAngle, float duration)
{
    // A duration of 3 s takes three quarters of the range, 438 + 0.75 * 2562 = 2359.5; from 4 s on
    // the launch is at maxLaunchSpeed.
    launchSpeed = EndSpeed + (maxLaunchSpeed - EndSpeed) * std::clamp(duration * 0.25f, 0.0f, 1.0f);
    spinDuration = duration;
    // Read before running and recording are overwritten below. A ball that already has a recording
    // starts afresh instead of being re-aimed.
    const bool startsSpin = recording || !running;
    if (startsSpin)
        handOverTime = a;
    else
    {
        // A free spin runs: it goes on unbroken on the new clock.
        const float s = lastTickTime - handOverTime;
        if (!attached)
            handOverTime = a - s;
        else
        {
            const float relativeSpeed = attached->wheelSpeed * kDegreesPerRadian + EndSpeed;
            // The angle against the wheel, within one turn, at the end of the slowing or now if
            // that is already past.
            const float m = RouletteBallParts::Repeat(relativeSpeed * std::max(0.0f, s - duration) + GetRelativeSpinDistance(attached->wheelSpeed), 360);
            // Waits out the slowing, then turns on to the target. The added 360 keeps the wait
            // positive for a target of 0 to 360: target 90 with m at 300 leaves 150 degrees.
            handOverTime = a + std::max(0.0f, duration - s) + (targetAngle + 360 - m) / relativeSpeed;
            spinOriginTime = a - s;
        }
    }
    realTimePlayback = false;
    running = true;
    recording = attached;
    lastTickTime = a;
    const SpinRecording* table = RouletteBallParts::TableRecording();
    if (!table)
    {
        GameCore::LogWithStack("the ball is launched without the table's recording", RouletteBallParts::kBallTag);
        return;
    }
    if (m_Ball)
        m_Ball->get_gameObject()->SetActive(true);
    if (!startsSpin)
        return PlaceAt(a);
    // A new spin leaves from the recording's start; a re-aimed one turns on from where it is, even
    // when the table has chosen another recording meanwhile.
    const KolviEngine::Vector3 start = table->StartPosition();
    launchAngle = std::atan2(start.z, start.x) * kDegreesPerRadian;
    PlaceAtAngle(launchAngle);
}

void RouletteBall::Tick(float clock)
{
    if (realTimePlayback)
        return;
    // Set before the sound update, which asks the rotor for its face speed at this time.
    lastTickTime = clock;
    PlaceAt(clock);
    if (m_Ball)
        UpdateSound(KolviEngine::Time::get_deltaTime());
}

void RouletteBall::ResumeFrom(float elapsed)
{
    running = false;
    realTimePlayback = true;
    lastTickTime = KolviEngine::Time::get_time() - elapsed;
    RequestSound(0);
    if (audio)
        audio->Stop();
    // Makes the next roll play its start clip again before the loop.
    rollStartTime = -1;
}

float RouletteBall::AngleAt(float t) { return launchAngle - FreeSpinAngle(t - (recording ? spinOriginTime : handOverTime)); }

void RouletteBall::PlaceAt(float t)
{
    // The default for the steady circling and the recording; AngleAt overwrites it while the ball
    // slows.
    speed = EndSpeed;
    // On the recording the wheel places the ball; the recording says what it sounds like.
    if (recording && t >= handOverTime)
        return PlayPathSound(*recording->path, t - handOverTime);
    PlaceAtAngle(AngleAt(t));
    RequestSound(6);
}

void RouletteBall::PlaceAtAngle(float clockwiseDegrees) const
{
    const SpinRecording* table = RouletteBallParts::TableRecording();
    if (!m_Ball || !table)
        return;
    // Every recording starts on the same rim: the table's gives its radius and height.
    KolviEngine::Vector3 at = WheelRotor::DrawnBallPosition(table->StartPosition(), clockwiseDegrees);
    const RouletteTable* owner = RouletteTable::get_Instance();
    if (owner && owner->mirrored)
        at.z = -at.z;
    m_Ball->set_localPosition(at);
}
} // namespace Roulette

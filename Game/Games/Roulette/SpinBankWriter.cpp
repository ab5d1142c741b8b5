/*
 * Computes recorded spins from formulas, without random draws, so the same model and bank give the
 * same bytes. WriteBank serialises what MakeBank builds, and MakeBank asks DurationFor for a
 * length and MakePath for a path, twice per slot. MakePath takes the wheel's motion from
 * WheelAngle both for the wheel keys and for the resting ball, which is what keeps the ball in its
 * slot while the wheel turns.
 */
#include "Game/Games/Roulette/SpinBankWriter.h"

#include <cmath>

#include "Game/Games/Roulette/RouletteWheelOrder.h"

namespace Roulette::SpinBankWriter
{
namespace
{
constexpr float kDegrees = BallPath::kRadiansToDegrees;
constexpr float kBallStartSpeed = 720; // degrees per second, against the wheel
constexpr float kEndSpeedShare = 0.6f;  // the wheel's speed at the end against its start
constexpr float kFallStart = 0.55f;     // shares of the recording
constexpr float kRestStart = 0.8f;
constexpr int32_t kRollingLoop = 6;
constexpr int32_t kBounce = 2;
constexpr int32_t kSettle = 3;
constexpr int32_t kSilent = 0;

float Smooth(float u) { return u * u * (3 - 2 * u); }
} // namespace

// Integrates a speed that falls evenly from w0 to 0.6 * w0 over the recording, so the wheel has
// turned 0.8 * w0 * seconds at its end. `seconds` must not be zero.
float WheelAngle(float wheelSpeed, float seconds, float t)
{
    const float w0 = wheelSpeed * kDegrees;
    const float slowing = w0 * (1 - kEndSpeedShare) / seconds;
    return w0 * t - 0.5f * slowing * t * t;
}

std::shared_ptr<BallPath> MakePath(int32_t endPocket, float seconds, float wheelSpeed)
{
    auto path = std::make_shared<BallPath>();
    path->endPocket = endPocket;
    path->resampled = true;
    path->endWheelSpeed = wheelSpeed * kEndSpeedShare;
    const float fall = kFallStart * seconds;
    const float rest = kRestStart * seconds;
    const float slot = float(endPocket) * 360.0f / float(kPocketCount);
    // The ball's speed falls evenly from its start to the wheel's at the moment it rests, so its
    // angle there is the slot's on the turning wheel.
    const float restAngle = WheelAngle(wheelSpeed, seconds, rest) + slot;
    // The wheel's speed at the moment of rest: 1 - 0.4 * 0.8 = 0.68 of its start.
    const float wheelAtRest = wheelSpeed * kDegrees * (1 - (1 - kEndSpeedShare) * kRestStart);
    const float a = -kBallStartSpeed;
    const float b = (wheelAtRest + kBallStartSpeed) / rest;
    // The extra one is the sample at t = 0: 2 s give 121 samples, the last at exactly 2 s.
    const int32_t count = int32_t(std::floor(seconds * 60)) + 1;
    int32_t lastKind = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const float t = float(i) / 60;
        float angle = 0;
        float radius = kRimRadius;
        float height = kRimHeight;
        int32_t kind = kRollingLoop;
        if (t < rest)
        {
            // Integrates the speed a + b * t backwards from the moment of rest. The bracket
            // vanishes at t = rest, so the angle meets the resting branch without a jump.
            angle = restAngle - (a * (rest - t) + 0.5f * b * (rest * rest - t * t));
            if (t >= fall)
            {
                const float u = (t - fall) / (rest - fall);
                radius = kRimRadius + (kPocketRadius - kRimRadius) * Smooth(u);
                // Three sine arches, damped by (1 - u) squared. They are zero at u = 0 and u = 1,
                // so the height still starts at the rim and ends at the pocket.
                const float bounce = std::fabs(std::sin(3 * float(M_PI) * u)) * (1 - u) * (1 - u);
                height = kRimHeight + (kPocketHeight - kRimHeight) * Smooth(u) + 0.03f * bounce;
                kind = kBounce;
            }
        }
        else
        {
            angle = WheelAngle(wheelSpeed, seconds, t) + slot;
            radius = kPocketRadius;
            height = kPocketHeight;
            // Only the first resting sample settles; those after it are silent, so the settling
            // sound starts once.
            kind = lastKind == kSettle || lastKind == kSilent ? kSilent : kSettle;
        }
        const float radians = angle / kDegrees;
        // A volume only where the kind changes; the rolling loop fades as the ball slows.
        float volume = kind != lastKind ? 1.0f : -1.0f;
        // Every half second of rolling sets a volume again, from 1 at the start down towards 0.5
        // at the fall.
        if (kind == kRollingLoop && i % 30 == 0)
            volume = 1 - 0.5f * t / fall;
        path->samples.push_back({t, KolviEngine::Vector3(radius * std::cos(radians), height, radius * std::sin(radians)), kind, volume});
        path->wheelKeys.emplace_back(t, std::fmod(WheelAngle(wheelSpeed, seconds, t), 360.0f));
        lastKind = kind;
    }
    path->range = {0, count - 1};
    return path;
}

float DurationFor(int32_t slot, int32_t ballModel, int32_t bank, bool longer)
{
    // The remainder runs from 0 to kPocketCount - 1, so the spread covers 0 to 1. Slot 0 of bank 0
    // and model 0 has spread 0 and gets 2 s and 7 s.
    const float spread = float((slot * (longer ? 11 : 5) + bank * 13 + ballModel * 7) % kPocketCount) / float(kPocketCount - 1);
    return longer ? 7 + (kLongest - 7) * spread : kShortest + (6 - kShortest) * spread;
}

SpinBank MakeBank(int32_t ballModel, int32_t bank)
{
    SpinBank written(ballModel, bank);
    written.origin = KolviEngine::Vector3(0, kPocketHeight, 0);
    written.wheelSpeed = 1.2f + 0.1f * float(ballModel) + 0.05f * float(bank);
    // The short recording of a slot comes right before its long one, and the tests work out the
    // slot from that order.
    for (int32_t slot = 0; slot < kPocketCount; ++slot)
        for (const bool longer : {false, true})
            written.paths.push_back(MakePath(slot, DurationFor(slot, ballModel, bank, longer), written.wheelSpeed));
    return written;
}

std::vector<uint8_t> WriteBank(int32_t ballModel, int32_t bank) { return MakeBank(ballModel, bank).Write(); }
} // namespace Roulette::SpinBankWriter

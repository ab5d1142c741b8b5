// The ball's sound half: which clip its source plays for a sound kind, and the pitch, cutoff and
// volume that follow the ball's speed and its distance from the camera.
#include <algorithm>
#include <cmath>

#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Roulette/BallPath.h"
#include "Game/Games/Roulette/RouletteBall.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableCamera.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
namespace RouletteBallSoundParts
{
constexpr float kOneShotShare = 0.9f;
constexpr float kPathLookAhead = 0.1f;

// Full volume when there is no sound manager.
float EffectVolume()
{
    const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Existing();
    return sounds ? sounds->EffectVolume : 1.0f;
}

float HorizontalDistance(const KolviEngine::Vector3& a, const KolviEngine::Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The arc cosine covers only half a turn, so the sign of z picks the other half: (0, 0, -1) gives
// 270. The clamp keeps a rounding error from producing NaN, and the last step turns 360 into 0. A
// vector without horizontal length gives 0.
float HorizontalAngle(const KolviEngine::Vector3& v)
{
    const float length = std::hypot(v.x, v.z);
    if (length <= 0)
        return 0;
    const float angle = std::acos(std::clamp(v.x / length, -1.0f, 1.0f)) * RouletteBall::kDegreesPerRadian;
    const float turned = v.z < 0 ? 360 - angle : angle;
    return turned - std::floor(turned / 360) * 360;
}
} // namespace RouletteBallSoundParts

void RouletteBall::SetSoundKind(int32_t kind)
{
    // Kept even when the source is missing or disabled, because Pitch, Cutoff and the repeat check
    // in RequestSound go by it.
    soundKind = kind;
    if (!audio || !audio->get_enabled())
        return;
    if (kind == 0)
    {
        audio->Stop();
        audio->set_clip(nullptr);
        audio->set_loop(false);
        return;
    }
    const bool oneShot = kind >= 1 && kind <= 3;
    const bool looped = kind == 6 || kind == 7;
    // A kind without a clip leaves the source playing what it had.
    if (!oneShot && !looped && kind != 5 && kind != 10)
        return;
    const sr::Ref<KolviEngine::AudioClip> clip = TableVoice::LoadClip(VoiceNames::BallClip(kind));
    audio->set_clip(clip.Get());
    audio->set_loop(looped);
    // Scales the volume the source holds now. PlayPathSound sets the recording's level just before
    // its request, so that level is the one scaled here.
    float level = audio->get_volume() * RouletteBallSoundParts::EffectVolume();
    if (oneShot)
    {
        // Knocks sound from the wheel, apart from the ball's own source.
        audio->Stop();
        // With the source at 0.5 and the effect volume at 0.8, kind 2 sounds at 0.4 and kinds 1
        // and 3 at 0.36.
        if (kind != 2)
            level *= RouletteBallSoundParts::kOneShotShare;
        audio->set_volume(level);
        if (clip)
            KolviEngine::AudioSource::PlayClipAtPoint(clip.Get(), KolviEngine::Vector3(), level);
        return;
    }
    audio->set_volume(level);
    if (clip)
        audio->Play();
    // Remembered as the loop's full level, since UpdateSound writes a share of it to the source
    // each frame; reading the source back instead would shrink it further every time.
    if (kind == 7)
        relativeLoopVolume = level;
}

// Callers may ask every frame; the checks here decide whether anything starts. soundKindStartTime
// moves only when a kind is really set, so it measures how long the current clip has run.
void RouletteBall::RequestSound(int32_t kind)
{
    // A ball without its source has no sound to follow.
    if (!audio)
        return;
    const float now = KolviEngine::Time::get_time();
    const sr::Ref<KolviEngine::AudioClip> clip = audio->get_clip();
    if (kind == soundKind)
    {
        // A loop runs on; a one-shot starts again only once it has played out.
        if (!clip || now - soundKindStartTime < clip->get_length() || kind == 6 || kind == 7)
            return;
    }
    else if (kind == 6)
    {
        // A rollStartTime of -1 means nothing has rolled since the last reset, so the start clip,
        // kind 10, goes first. Later requests for 6 are turned away until it has played out, its
        // length divided by the pitch: a 2 s clip at pitch 1.25 holds the loop back for 1.6 s. If
        // the clip failed to load, the next request goes straight to the loop.
        if (std::fabs(rollStartTime + 1) < 1e-6f)
        {
            rollStartTime = now;
            kind = 10;
        }
        else if (soundKind == 10 && clip && audio->get_pitch() > 0 && now - rollStartTime < clip->get_length() / audio->get_pitch())
            return;
    }
    SetSoundKind(kind);
    soundKindStartTime = now;
}

void RouletteBall::PlayPathSound(BallPath& path, float e)
{
    const float t = e + RouletteBallSoundParts::kPathLookAhead;
    const float level = path.VolumeAt(t);
    // A negative level means no change: volume and kind both stay as they are.
    if (level < 0 || !audio)
        return;
    audio->set_volume(level);
    const int32_t kind = path.SoundKindAt(t);
    if (kind == 0)
    {
        audio->set_clip(nullptr);
        // Back to 1, because SetSoundKind scales whatever level the source holds.
        audio->set_volume(1);
        audio->Stop();
    }
    else if ((kind >= 1 && kind <= 3) || (kind >= 5 && kind <= 7))
        RequestSound(kind);
}

float RouletteBall::Pitch() const
{
    if (soundKind != 6 && soundKind != 10)
        return 1;
    // At the end speed the pitch is 1; at 3000 degrees a second, with the default factor, it is
    // about 1.585.
    return std::clamp((speed - EndSpeed) / EndSpeed * pitchFactor + 1, -3.0f, 3.0f);
}

float RouletteBall::Cutoff(float ballDistance, float wheelDistance) const
{
    if (soundKind != 6)
        return kOpenCutoff;
    const float nearEdge = wheelDistance - kEdgeDistance;
    const float farEdge = wheelDistance + kEdgeDistance;
    // The filter opens over a band as wide as the wheel's two edges, starting at the far one. With
    // the wheel at 6 the far edge is 7.75, so the cutoff rises from there and is fully open at
    // 11.25.
    const float t = std::clamp((ballDistance - farEdge) / (farEdge - nearEdge), 0.0f, 1.0f);
    return minCutoff + t * (kOpenCutoff - minCutoff);
}

float RouletteBall::SpeedVolume() const
{
    // A launch at the end speed leaves no range to divide by, so the share is taken as 1.
    const float share = std::fabs(launchSpeed - EndSpeed) < 1e-6f ? 1 : (speed - EndSpeed) / (launchSpeed - EndSpeed);
    return share >= 1 ? minVolume : minVolume + share * (1 - minVolume);
}

float RouletteBall::DistanceVolume(float speedVolume, float ballDistance, float wheelDistance) const
{
    const float nearEdge = wheelDistance - kEdgeDistance;
    const float farEdge = wheelDistance + kEdgeDistance;
    const float closeness = std::clamp((farEdge - ballDistance) / (farEdge - nearEdge), 0.0f, 1.0f);
    // The nearer the ball, the quieter the loop: with the wheel at 6, a ball at 4.25 loses the
    // whole 0.305 and one at 7.75 loses nothing.
    return speedVolume - distanceVolumeRange + (1 - closeness) * distanceVolumeRange;
}

float RouletteBall::RelativeVolume(float faceSpeed, float recordedWheelSpeed) const
{
    float relative = std::fabs(angularSpeed - faceSpeed);
    // The threshold is a gate and is not subtracted: 89 is silent, while 90 against a recorded
    // wheel speed of 1.2 starts at about 0.21 of the loop's level.
    if (relative < kQuietRelativeSpeed)
        relative = 0;
    // The recording's wheel speed is in radians a second and taken as it stands.
    return std::clamp(relative / (EndSpeed - recordedWheelSpeed), 0.0f, 1.0f) * relativeLoopVolume;
}

void RouletteBall::UpdateSound(float frameSeconds)
{
    if (!m_Ball)
        return;
    // The turn about the wheel's axis, in the wheel's frame.
    const KolviEngine::Vector3 position = m_Ball->get_localPosition();
    // A frame of no length keeps the last velocity and turn instead of dividing by zero.
    if (frameSeconds > 0)
    {
        velocity = (position - lastPosition) / frameSeconds;
        const KolviEngine::Vector3 across(velocity.x, 0, velocity.z);
        const float radius = std::hypot(position.x, position.z);
        // The sine of the angle between position and velocity keeps only the motion around the
        // axis, so a ball moving straight in or out has no turn. At (1, 0, 0) with velocity (0, 0,
        // 2) the result is about -114.6 degrees a second.
        const float theta = (RouletteBallSoundParts::HorizontalAngle(position) - RouletteBallSoundParts::HorizontalAngle(across)) / kDegreesPerRadian;
        angularSpeed = radius > 0 ? std::sin(theta) * across.get_magnitude() / radius * kDegreesPerRadian : 0;
    }
    // Stored before the early returns below, so the next frame measures from this placement even
    // without a source.
    lastPosition = position;
    if (!audio)
        return;
    audio->set_pitch(Pitch());
    // The table's camera and the wheel give the distances; a scene without either leaves them as they are.
    TableCamera* camera = TableCamera::get_Instance();
    const RouletteTable* table = RouletteTable::get_Instance();
    if (!table)
        return;
    if (soundKind == 7 && table->recording)
        audio->set_volume(RelativeVolume(table->rotor.FaceSpeedAt(lastTickTime), table->recording->wheelSpeed));
    if (!camera || !table->wheelFace)
        return;
    const KolviEngine::Vector3 listener = camera->get_transform()->get_position();
    const float ballDistance = RouletteBallSoundParts::HorizontalDistance(listener, m_Ball->get_position());
    const float wheelDistance = RouletteBallSoundParts::HorizontalDistance(listener, table->wheelFace->get_position());
    if (lowPass)
        lowPass->set_cutoffFrequency(Cutoff(ballDistance, wheelDistance));
    // The distance sets the volume of the rolling loop alone; kind 7 has its own from above, and
    // the others keep the level they started with.
    if (soundKind != 6)
        return;
    volume = DistanceVolume(SpeedVolume(), ballDistance, wheelDistance);
    audio->set_volume(volume * RouletteBallSoundParts::EffectVolume());
}
} // namespace Roulette

#pragma once
// The ball's free spin before the wheel's recording takes it: launched at a speed the spin's
// duration sets, it slows evenly to 438 degrees a second over that duration and circles on at that
// speed, on the rim where the table's recording starts. All on the game clock. The relative-angle
// helpers say when a recording attached later would take over, so that the ball, against the
// wheel, reaches the target angle there. Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class BallPath;
struct SpinRecording;

class RouletteBall
{
public:
    static constexpr float EndSpeed = 438.0f;
    static constexpr float kDegreesPerRadian = 57.29578f;

    // The ball's object in the wheel's frame (null: nothing placed).
    void Bind(KolviEngine::Transform* ball) { m_Ball = ball; }
    // The ball's own source and its low-pass filter (either null: that part of the sound is off).
    void BindAudio(KolviEngine::AudioSource* source, KolviEngine::AudioLowPassFilter* filter)
    {
        audio = source;
        lowPass = filter;
    }
    // Starts a spin of `duration` at `clock`, or re-aims the running one: with a recording, the
    // free spin goes on unbroken and the hand-over falls where the ball, against the wheel, is at
    // `targetAngle`. The table without a recording is one line and the ball is not placed.
    void Launch(const SpinRecording* attached, float clock, float targetAngle, float duration);
    // One step on the game clock (nothing in real-time playback).
    void Tick(float clock);
    // The spin phase is over: the clock no longer drives the ball, which the wheel carries on its
    // recording from `elapsed` in real time.
    void ResumeFrom(float elapsed);
    // The free spin at `clock`; once a recording has taken over the wheel places the ball.
    void PlaceAt(float clock);
    // The free spin's place at `clock`, clockwise from +z in degrees: it turns backwards (the way
    // the recordings run the ball) from where it was launched.
    float AngleAt(float clock);

    // The kinematics, in degrees and seconds (V the launch speed, T the spin duration).
    float GetDeceleration() const;
    float GetSpinDistance() const;
    // The angle against a wheel turning at `wheelSpeed` radians a second after the deceleration.
    float GetRelativeSpinDistance(float wheelSpeed) const;
    // The angle covered e seconds into the free spin; `speed` follows it.
    float FreeSpinAngle(float e);

    // The rolling sound (kinds: 0 silence; 1-3 one-shots at the origin; 5 and 10 once, 6 the
    // rolling loop and 7 the loop against the wheel on the ball's source). A request of the kind
    // playing restarts only a finished one-shot; the first roll plays its start clip out first.
    void RequestSound(int32_t kind);
    void SetSoundKind(int32_t kind);
    // After each placement: the measured turn, then pitch, cutoff and volume for the kind.
    void UpdateSound(float frameSeconds);
    // The recording's sound a tenth of a second ahead of play time e.
    void PlayPathSound(BallPath& path, float e);
    // The pitch for the current kind and speed.
    float Pitch() const;
    // The rolling loop's cutoff with the ball at `ballDistance` from the camera and the wheel at
    // `wheelDistance` (horizontal); other kinds are not filtered (22000 Hz).
    float Cutoff(float ballDistance, float wheelDistance) const;
    // The rolling loop's volume from the ball's speed, then lowered with its distance.
    float SpeedVolume() const;
    float DistanceVolume(float speedVolume, float ballDistance, float wheelDistance) const;
    // The loop against the wheel: silent within 90 degrees a second of the face's turn (the
    // measured `angularSpeed` against `faceSpeed`, both clockwise), louder up to the ball's end
    // speed against the recording's wheel.
    float RelativeVolume(float faceSpeed, float recordedWheelSpeed) const;

    static constexpr float kEdgeDistance = 1.75f;
    static constexpr float kOpenCutoff = 22000.0f;
    static constexpr float kQuietRelativeSpeed = 90.0f;

    int32_t soundKind = 0;
    float soundKindStartTime = 0;
    float rollStartTime = -1;
    float handOverTime = 0;
    float spinOriginTime = 0;
    float lastTickTime = 0;
    const SpinRecording* recording = nullptr;
    bool running = false;
    bool realTimePlayback = false;
    float maxLaunchSpeed = 3000.0f;
    float launchSpeed = EndSpeed;
    float spinDuration = 3.0f;
    float pitchFactor = 0.1f;
    float minCutoff = 13000.0f;
    float minVolume = 0.95f;
    float distanceVolumeRange = 0.305f;
    float volume = 1.0f;
    KolviEngine::Vector3 velocity;
    KolviEngine::Vector3 lastPosition;
    float angularSpeed = 0;
    float relativeLoopVolume = 0;
    sr::Ref<KolviEngine::AudioSource> audio;
    sr::Ref<KolviEngine::AudioLowPassFilter> lowPass;
    // The holding table traces the ball's source and filter.
    template<class Visitor>
    friend void TraceMember(RouletteBall& ball, Visitor& visitor)
    {
        sr::TraceMember(ball.audio, visitor);
        sr::TraceMember(ball.lowPass, visitor);
    }
    friend void ClearMember(RouletteBall& ball)
    {
        ball.audio = nullptr;
        ball.lowPass = nullptr;
    }
    float speed = EndSpeed;
    // Where the running free spin began on the rim, clockwise from +z in degrees.
    float launchAngle = 0;

private:
    void PlaceAtAngle(float clockwiseDegrees) const;
    KolviEngine::Transform* m_Ball = nullptr;
};
} // namespace Roulette

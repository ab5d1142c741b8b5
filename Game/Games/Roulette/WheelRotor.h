#pragma once
// The wheel's turning face and the ball over a recorded spin. The drawn face holds the first
// layout's pockets with slot 0 towards +z, clockwise seen from above; a recording's angles run
// from +x towards +z, so they are read mirrored (x and z swapped), which makes them clockwise too.
// The ball is placed by its angle against the recorded wheel, so it stays in its pocket while the
// wheel keeps turning after the recording ends. Main thread.
#include <memory>
#include <string>

#include "Game/Games/Roulette/BallPath.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class WheelRotor
{
public:
    static constexpr const char* kFaceName = "Face";
    static constexpr const char* kBallName = "Ball";
    // The drawn wheel's pocket ring and rim radii and the face's height, in the wheel's units;
    // the recordings' pocket and rim radii map onto them.
    static constexpr float kDrawnPocketRadius = 1.31f;
    static constexpr float kDrawnRimRadius = 1.62f;
    static constexpr float kFaceHeight = 0.004f;
    static constexpr float kBallRadius = 0.06f;

    // The face and the ball (either may be null: not placed); the ball hides until a spin
    // begins. The scene owns both; whoever binds keeps them referenced.
    void Bind(KolviEngine::Transform* face, KolviEngine::Transform* ball);
    // Layouts 0-2 dress the face in their own material from the game's bundle; any other value
    // changes nothing. A material the bundle lacks is one line and the face keeps what it wears.
    void ShowLayout(int32_t layout);
    // The wheel's pocket layouts, each with its face material in the table's bundle.
    static constexpr int32_t kLayoutCount = 3;
    static std::string LayoutMaterialName(int32_t layout) { return "RouletteWheelLayout" + std::to_string(layout); }
    // The recording starts at `clock`; offsetDegrees turns the face and the recorded ball with
    // it, so the ball still rests in the recording's end pocket of the face. Before `clock` the
    // face turns into the recording's start at `leadInSpeed` degrees a second and the ball is
    // left where the free spin places it. No path is one line and nothing starts.
    void Begin(std::shared_ptr<BallPath> path, float clock, float offsetDegrees, float leadInSpeed);
    // Places the face, and the ball once its recording has started, at `clock` (seconds on the
    // same clock as Begin). A mirrored table turns the face by the negative yaw and puts the ball
    // at the negative z.
    void PlaceAt(float clock);
    // The face's yaw at `clock` as PlaceAt draws it; 0 before any recording.
    float FaceYaw(float clock) const { return m_Path ? FaceYawAt(clock - m_Start) : 0; }
    // How fast the face turns at `clock`, clockwise in degrees a second.
    float FaceSpeedAt(float clock) const;
    // The clock moved by `by` seconds (restarted): the recording starts that much later or earlier.
    void ShiftClock(float by) { m_Start += by; }
    bool IsRunning() const { return m_Path != nullptr; }
    bool IsFinished(float clock) const { return !m_Path || m_Path->IsFinished(clock - m_Start); }

    // The face's yaw and the ball's clockwise angle from +z, in degrees, at play time t (the
    // face's before the start, t < 0, on its lead-in).
    float FaceYawAt(float t) const;
    float BallAngleAt(float t) const;
    // The ball's position in the wheel's frame at play time t.
    KolviEngine::Vector3 BallPositionAt(float t) const;
    // A recorded position's radius and height on the drawn wheel, at the clockwise angle from +z.
    static KolviEngine::Vector3 DrawnBallPosition(const KolviEngine::Vector3& recorded, float clockwiseDegrees);

private:
    KolviEngine::Transform* m_Face = nullptr;
    KolviEngine::Transform* m_Ball = nullptr;
    // The face's drawing, which the layout's material dresses.
    KolviEngine::Renderer* m_FaceRenderer = nullptr;
    std::shared_ptr<BallPath> m_Path;
    float m_Start = 0;
    float m_Offset = 0;
    float m_LeadInSpeed = 0;
};
} // namespace Roulette

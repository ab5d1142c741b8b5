/*
 * Turns a recorded ball path into the yaw of the wheel's face and the place of the ball for a
 * given clock. Bind supplies the transforms and Begin the path, start clock, offset and lead-in
 * speed; PlaceAt then works from the clock minus the start, so no placement depends on the one
 * before. The ball's angle is taken relative to the recorded wheel and added to the drawn face's
 * yaw, which keeps it over the same pocket whatever the offset.
 */
#include "Game/Games/Roulette/WheelRotor.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SpinBankWriter.h"

namespace Roulette
{
namespace WheelRotorParts
{
constexpr const char* kRotorTag = "WheelRotor";
constexpr float kDegreesPerRadian = 57.29578f;

float Wrapped(float degrees)
{
    const float turned = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input: -30 stays -30 and needs a full turn added to become 330,
    // while 725 is already 5.
    return turned < 0 ? turned + 360.0f : turned;
}
} // namespace WheelRotorParts

void WheelRotor::Bind(KolviEngine::Transform* face, KolviEngine::Transform* ball)
{
    m_Face = face;
    m_Ball = ball;
    m_FaceRenderer = face ? face->GetComponentInChildren<KolviEngine::Renderer>().Get() : nullptr;
    if (m_Ball)
        m_Ball->get_gameObject()->SetActive(false);
}

void WheelRotor::ShowLayout(int32_t layout)
{
    // An unknown layout is ignored without a line and the face keeps its material.
    if (layout < 0 || layout >= kLayoutCount)
        return;
    const std::string name = LayoutMaterialName(layout);
    const sr::Ref<KolviEngine::Material> material = GameCore::ResourceLoader::get_Instance().LoadMaterial(name, 0);
    if (!material || !m_FaceRenderer)
    {
        // If both are missing, the line names the material.
        GameCore::LogWithStack(std::string(material ? "no wheel face" : "no material " + name) + " for wheel layout " +
                                   std::to_string(layout),
                               WheelRotorParts::kRotorTag);
        return;
    }
    m_FaceRenderer->set_material(material.Get());
    GameCore::Log("wheel face in " + name, WheelRotorParts::kRotorTag);
}

void WheelRotor::Begin(std::shared_ptr<BallPath> path, float clock, float offsetDegrees, float leadInSpeed)
{
    // A null path changes nothing, so an earlier spin keeps its path and start.
    if (!path)
    {
        GameCore::LogWithStack("no recording to spin", WheelRotorParts::kRotorTag);
        return;
    }
    m_Path = std::move(path);
    m_Start = clock;
    m_Offset = offsetDegrees;
    m_LeadInSpeed = leadInSpeed;
    if (m_Ball)
        m_Ball->get_gameObject()->SetActive(true);
    // The ball has just become visible, so it is placed at once, at time 0 of the path, and does
    // not show where the last spin left it.
    PlaceAt(clock);
}

float WheelRotor::FaceYawAt(float t) const
{
    if (!m_Path)
        return WheelRotorParts::Wrapped(m_Offset);
    // The recording starts at 0, so the lead-in runs backwards from its first angle and meets it
    // without a jump. With a first angle of 10, a speed of 90 and t = -0.5 the wheel is at 10 - 45
    // = -35, drawn as 325 without an offset.
    const float wheel = t < 0 ? m_Path->WheelAngleAt(0) + m_LeadInSpeed * t : m_Path->WheelAngleAt(t);
    return WheelRotorParts::Wrapped(wheel + m_Offset);
}

float WheelRotor::FaceSpeedAt(float clock) const
{
    const float step = BallPath::kStep;
    // Yaws wrap at 360, so the plain difference from 359 to 1 would be -358; remainder gives 2.
    // This holds while the face turns less than half a turn in two steps.
    return std::remainder(FaceYaw(clock + step) - FaceYaw(clock - step), 360.0f) / (2 * step);
}

float WheelRotor::BallAngleAt(float t) const
{
    if (!m_Path)
        return 0;
    // Past its end the recording holds the ball's last place while its wheel turns on: the
    // ball keeps the pocket it rests in.
    const float held = std::min(t, m_Path->Duration());
    const KolviEngine::Vector3 at = m_Path->PositionAt(held);
    const float recorded = std::atan2(at.z, at.x) * WheelRotorParts::kDegreesPerRadian;
    // Against the recorded wheel, then onto the drawn face's turn.
    return WheelRotorParts::Wrapped(recorded - m_Path->WheelAngleAt(held) + FaceYawAt(t));
}

KolviEngine::Vector3 WheelRotor::BallPositionAt(float t) const
{
    if (!m_Path)
        return {};
    return DrawnBallPosition(m_Path->PositionAt(t), BallAngleAt(t));
}

KolviEngine::Vector3 WheelRotor::DrawnBallPosition(const KolviEngine::Vector3& at, float clockwiseDegrees)
{
    const float recordedRadius = std::sqrt(at.x * at.x + at.z * at.z);
    // The share is 0 at the recorded pocket radius and 1 at the rim, and 0.5 lands midway between
    // the drawn radii. It is not clamped, so a ball outside that band is carried on along the same
    // line.
    const float share = (recordedRadius - SpinBankWriter::kPocketRadius) / (SpinBankWriter::kRimRadius - SpinBankWriter::kPocketRadius);
    const float radius = kDrawnPocketRadius + (kDrawnRimRadius - kDrawnPocketRadius) * share;
    // Height is shifted, not scaled: at the recorded pocket height the ball's centre is one ball
    // radius above the face.
    const float height = kFaceHeight + kBallRadius + (at.y - SpinBankWriter::kPocketHeight);
    const float radians = clockwiseDegrees / WheelRotorParts::kDegreesPerRadian;
    // Sine on x and cosine on z put 0 degrees on +z and 90 on +x.
    return KolviEngine::Vector3(radius * std::sin(radians), height, radius * std::cos(radians));
}

void WheelRotor::PlaceAt(float clock)
{
    if (!m_Path)
        return;
    const float t = clock - m_Start;
    const RouletteTable* table = RouletteTable::get_Instance();
    // Without a table the wheel is drawn unmirrored.
    const bool mirrored = table && table->mirrored;
    if (m_Face)
    {
        const float yaw = FaceYawAt(t);
        m_Face->set_localEulerAngles(KolviEngine::Vector3(0, mirrored ? -yaw : yaw, 0));
    }
    // During the lead-in the face already turns, but the ball is left where it is until the
    // recording starts.
    if (m_Ball && t >= 0)
    {
        KolviEngine::Vector3 at = BallPositionAt(t);
        // Negating z takes the ball from angle a to 180 - a, so it turns backwards along with the
        // negated yaw and stays fixed against the face.
        if (mirrored)
            at.z = -at.z;
        m_Ball->set_localPosition(at);
    }
}
} // namespace Roulette

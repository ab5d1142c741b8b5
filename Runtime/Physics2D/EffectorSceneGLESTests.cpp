// A box launched up through a one-way platform lands on it, rides the conveyor beside it to its
// end and falls into a pool where it settles afloat: 400 fixed steps of 0.02 s, one a frame,
// drawn through the forward path on Mesa at frames 30, 120 and 400 and compared with the golden
// images, the box's path checked against what the scene intends.
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/EffectorScenePathTestSupport.h"
#include "Runtime/Physics2D/Physics2DSceneGLESTestSupport.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"

namespace
{
using namespace effectorscene;

class EffectorSceneGoldenGLESTest : public Physics2DSceneGLESTest
{
protected:
    // A drawn block of the size with a box collider; an effector of the class uses it.
    template <class Effector>
    Effector& NewDeck(const ColorRGBAf& color, const Vector3f& position, const Vector2f& size, bool trigger = false)
    {
        Kolvi::GameObject& deck = NewBlock(color, position, size, {"BoxCollider2D", Effector::kClassName});
        BoxCollider2D& box = *deck.QueryComponent<BoxCollider2D>();
        box.SetIsTrigger(trigger);
        box.SetUsedByEffector(true);
        box.Recreate(true, nullptr);
        return *deck.QueryComponent<Effector>();
    }
    // The platform on the left, the conveyor from its right end, the pool below the conveyor's
    // end, the box under the platform moving up and to the right.
    void BuildScene()
    {
        NewDeck<PlatformEffector2D>(ColorRGBAf(0.9f, 0.8f, 0.3f, 1.0f), Vector3f(-3.3f, 0.0f, 0.0f), Vector2f(4.0f, 0.3f));
        SurfaceEffector2D& conveyor = NewDeck<SurfaceEffector2D>(ColorRGBAf(0.4f, 0.8f, 0.4f, 1.0f),
                                                                 Vector3f(kConveyorEnd - 2.5f, 0.0f, 0.0f), Vector2f(5.0f, 0.3f));
        conveyor.SetSpeed(3.0f);
        BuoyancyEffector2D& pool = NewDeck<BuoyancyEffector2D>(ColorRGBAf(0.1f, 0.2f, 0.6f, 1.0f),
                                                               Vector3f(kPoolCentre, -3.0f, 1.0f), Vector2f(4.0f, 3.0f), true);
        pool.SetSurfaceLevel(0.25f);
        const ColorRGBAf stone(0.5f, 0.5f, 0.5f, 1.0f);
        NewBlock(stone, Vector3f(kPoolCentre, -4.75f, 0.0f), Vector2f(4.0f, 0.5f), {"BoxCollider2D"});
        for (const float x : {kPoolCentre - 2.25f, kPoolCentre + 2.25f})
            NewBlock(stone, Vector3f(x, -3.0f, 0.0f), Vector2f(0.5f, 3.0f), {"BoxCollider2D"});
        Kolvi::GameObject& box = NewBlock(ColorRGBAf(0.9f, 0.3f, 0.2f, 1.0f), Vector3f(kBoxStart.x, kBoxStart.y, 0.0f),
                                          Vector2f(2.0f * kBoxHalf, 2.0f * kBoxHalf), {"Rigidbody2D", "BoxCollider2D"},
                                          2.0f * kBoxHalf);
        m_Box = box.QueryComponent<Rigidbody2D>();
        m_Box->SetUseAutoMass(true);
        m_Box->SetConstraints(kFreezeRotation);
        Box2DLayer::SetLinearVelocity(*m_Box->GetBody(), kLaunchVelocity);
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(2.0f, -1.0f, -14.0f));
    }
    Vector2f BoxPosition() const { return Box2DLayer::GetPosition(*m_Box->GetBody()); }

    Rigidbody2D* m_Box = nullptr;
};
} // namespace

TEST_F(EffectorSceneGoldenGLESTest, ABoxPassesThePlatformRidesTheConveyorAndFloatsAsTheGoldensShow)
{
    UseQuality(4);
    BuildScene();
    std::vector<Vector2f> path = {BoxPosition()};
    for (int frame = 1; frame <= 400; ++frame)
    {
        StepScene();
        path.push_back(BoxPosition());
        if (frame == 30 || frame == 120 || frame == 400)
        {
            const std::vector<uint8_t> image = RenderFrame();
            ExpectMatchesGolden("Physics2DEffectorsFrame" + std::to_string(frame), image.data(), kSceneSize, kSceneSize);
        }
    }
    // Up through the platform's height once, and never down through it: over the decks the box
    // rests on them from its landing on, carried to the right all the way.
    const BoxPath read = ReadBoxPath(path);
    EXPECT_EQ(read.upwardCrossings, 1);
    ASSERT_GT(read.landed, 0u);
    ASSERT_GT(read.leftConveyor, 0u);
    EXPECT_TRUE(read.stayedOnDecks);
    EXPECT_TRUE(read.movedRightwards);
    // Afloat at the end: in the pool, near its surface, at rest.
    const Vector2f end = path.back();
    EXPECT_GT(end.x, kPoolCentre - 2.0f);
    EXPECT_LT(end.x, kPoolCentre + 2.0f);
    EXPECT_NEAR(end.y, kPoolSurface, 0.3f);
    EXPECT_NEAR(Box2DLayer::GetLinearVelocity(*m_Box->GetBody()).y, 0.0f, 0.05f);
}

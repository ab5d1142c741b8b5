// Five boxes side by side and a ball fall onto a ground seen through an orthographic camera: the
// frames 1 (falling), 40 (first impacts) and 150 (all at rest) drawn on Mesa against the golden
// images, each body's one collision enter with the ground counted, and a second run drawing the
// same frames.
#include <string>
#include <vector>

#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DSceneGLESTestSupport.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
constexpr int kPileFrames[] = {1, 40, 150};

class PileSceneGoldenGLESTest : public Physics2DSceneGLESTest
{
protected:
    // The ground's collider, the falling bodies' recorders, every object made.
    struct Scene
    {
        Collider2D* ground = nullptr;
        std::vector<ContactRecorder2D*> bodies;
        std::vector<Kolvi::GameObject*> objects;
    };
    Scene BuildScene()
    {
        Scene scene;
        Kolvi::GameObject& ground =
            NewBlock(ColorRGBAf(0.45f, 0.35f, 0.25f, 1.0f), Vector3f(0.0f, -0.5f, 0.0f), Vector2f(12.0f, 1.0f),
                     {"BoxCollider2D"});
        scene.ground = ground.QueryComponent<Collider2D>();
        scene.objects.push_back(&ground);
        for (int i = 0; i < 5; ++i)
        {
            const float shade = 0.2f * float(i);
            Kolvi::GameObject& box = NewBlock(ColorRGBAf(0.9f - shade, 0.4f + shade, 0.3f, 1.0f),
                                              Vector3f(-4.5f + 1.6f * float(i), 1.5f + 0.6f * float(i), 0.0f),
                                              Vector2f(1.0f, 1.0f), {"Rigidbody2D", "BoxCollider2D", "ContactRecorder2D"});
            scene.bodies.push_back(box.QueryComponent<ContactRecorder2D>());
            scene.objects.push_back(&box);
        }
        Kolvi::GameObject& ball = NewRenderer(NewSphere(), NewMaterial(m_Lambert, ColorRGBAf(0.9f, 0.9f, 0.2f, 1.0f)),
                                              Vector3f(4.0f, 5.0f, 0.0f));
        AddComponentsByName(ball, {"Rigidbody2D", "CircleCollider2D", "ContactRecorder2D"});
        scene.bodies.push_back(ball.QueryComponent<ContactRecorder2D>());
        scene.objects.push_back(&ball);
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(5.5f);
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 3.5f, -10.0f));
        return scene;
    }
    // The frames of the run, in the order of kPileFrames.
    std::vector<std::vector<uint8_t>> Run()
    {
        std::vector<std::vector<uint8_t>> frames;
        for (int frame = 1; frame <= kPileFrames[2]; ++frame)
        {
            StepScene();
            if (frame == kPileFrames[0] || frame == kPileFrames[1] || frame == kPileFrames[2])
                frames.push_back(RenderFrame());
        }
        return frames;
    }
};
} // namespace

TEST_F(PileSceneGoldenGLESTest, BoxesAndABallFallOntoTheGroundAsTheGoldensShowTheSameEachRun)
{
    UseQuality(4);
    Scene scene = BuildScene();
    const std::vector<std::vector<uint8_t>> frames = Run();
    for (size_t i = 0; i < frames.size(); ++i)
        ExpectMatchesGolden("Physics2DPileFrame" + std::to_string(kPileFrames[i]), frames[i].data(), kSceneSize,
                            kSceneSize);
    for (size_t i = 0; i < scene.bodies.size(); ++i)
    {
        SCOPED_TRACE(i);
        const ContactRecorder2D& body = *scene.bodies[i];
        ASSERT_EQ(body.Count("OnCollisionEnter2D"), 1u);
        for (const RecordedContact2D& contact : body.contacts)
        {
            if (contact.message == "OnCollisionEnter2D")
            {
                EXPECT_EQ(contact.other, scene.ground);
            }
        }
        // At rest on the ground by the last frame.
        const Rigidbody2D& rigidbody = *body.GetGameObject().QueryComponent<Rigidbody2D>();
        EXPECT_NEAR(rigidbody.GetVelocity().y, 0.0f, 0.01f);
        EXPECT_NEAR(Box2DLayer::GetPosition(*rigidbody.GetBody()).y, 0.5f, 0.05f);
    }
    for (Kolvi::GameObject* object : scene.objects)
        DestroyGameObjectHierarchy(*object);
    BuildScene();
    EXPECT_TRUE(Run() == frames);
}

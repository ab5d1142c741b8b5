// The forward probe and the pointer dragger over real physics queries and a real camera: a hit
// aims, a miss keeps the last point; a press over a free body connects the one spring joint,
// eases the body's drags while held and gives them back on release; presses over kinematic
// bodies or bare colliders start nothing.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Tools/Samples/Testing/EffectSceneTestFixture.h"
#include "Tools/Samples/Utility/MotionUtilities.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Vector3;
using ScriptApiTesting::g_MouseHeld;
using ScriptApiTesting::g_MousePressed;
using ScriptApiTesting::g_MouseX;
using ScriptApiTesting::g_MouseY;

class ProbeAndDraggerTest : public Testing::EffectSceneTest
{
protected:
    // A camera at z = -10 looking along +z with the dragger on it; the pointer at the display's centre.
    sr::Ref<RigidbodyDragger> NewDragger()
    {
        GameObject* eye = NewObjectAt("Eye", Vector3(0, 0, -10), 0, false);
        eye->AddComponent<KolviEngine::Camera>();
        g_MouseX = kDisplayWidth / 2;
        g_MouseY = kDisplayHeight / 2;
        return eye->AddComponent<RigidbodyDragger>();
    }
    void Press()
    {
        g_MousePressed = true;
        g_MouseHeld = true;
        RunFrames(1);
        g_MousePressed = false;
    }
    void Release()
    {
        g_MouseHeld = false;
        RunFrames(1);
    }
};

TEST_F(ProbeAndDraggerTest, AProbeHitAimsTheAimedObjectAndAMissKeepsTheLastPoint)
{
    GameObject* target = NewObjectAt("Target", Vector3(0, 0, 10), 0.5f, false);
    GameObject* source = NewObjectAt("Source", Vector3(0, -1, 0), 0, false);
    GameObject* turret = NewObjectAt("Turret", Vector3(5, 0, 9.5f), 0, false);
    const sr::Ref<ForwardProbe> probe = sr::New<ForwardProbe>(TransformOf(turret), TransformOf(source), Vector3(0, 1, 0));

    probe->Probe();
    ASSERT_TRUE(probe->hasHit);
    ExpectNear(probe->probeHit, Vector3(0, 0, 9.5f), "the sphere's near side");
    probe->Aim();
    ExpectNear(TransformOf(turret)->get_forward(), Vector3(-1, 0, 0), "the turret faces the hit");

    TransformOf(target)->set_position(Vector3(0, 0, 200)); // past the probe's reach
    probe->Probe();
    EXPECT_FALSE(probe->hasHit);
    ExpectNear(probe->probeHit, Vector3(0, 0, 9.5f), "kept");
    TransformOf(turret)->set_rotation(KolviEngine::Quaternion::get_identity());
    probe->Aim();
    ExpectNear(TransformOf(turret)->get_forward(), Vector3(0, 0, 1), "a miss aims nothing");
}

TEST_F(ProbeAndDraggerTest, APressOverAFreeBodyDragsItOnTheSpringAndReleaseGivesItsDragsBack)
{
    GameObject* crate = NewObjectAt("Crate", Vector3(0, 0, 0), 1, true);
    const sr::Ref<KolviEngine::Rigidbody> body = crate->GetComponent<KolviEngine::Rigidbody>();
    body->set_drag(0.5f);
    body->set_angularDrag(0.25f);
    const sr::Ref<RigidbodyDragger> dragger = NewDragger();

    Press();
    ASSERT_TRUE(KolviEngine::Object::IsTruthy(dragger->dragJoint.Get()));
    const sr::Ref<GameObject> holder = dragger->dragJoint->get_gameObject();
    EXPECT_EQ(holder->get_name()->ToUtf8(), sr::Utf16ToUtf8(RigidbodyDragger::kJointObjectName));
    EXPECT_TRUE(holder->GetComponent<KolviEngine::Rigidbody>()->get_isKinematic());
    EXPECT_EQ(dragger->dragJoint->get_connectedBody().Get(), body.Get());
    ExpectNear(TransformOf(holder.Get())->get_position(), Vector3(0, 0, -1), "at the hit point", 1e-3f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(body->get_drag(), RigidbodyDragger::kDragWhileHeld);
    EXPECT_FLOAT_EQ(body->get_angularDrag(), RigidbodyDragger::kAngularDragWhileHeld);

    // The pointer moves up: the joint follows at the hit's distance along the new ray.
    g_MouseY = kDisplayHeight;
    RunFrames(1);
    EXPECT_GT(TransformOf(holder.Get())->get_position().y, 1.0f);

    Release();
    EXPECT_FLOAT_EQ(body->get_drag(), 0.5f);
    EXPECT_FLOAT_EQ(body->get_angularDrag(), 0.25f);
    EXPECT_EQ(dragger->dragJoint->get_connectedBody().Get(), nullptr);

    // The next drag reuses the joint.
    g_MouseY = kDisplayHeight / 2;
    Press();
    EXPECT_EQ(dragger->dragJoint->get_gameObject().Get(), holder.Get());
    Release();
}

TEST_F(ProbeAndDraggerTest, PressesOverAKinematicBodyABareColliderOrNothingStartNoDrag)
{
    struct Case
    {
        const char* what;
        float radius;
        bool withBody;
        bool kinematic;
    };
    const Case cases[] = {
        {"a kinematic body", 1, true, true},
        {"a collider without a body", 1, false, false},
        {"nothing under the pointer", 0, false, false},
    };
    float apart = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        apart += 100;
        GameObject* thing = NewObjectAt("Thing", Vector3(apart, 0, 0), c.radius, c.withBody);
        if (c.kinematic)
            thing->GetComponent<KolviEngine::Rigidbody>()->set_isKinematic(true);
        const sr::Ref<RigidbodyDragger> dragger = NewDragger();
        TransformOf(dragger->get_gameObject().Get())->set_position(Vector3(apart, 0, -10));
        Press();
        EXPECT_FALSE(KolviEngine::Object::IsTruthy(dragger->dragJoint.Get()));
        Release();
        dragger->set_enabled(false);
    }
}

TEST_F(ProbeAndDraggerTest, ADraggerWithoutAnyCameraFailsItsStep)
{
    const sr::Ref<RigidbodyDragger> dragger = NewGameObject("Blind")->AddComponent<RigidbodyDragger>();
    dragger->set_enabled(false);
    g_MousePressed = true;
    EXPECT_EQ(sr::RaisedClassName([&] { dragger->Update(); }), "System.NullReferenceException");
}

} // namespace
} // namespace KolviSamples

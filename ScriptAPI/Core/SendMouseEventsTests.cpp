// Mouse messages over real cameras: the pointer and button on a fake input, the 3D layer's ray
// casts answered by a test world that hits one object while the pointer is over its screen area.
#include "ScriptAPI/Core/SendMouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/ScriptMouseEvents.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace MouseTestTypes {

// Drives the mouse dispatch one frame at a time and compares the exact, ordered list of messages
// that listener objects received. A test builds cameras and listeners, sets what the ray-cast
// double will answer, then calls Frame, which sets the fake input, empties the shared message list
// and runs the dispatch. The dispatch calls the listeners' handlers by name, and they append to
// that list. Both the list and the dispatch's hover and press state outlive a single test, so the
// fixture resets them before a test body runs.
constexpr const char* kMouseTestAssembly = "MouseTests.dll";
// "target: message" for every message a listener got.
std::vector<std::string> g_Messages;

// Turns a received message into a line of text, so a test can check receiver, kind and order with
// one vector comparison. Lines carry the object's name as it is when the message arrives, so
// listeners used together need different names.
class MouseListener : public KolviEngine::UserBehaviour
{
    KV_CLASS(MouseListener, KolviEngine::UserBehaviour)
public:
    void Note(const char* message) { g_Messages.push_back(get_gameObject()->get_name()->ToUtf8() + ": " + message); }
    void OnMouseEnter() { Note(KolviEngine::kMouseMessages.enter); }
    void OnMouseOver() { Note(KolviEngine::kMouseMessages.over); }
    void OnMouseExit() { Note(KolviEngine::kMouseMessages.exit); }
    void OnMousePress() { Note(KolviEngine::kMouseMessages.press); }
    void OnMouseDrag() { Note(KolviEngine::kMouseMessages.drag); }
    void OnMouseClick() { Note(KolviEngine::kMouseMessages.click); }
    void OnMouseRelease() { Note(KolviEngine::kMouseMessages.release); }
};
// Messages are looked up by these names, so they have to match the strings in kMouseMessages. The
// dispatch sends with DontRequireReceiver, so a mismatch would show only as a line absent from
// g_Messages.
KV_REFLECT(MouseListener, "Tests", "MouseListener", kMouseTestAssembly)
{
    KV_M(OnMouseEnter);
    KV_M(OnMouseOver);
    KV_M(OnMouseExit);
    KV_M(OnMousePress);
    KV_M(OnMouseDrag);
    KV_M(OnMouseClick);
    KV_M(OnMouseRelease);
}

namespace {

// A camera's clear flags.
constexpr uint32_t kClearSkybox = 1;
constexpr uint32_t kClearSolidColor = 2;
// Neither 1 nor 2, the two values that hide earlier hits, so a camera with this flag leaves an
// earlier camera's hit standing when its own cast misses.
constexpr uint32_t kClearDepthOnly = 3;

using KolviEngine::SendMouseEvents;
using KolviEngine::kMouseMessages;
using Messages = std::vector<std::string>;

// Hits its target while the pointer's screen x is below the target's edge; records each cast.
class TestWorld final : public IRaycast
{
public:
    // The distance is recorded before the answer is chosen, so a miss is recorded too. Scripted
    // answers are used up first, by cast number; after them the target and edge rule decides. With
    // the default edge of 100, x = 50 hits and x = 100 misses.
    bool Raycast(const Ray&, uint32_t, int32_t, RaycastHit&, float maxDistance) override
    {
        distances.push_back(maxDistance);
        const size_t index = casts++;
        return index < answers.size() ? answers[index] != nullptr : target != nullptr && ScriptApiTesting::g_MouseX < edge;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override
    {
        // Raycast has already advanced the counter, so the latest cast is casts - 1. This has to
        // pick from the same source as that cast did, or the hit and its object would disagree.
        return casts - 1 < answers.size() ? answers[casts - 1] : target;
    }
    Kolvi::GameObject* target = nullptr;
    float edge = 100;
    // When set: the answer of each cast in turn, null for a miss.
    std::vector<Kolvi::GameObject*> answers;
    // Also the position in answers, and it runs on across frames. A test that sets new answers
    // after earlier casts puts it back to 0, otherwise the new list would be entered part way or
    // passed over.
    size_t casts = 0;
    std::vector<float> distances;
};

class SendMouseEventsTest : public ScriptApiTesting::EngineTest
{
protected:
    // The assembly named here is the one MouseListener is reflected into. The registration
    // function is static because the base class receives it before this object's own members
    // exist.
    SendMouseEventsTest() : EngineTest(&RegisterClasses, {kMouseTestAssembly})
    {
        GetCameraManager().SetDisplaySize(Vector2f(200.0f, 100.0f));
        SetIRaycast(&m_World);
        // The dispatch state is a process-wide static. A hover left by an earlier test would turn
        // the first expected enter into an exit or a lone over.
        SendMouseEvents::ResetState();
        g_Messages.clear();
        Pointer(50, 50, false, false);
    }
    ~SendMouseEventsTest() override
    {
        // Script references held by the dispatch are dropped before the objects are destroyed, and
        // the ray-cast interface is cleared while m_World, destroyed after this body, still
        // exists.
        SendMouseEvents::ResetState();
        SetIRaycast(nullptr);
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterCameraClasses(registry);
        RegisterGUIElementClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    static void Pointer(float x, float y, bool held, bool pressed)
    {
        ScriptApiTesting::g_MouseX = x;
        ScriptApiTesting::g_MouseY = y;
        ScriptApiTesting::g_MouseHeld = held;
        ScriptApiTesting::g_MousePressed = pressed;
    }
    Camera& NewCamera(const char* name)
    {
        Camera& camera = *CreateGameObject(name, {"Transform", "Camera"}).QueryComponent<Camera>();
        // With this as the default, a second camera that misses changes nothing unless the test
        // picks another clear flag.
        camera.SetClearFlags(kClearDepthOnly);
        return camera;
    }
    Kolvi::GameObject& NewListener(const char* name, std::initializer_list<const char*> components = {"Transform"})
    {
        Kolvi::GameObject& object = CreateGameObject(name, components);
        auto* twin = static_cast<KolviEngine::GameObject*>(ToScriptObject(&object));
        sr::Autorelease(twin->AddComponent<MouseListener>());
        return object;
    }
    // One frame with the pointer there; the messages it sent.
    Messages Frame(float x, float y, bool held, bool pressed)
    {
        Pointer(x, y, held, pressed);
        g_Messages.clear();
        SendMouseEvents::DoSendMouseEvents(1);
        return g_Messages;
    }
    static std::string On(const char* target, const char* message) { return std::string(target) + ": " + message; }

    TestWorld m_World;
};

// The press remembers A, so the drag at x = 150 still goes to A although the cast there misses. On
// release the hit is empty and differs from the remembered one, so there is no click. Button
// messages come before hover messages within a frame.
TEST_F(SendMouseEventsTest, PressingMovingOffAndReleasingGivesNoClick)
{
    NewCamera("Camera");
    m_World.target = &NewListener("A");
    const char* a = "A";
    EXPECT_EQ(Frame(50, 50, true, true), (Messages{On(a, kMouseMessages.press), On(a, kMouseMessages.enter),
                                                   On(a, kMouseMessages.over)}));
    EXPECT_EQ(Frame(150, 50, true, false), (Messages{On(a, kMouseMessages.drag), On(a, kMouseMessages.exit)}));
    EXPECT_EQ(Frame(150, 50, false, false), (Messages{On(a, kMouseMessages.release)}));
}

TEST_F(SendMouseEventsTest, PressingAndReleasingOverAHoveredObjectClicks)
{
    NewCamera("Camera");
    m_World.target = &NewListener("A");
    const char* a = "A";
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On(a, kMouseMessages.enter), On(a, kMouseMessages.over)}));
    EXPECT_EQ(Frame(50, 50, true, true), (Messages{On(a, kMouseMessages.press), On(a, kMouseMessages.over)}));
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On(a, kMouseMessages.click), On(a, kMouseMessages.release),
                                                     On(a, kMouseMessages.over)}));
}

// Hits are emptied and detection is skipped for the flagged frame, so the hovered object sees an
// exit although the pointer never moved. The dispatch clears the flag at its end, which makes the
// next frame a fresh enter.
TEST_F(SendMouseEventsTest, AMovedMouseDetectsNothingForOneFrame)
{
    NewCamera("Camera");
    m_World.target = &NewListener("A");
    Frame(50, 50, false, false);
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On("A", kMouseMessages.exit)}));
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On("A", kMouseMessages.enter), On("A", kMouseMessages.over)}))
        << "the flag was cleared";
}

TEST_F(SendMouseEventsTest, TheRightAndTopEdgesOfACameraAreOutsideIt)
{
    NewCamera("Camera");
    m_World.target = &NewListener("A");
    // Beyond any x used here, so the world hits at each point and only the camera's own bounds
    // decide the result.
    m_World.edge = 1000;
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {199.9f, 99.9f, true}, {200, 50, false}, {50, 100, false}};
    for (const auto& c : cases)
    {
        // Without this, the point at x = 200 would follow a hovered frame and send an exit, and a
        // non-empty list would be read as inside.
        SendMouseEvents::ResetState();
        EXPECT_EQ(!Frame(c.x, c.y, false, false).empty(), c.inside) << c.x << ", " << c.y;
    }
}

TEST_F(SendMouseEventsTest, TheLaterCameraWinsAndAClearingCameraEmptiesTheLayer)
{
    NewCamera("First");
    Camera& second = NewCamera("Second");
    Kolvi::GameObject& a = NewListener("A");
    Kolvi::GameObject& b = NewListener("B");
    // One cast per camera in list order: cast 0 gives A to the first camera, cast 1 gives B to the
    // second, and B replaces A in the 3D layer before anything is sent.
    m_World.answers = {&a, &b};
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On("B", kMouseMessages.enter), On("B", kMouseMessages.over)}));

    // The second camera misses: with a colour or skybox clear it hides the first camera's hit.
    const struct
    {
        uint32_t clearFlags;
        Messages expected;
    } cases[] = {
        {kClearDepthOnly, {On("A", kMouseMessages.enter), On("A", kMouseMessages.over)}},
        {kClearSolidColor, {}},
        {kClearSkybox, {}},
    };
    for (const auto& c : cases)
    {
        SendMouseEvents::ResetState();
        second.SetClearFlags(c.clearFlags);
        m_World.answers = {&a, nullptr};
        // The frame above left this at 2, past both answers; the casts would then fall back to the
        // null target and A would never be hit.
        m_World.casts = 0;
        EXPECT_EQ(Frame(50, 50, false, false), c.expected) << c.clearFlags;
    }
}

// The first frame stores "no layer" for the camera's current component-set version. The later
// frames show that adding or destroying the component makes the dispatch look again. The world has
// no target here, so the messages can come only from the GUI layer.
TEST_F(SendMouseEventsTest, AGUILayerAddedToACameraOrDestroyedCountsFromTheNextFrame)
{
    Camera& camera = NewCamera("Camera");
    Kolvi::GameObject& badge = NewListener("Badge", {"Transform", "GUITexture"});
    badge.QueryTransform()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f)); // over the whole view
    EXPECT_EQ(Frame(50, 50, false, false), Messages{}) << "no layer yet";

    std::string error;
    auto* layer =
        static_cast<GUILayer*>(ProduceAndAttachComponent(camera.GetGameObject(), GUILayer::kClassID, error));
    ASSERT_NE(layer, nullptr) << error;
    layer->RenderGUILayer(); // registers the element with the layer
    EXPECT_EQ(Frame(50, 50, false, false),
              (Messages{On("Badge", kMouseMessages.enter), On("Badge", kMouseMessages.over)}));

    // Only the layer dies; the badge's object lives on and can still receive its exit.
    KolviEngine::Object::DestroyImmediate(static_cast<KolviEngine::Object*>(ToScriptObject(layer)));
    EXPECT_EQ(Frame(50, 50, false, false), Messages{On("Badge", kMouseMessages.exit)});
}

TEST_F(SendMouseEventsTest, ACameraDisabledEnabledOrAddedCountsFromTheNextFrame)
{
    Camera& first = NewCamera("First");
    Kolvi::GameObject& a = NewListener("A");
    m_World.target = &a;
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On("A", kMouseMessages.enter), On("A", kMouseMessages.over)}));
    first.SetEnabled(false);
    EXPECT_EQ(Frame(50, 50, false, false), Messages{On("A", kMouseMessages.exit)}) << "no camera left";
    first.SetEnabled(true);
    EXPECT_EQ(Frame(50, 50, false, false), (Messages{On("A", kMouseMessages.enter), On("A", kMouseMessages.over)}));

    NewCamera("Second").SetClearFlags(kClearSolidColor);
    m_World.answers = {&a, nullptr};
    // The earlier frames have already counted casts, so the count restarts for the first camera to
    // take A and the second to take the miss.
    m_World.casts = 0;
    EXPECT_EQ(Frame(50, 50, false, false), Messages{On("A", kMouseMessages.exit)})
        << "the new camera misses and its clear hides the first camera's hit";
}

TEST_F(SendMouseEventsTest, ATextureCameraIsLeftOutOnlyWhenAskedAndACameraWithoutEventsCastsNothing)
{
    Camera& camera = NewCamera("Camera");
    m_World.target = &NewListener("A");
    RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
    // Same size as the display, so (50, 50) lies within the bounds of either target.
    texture.SetWidth(200);
    texture.SetHeight(100);
    camera.SetTargetTexture(PPtr<RenderTexture>(&texture));
    EXPECT_EQ(Frame(50, 50, false, false), Messages{}) << "skipped";
    EXPECT_EQ(m_World.casts, 0u);
    // Frame passes 1 for the skip argument, so the call with 0 is made directly and the list is
    // emptied by hand.
    g_Messages.clear();
    SendMouseEvents::DoSendMouseEvents(0);
    EXPECT_EQ(g_Messages, (Messages{On("A", kMouseMessages.enter), On("A", kMouseMessages.over)})) << "not skipped";

    camera.SetTargetTexture(PPtr<RenderTexture>());
    // A zero event mask ends the camera's turn before the casts, after its GUI layer was looked
    // at. A was hovered, so it gets an exit.
    camera.SetEventMask(0);
    m_World.casts = 0;
    EXPECT_EQ(Frame(50, 50, false, false), Messages{On("A", kMouseMessages.exit)});
    EXPECT_EQ(m_World.casts, 0u);
}

// The first frame leaves A both pressed and hovered. Once destroyed it no longer counts as set, so
// releasing the button skips click and release, and the hover change skips the exit.
TEST_F(SendMouseEventsTest, ADestroyedTargetGetsNoMessage)
{
    NewCamera("Camera");
    Kolvi::GameObject& a = NewListener("A");
    m_World.target = &a;
    Frame(50, 50, true, true);
    // Cleared first, so the world does not hand out a destroyed object on the next cast.
    m_World.target = nullptr;
    DestroyGameObjectHierarchy(a);
    EXPECT_EQ(Frame(50, 50, false, false), Messages{}) << "no exit, release or click for a dead object";
}

// The distance is the clip depth divided by the ray's z. The centre of the 200 by 100 display
// gives a z of length 1, leaving far minus near; a z of 0.5 would double it. The pointer at x =
// 100 misses the target, which does not matter because misses are recorded too.
TEST_F(SendMouseEventsTest, TheRayReachesFromTheNearToTheFarPlane)
{
    Camera& camera = NewCamera("Camera");
    m_World.target = &NewListener("A");
    Frame(100, 50, false, false);
    ASSERT_EQ(m_World.distances.size(), 1u);
    EXPECT_NEAR(m_World.distances[0], camera.GetFar() - camera.GetNear(), 1e-2f) << "a ray straight into the screen";
}

TEST_F(SendMouseEventsTest, ARayAlongTheScreenPlaneReachesAnInfiniteDistance)
{
    // An orthographic camera looking along x (its view's -z is the world's x, exactly): its rays
    // have no z at all.
    Camera& camera = NewCamera("Camera");
    // Orthographic rays run parallel to the view direction; perspective rays would spread and
    // could pick up a z.
    camera.SetOrthographic(true);
    Matrix4x4f worldToCamera;
    worldToCamera.Get(0, 2) = 1;
    worldToCamera.Get(1, 1) = 1;
    // View z becomes minus world x: world (5, 0, 0) lands at view z = -5, five units ahead of the
    // camera.
    worldToCamera.Get(2, 0) = -1;
    worldToCamera.Get(3, 3) = 1;
    camera.SetWorldToCameraMatrix(worldToCamera);
    m_World.target = &NewListener("A");
    Frame(100, 50, false, false);
    ASSERT_EQ(m_World.distances.size(), 1u);
    EXPECT_TRUE(std::isinf(m_World.distances[0])) << m_World.distances[0];
}

// Goes through the engine's own entry point instead of Frame, so the pointer and the list are
// prepared by hand. The same two messages as from a direct call show that the lookup by name found
// the method.
TEST_F(SendMouseEventsTest, TheEngineReachesTheDispatchByName)
{
    NewCamera("Camera");
    m_World.target = &NewListener("A");
    Pointer(50, 50, false, false);
    g_Messages.clear();
    SendScriptMouseEvents();
    EXPECT_EQ(g_Messages, (Messages{On("A", kMouseMessages.enter), On("A", kMouseMessages.over)}));
}

} // namespace
} // namespace MouseTestTypes

// Cameras through the script class and its internal calls: the camera list and the arrays it
// fills, the main camera, projection values, the viewport in pixels, the view matrix that follows
// the transform until set, the ray tests through the physics modules' interfaces, the mouse
// dispatch's one query per camera, and the hooks of the camera steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

using CameraArray = sr::Array<sr::Ref<KolviEngine::Camera>>;

// Both physics modules' ray queries as a test registers them: each query is recorded, and a hit
// stands for the target game object when there is one.
class RecordingRaycasts final : public IRaycast, public IPhysics2D
{
public:
    struct Query
    {
        Ray ray;
        uint32_t layerMask;
        int32_t triggerInteraction;
        float distance;
    };

    bool Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override
    {
        queries.push_back({ray, layerMask, triggerInteraction, maxDistance});
        hit.m_Distance = maxDistance / 2;
        return target != nullptr;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        EXPECT_EQ(hit.m_Distance, queries.back().distance / 2) << "the hit of the query";
        return target;
    }
    bool GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) override
    {
        queries.push_back({ray, layerMask, -1, distance});
        hit.m_Fraction = 0.5f;
        return target != nullptr;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit2D& hit) override
    {
        EXPECT_EQ(hit.m_Fraction, 0.5f) << "the hit of the query";
        return target;
    }

    std::vector<Query> queries;
    Kolvi::GameObject* target = nullptr;
};

class CameraBindingsTest : public ::testing::Test
{
protected:
    CameraBindingsTest()
    {
        RegisterAllInternalCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        GetCameraManager().SetDisplaySize(Vector2f(200.0f, 100.0f));
    }
    ~CameraBindingsTest() override
    {
        KolviEngine::Camera::preRenderHooks = nullptr;
        SetIRaycast(nullptr);
        SetIPhysics2D(nullptr);
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterCameraClasses(registry);
    }
    Camera& NewCamera(const char* name)
    {
        return *CreateGameObject(name, {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    static KolviEngine::Camera* TwinOf(Camera& camera)
    {
        return static_cast<KolviEngine::Camera*>(ToScriptObject(&camera));
    }
    static sr::Ref<CameraArray> ArrayOf(size_t length, KolviEngine::Camera* filler)
    {
        sr::Ref<CameraArray> array = CameraArray::New(length);
        for (size_t i = 0; i < length; ++i)
            (*array)[i] = filler;
        return array;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

TEST_F(CameraBindingsTest, CameraArraysListDisplayCamerasThenTextureCamerasAndNullTheSpareSlots)
{
    Camera& display = NewCamera("Display");
    Camera& texture = NewCamera("Texture");
    Camera& second = NewCamera("Second");
    texture.SetTargetTexture(PPtr<RenderTexture>(display.GetGameObject().GetInstanceID()));
    Camera& disabled = NewCamera("Disabled");
    disabled.SetEnabled(false);
    const Camera* expected[] = {&display, &second, &texture};
    ASSERT_EQ(KolviEngine::Camera::get_allCamerasCount(), 3);

    struct FillCase
    {
        const char* name;
        size_t length;
    };
    const FillCase cases[] = {{"exact length", 3}, {"one spare slot", 4}, {"three spare slots", 6}};
    for (const FillCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sr::Ref<CameraArray> cameras = ArrayOf(c.length, TwinOf(disabled));
        EXPECT_EQ(KolviEngine::Camera::GetAllCameras(cameras.Get()), 3);
        for (size_t i = 0; i < c.length; ++i)
        {
            KolviEngine::Camera* element = (*cameras)[i].Get();
            if (i < 3)
                EXPECT_EQ(EngineObjectOrNull<Camera>(element), expected[i]) << "slot " << i;
            else
                EXPECT_EQ(element, nullptr) << "slot " << i;
        }
    }

    sr::Ref<CameraArray> all = KolviEngine::Camera::get_allCameras();
    ASSERT_EQ(all->Length(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(EngineObjectOrNull<Camera>((*all)[i].Get()), expected[i]);
}

TEST_F(CameraBindingsTest, FillingAnArrayThatIsTooShortOrNullRaisesBeforeWriting)
{
    Camera& first = NewCamera("First");
    NewCamera("Second");
    sr::Ref<CameraArray> shortArray = ArrayOf(1, TwinOf(first));
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { KolviEngine::Camera::GetAllCameras(shortArray.Get()); }, &message),
              "System.ArgumentException");
    EXPECT_EQ(message, "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                       "Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ((*shortArray)[0].Get(), TwinOf(first)) << "nothing is written";

    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::Camera::GetAllCameras(nullptr); }, &message),
              "System.NullReferenceException");
    EXPECT_EQ(message, "(null)");
}

TEST_F(CameraBindingsTest, TheMainCameraIsTheFirstEnabledCameraTaggedMain)
{
    constexpr uint16_t kMainCameraTag = 5;
    EXPECT_FALSE(KolviEngine::Camera::get_main());
    Camera& untagged = NewCamera("Untagged");
    Camera& disabled = NewCamera("Disabled");
    disabled.GetGameObject().SetTag(kMainCameraTag);
    disabled.SetEnabled(false);
    EXPECT_FALSE(KolviEngine::Camera::get_main()) << untagged.GetGameObject().GetName() << " has no tag";
    Camera& main = NewCamera("Main");
    main.GetGameObject().SetTag(kMainCameraTag);
    sr::Ref<KolviEngine::Camera> found = KolviEngine::Camera::get_main();
    EXPECT_EQ(EngineObjectOrNull<Camera>(found.Get()), &main);
}

TEST_F(CameraBindingsTest, ProjectionValuesAreStoredAndMarkTheProjectionDirty)
{
    Camera& engine = NewCamera("Lens");
    KolviEngine::Camera& camera = *TwinOf(engine);
    camera.set_fieldOfView(75.0f);
    camera.set_nearClipPlane(0.5f);
    camera.set_farClipPlane(250.0f);
    camera.set_orthographicSize(3.0f);
    camera.set_backgroundColor(KolviEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(camera.get_fieldOfView(), 75.0f);
    EXPECT_EQ(camera.get_fov(), 75.0f) << "the older name reads the same value";
    EXPECT_EQ(camera.get_nearClipPlane(), 0.5f);
    EXPECT_EQ(camera.get_near(), 0.5f);
    EXPECT_EQ(camera.get_farClipPlane(), 250.0f);
    EXPECT_EQ(camera.get_far(), 250.0f);
    EXPECT_EQ(camera.get_orthographicSize(), 3.0f);
    const KolviEngine::Color background = camera.get_backgroundColor();
    EXPECT_EQ(background.r, 0.25f);
    EXPECT_EQ(background.g, 0.5f);
    EXPECT_EQ(background.b, 0.75f);
    EXPECT_EQ(background.a, 1.0f);
    EXPECT_TRUE(engine.IsProjectionDirty());
    camera.set_fov(30.0f);
    EXPECT_EQ(engine.GetFov(), 30.0f) << "the older name writes the same value";
    EXPECT_EQ(camera.get_cullingMask(), -1);
    EXPECT_EQ(camera.get_eventMask(), -1);
    EXPECT_FALSE(camera.get_targetTexture());
}

TEST_F(CameraBindingsTest, TheAspectFollowsThePixelViewportUntilSet)
{
    KolviEngine::Camera& camera = *TwinOf(NewCamera("Wide"));
    EXPECT_EQ(camera.get_aspect(), 2.0f) << "a 200 x 100 display";
    camera.set_rect(KolviEngine::Rect(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(camera.get_aspect(), 1.0f);
    camera.set_aspect(1.5f);
    camera.set_rect(KolviEngine::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera.get_aspect(), 1.5f);
}

TEST_F(CameraBindingsTest, ThePixelViewportIsTheNormalisedOneOnTheDisplay)
{
    struct ViewportCase
    {
        const char* name;
        KolviEngine::Rect normalized;
        KolviEngine::Rect pixels;
    };
    const ViewportCase cases[] = {
        {"right half", {0.5f, 0.0f, 0.5f, 1.0f}, {100.0f, 0.0f, 100.0f, 100.0f}},
        {"fractions of a pixel", {0.0625f, 0.125f, 0.5f, 0.5f}, {12.5f, 12.5f, 100.0f, 50.0f}},
        {"cut to the display", {-0.5f, 0.5f, 1.0f, 1.0f}, {0.0f, 50.0f, 100.0f, 50.0f}},
    };
    KolviEngine::Camera& camera = *TwinOf(NewCamera("Viewport"));
    for (const ViewportCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.set_rect(c.normalized);
        EXPECT_TRUE(camera.get_rect().Equals(c.normalized));
        EXPECT_TRUE(camera.get_pixelRect().Equals(c.pixels)) << camera.get_pixelRect().ToString()->ToUtf8();
    }
    camera.set_pixelRect(KolviEngine::Rect(50.0f, 25.0f, 100.0f, 50.0f));
    EXPECT_TRUE(camera.get_rect().Equals(KolviEngine::Rect(0.25f, 0.25f, 0.5f, 0.5f)));
}

TEST_F(CameraBindingsTest, TheViewMatrixFollowsTheTransformUntilSetAndAgainAfterReset)
{
    Camera& engine = NewCamera("Eye");
    Transform& transform = *engine.GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    KolviEngine::Camera& camera = *TwinOf(engine);

    // A point one unit ahead of the camera (world +z) lies on the camera's negative z axis.
    const KolviEngine::Matrix4x4 implicitMatrix = camera.get_worldToCameraMatrix();
    const KolviEngine::Vector3 ahead = implicitMatrix.MultiplyPoint3x4(KolviEngine::Vector3{1.0f, 2.0f, 4.0f});
    EXPECT_FLOAT_EQ(ahead.x, 0.0f);
    EXPECT_FLOAT_EQ(ahead.y, 0.0f);
    EXPECT_FLOAT_EQ(ahead.z, -1.0f);

    KolviEngine::Matrix4x4 explicitMatrix;
    explicitMatrix.m[0] = explicitMatrix.m[5] = explicitMatrix.m[10] = explicitMatrix.m[15] = 1.0f;
    camera.set_worldToCameraMatrix(explicitMatrix);
    transform.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(camera.get_worldToCameraMatrix().Equals(explicitMatrix)) << "an explicit matrix stays";
    EXPECT_FALSE(engine.IsWorldToCameraMatrixImplicit());

    camera.ResetWorldToCameraMatrix();
    EXPECT_TRUE(engine.IsWorldToCameraMatrixImplicit());
    const KolviEngine::Vector3 origin = camera.get_worldToCameraMatrix().MultiplyPoint3x4(KolviEngine::Vector3{5.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.z, 0.0f);
}

TEST_F(CameraBindingsTest, RaycastsAskThePhysicsModuleWithTheCamerasLayersAndGiveTheHitGameObject)
{
    Camera& engine = NewCamera("Pointer");
    engine.SetCullingMask(0x1Fu);
    engine.SetEventMask(0x3Du);
    constexpr uint32_t kCameraLayers = 0x19u; // both masks, without layer 2
    KolviEngine::Camera* camera = TwinOf(engine);
    Kolvi::GameObject& target = CreateGameObject("Target", {"Transform"});
    RecordingRaycasts raycasts;

    enum class Physics
    {
        k3D,
        k2D
    };
    auto raycastTry = [&](Physics physics, KolviEngine::Ray ray, float distance, int32_t layerMask) {
        if (physics == Physics::k3D)
            return sr::Ref<KolviEngine::GameObject>(KolviEngine::InternalCalls::Camera_INTERNAL_CALL_RaycastTry(
                camera, &ray, distance, layerMask, KolviEngine::QueryTriggerInteraction(2)));
        return sr::Ref<KolviEngine::GameObject>(
            KolviEngine::InternalCalls::Camera_INTERNAL_CALL_RaycastTry2D(camera, &ray, distance, layerMask));
    };
    KolviEngine::Ray ray;
    ray.m_Origin[0] = 1.0f;
    ray.m_Direction[2] = 4.0f;
    KolviEngine::Ray shortRay;
    shortRay.m_Direction[2] = 1e-05f;

    struct RaycastCase
    {
        const char* name;
        bool registered;
        bool hits;
        const KolviEngine::Ray* ray;
        float distance;
        int32_t layerMask;
        bool queries;
    };
    const RaycastCase cases[] = {
        {"a hit", true, true, &ray, 10.0f, -1, true},
        {"another layer mask argument", true, true, &ray, 10.0f, 0, true},
        {"nothing hit", true, false, &ray, 10.0f, -1, true},
        {"distance 0", true, true, &ray, 0.0f, -1, false},
        {"distance below the float epsilon", true, true, &ray, 1e-07f, -1, false},
        {"direction too short", true, true, &shortRay, 10.0f, -1, false},
        {"no physics module", false, true, &ray, 10.0f, -1, false},
    };
    for (Physics physics : {Physics::k3D, Physics::k2D})
        for (const RaycastCase& c : cases)
        {
            SCOPED_TRACE(std::string(physics == Physics::k3D ? "3D: " : "2D: ") + c.name);
            SetIRaycast(physics == Physics::k3D && c.registered ? &raycasts : nullptr);
            SetIPhysics2D(physics == Physics::k2D && c.registered ? &raycasts : nullptr);
            raycasts.queries.clear();
            raycasts.target = c.hits ? &target : nullptr;

            sr::Ref<KolviEngine::GameObject> found = raycastTry(physics, *c.ray, c.distance, c.layerMask);
            const bool hit = c.queries && c.hits;
            EXPECT_EQ(EngineObjectOrNull<Kolvi::GameObject>(found.Get()), hit ? &target : nullptr);
            ASSERT_EQ(raycasts.queries.size(), c.queries ? 1u : 0u);
            if (!c.queries)
                continue;
            const RecordingRaycasts::Query& query = raycasts.queries[0];
            EXPECT_EQ(query.ray.m_Origin, Vector3f(1.0f, 0.0f, 0.0f));
            EXPECT_EQ(query.ray.m_Direction, Vector3f(0.0f, 0.0f, 1.0f)) << "of unit length";
            EXPECT_EQ(query.distance, c.distance);
            EXPECT_EQ(query.layerMask, kCameraLayers);
            EXPECT_EQ(query.triggerInteraction, physics == Physics::k3D ? 2 : -1) << "passed through in 3D only";
        }

    SetIRaycast(&raycasts);
    raycasts.queries.clear();
    raycasts.target = &target;
    EXPECT_EQ(sr::RaisedClassName([&] { KolviEngine::InternalCalls::Camera_INTERNAL_CALL_RaycastTry(
                  nullptr, &ray, 10.0f, -1, KolviEngine::QueryTriggerInteraction(0)); }),
              "System.NullReferenceException");
    sr::Ref<KolviEngine::GameObject> found = camera->RaycastTry(KolviEngine::Ray(), 10.0f, 0);
    EXPECT_FALSE(found) << "a script ray without a direction";
    EXPECT_TRUE(raycasts.queries.empty()) << "no query for a null camera or a ray without a direction";
}

// Whether two script vectors agree to within a tolerance, with both in the failure message.
::testing::AssertionResult Near(const KolviEngine::Vector3& actual, const KolviEngine::Vector3& expected,
                                float tolerance)
{
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

KolviEngine::Vector3 OriginOf(const KolviEngine::Ray& ray)
{
    return {ray.m_Origin[0], ray.m_Origin[1], ray.m_Origin[2]};
}

KolviEngine::Vector3 DirectionOf(const KolviEngine::Ray& ray)
{
    return {ray.m_Direction[0], ray.m_Direction[1], ray.m_Direction[2]};
}

TEST_F(CameraBindingsTest, WorldPointsComeBackFromTheScreenForBothProjections)
{
    Camera& engine = NewCamera("Turned");
    Transform& transform = *engine.GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, 0.5f)), 0.7f));
    KolviEngine::Camera& camera = *TwinOf(engine);
    const Vector3f forward = RotateVectorByQuat(transform.GetRotation(), Vector3f::zAxis);
    const Vector3f right = RotateVectorByQuat(transform.GetRotation(), Vector3f::xAxis);
    const Vector3f up = RotateVectorByQuat(transform.GetRotation(), Vector3f::yAxis);

    struct Offset
    {
        float ahead, sideways, upwards;
    };
    const Offset offsets[] = {{4.0f, 0.0f, 0.0f}, {10.0f, 2.0f, -1.5f}, {0.5f, -0.1f, 0.2f}, {200.0f, 30.0f, 60.0f}};
    for (bool orthographic : {false, true})
    {
        engine.SetOrthographic(orthographic);
        for (const Offset& o : offsets)
        {
            SCOPED_TRACE(::testing::Message() << (orthographic ? "orthographic" : "perspective") << " at " << o.ahead);
            const KolviEngine::Vector3 world =
                ToScriptVector3(transform.GetPosition() + forward * o.ahead + right * o.sideways + up * o.upwards);
            const KolviEngine::Vector3 screen = camera.WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, o.ahead, 1e-3f * o.ahead) << "z is the distance along the viewing direction";
            EXPECT_TRUE(Near(camera.ScreenToWorldPoint(screen), world, 2e-3f * o.ahead));
        }
    }
}

TEST_F(CameraBindingsTest, TheFrustumEdgesMeetThePixelViewportCorners)
{
    Camera& engine = NewCamera("Corners");
    KolviEngine::Camera& camera = *TwinOf(engine);
    // 100 x 50 pixels from (50, 50) on the 200 x 100 display: aspect 2.
    camera.set_rect(KolviEngine::Rect(0.25f, 0.5f, 0.5f, 0.5f));
    camera.set_fieldOfView(90.0f);
    camera.set_orthographicSize(5.0f);
    struct CornerCase
    {
        const char* name;
        bool orthographic;
        KolviEngine::Vector3 world;
        KolviEngine::Vector3 screen;
        KolviEngine::Vector3 viewport;
    };
    // A 90 degree view reaches as far up as it is ahead, and twice as far sideways; the orthographic
    // box is 10 high by 20 wide.
    const CornerCase cases[] = {
        {"perspective centre", false, {0, 0, 4}, {100, 75, 4}, {0.5f, 0.5f, 4}},
        {"perspective top right", false, {8, 4, 4}, {150, 100, 4}, {1, 1, 4}},
        {"perspective bottom left", false, {-16, -8, 8}, {50, 50, 8}, {0, 0, 8}},
        {"orthographic top right", true, {10, 5, 7}, {150, 100, 7}, {1, 1, 7}},
        {"orthographic bottom left", true, {-10, -5, 2}, {50, 50, 2}, {0, 0, 2}},
        {"orthographic top left far away", true, {-10, 5, 900}, {50, 100, 900}, {0, 1, 900}},
    };
    for (const CornerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine.SetOrthographic(c.orthographic);
        const KolviEngine::Vector3 screen = camera.WorldToScreenPoint(c.world);
        EXPECT_TRUE(Near(screen, c.screen, 1e-3f * c.screen.z));
        EXPECT_TRUE(Near(camera.ScreenToViewportPoint(c.screen), c.viewport, 1e-6f));
        EXPECT_TRUE(Near(camera.ScreenToWorldPoint(c.screen), c.world, 1e-3f * c.screen.z));
    }
}

TEST_F(CameraBindingsTest, ScreenRaysStartOnTheNearPlaneAndPointAwayFromTheCamera)
{
    Camera& engine = NewCamera("Rays");
    engine.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    KolviEngine::Camera& camera = *TwinOf(engine);
    camera.set_fieldOfView(90.0f);
    camera.set_nearClipPlane(0.5f);
    // The full 200 x 100 display: the top right corner is twice as far sideways as up.
    const KolviEngine::Ray centre = camera.ScreenPointToRay({100, 50, 123});
    EXPECT_TRUE(Near(OriginOf(centre), {0, 0, -9.5f}, 1e-4f));
    EXPECT_TRUE(Near(DirectionOf(centre), {0, 0, 1}, 1e-5f));
    const KolviEngine::Ray corner = camera.ScreenPointToRay({200, 100, 0});
    EXPECT_TRUE(Near(OriginOf(corner), {1.0f, 0.5f, -9.5f}, 1e-4f));
    const float length = std::sqrt(6.0f);
    EXPECT_TRUE(Near(DirectionOf(corner), {2 / length, 1 / length, 1 / length}, 1e-5f));

    engine.SetOrthographic(true);
    camera.set_orthographicSize(5.0f);
    for (const KolviEngine::Vector3& point : {KolviEngine::Vector3{0, 0, 0}, KolviEngine::Vector3{200, 100, 0},
                                              KolviEngine::Vector3{37, 81, 0}})
    {
        SCOPED_TRACE(::testing::Message() << point.x << ", " << point.y);
        const KolviEngine::Ray ray = camera.ScreenPointToRay(point);
        EXPECT_TRUE(Near(DirectionOf(ray), {0, 0, 1}, 1e-6f)) << "parallel to the viewing direction";
        EXPECT_NEAR(ray.m_Origin[2], -9.5f, 1e-4f);
        EXPECT_NEAR(ray.m_Origin[0], point.x / 10.0f - 10.0f, 1e-4f);
        EXPECT_NEAR(ray.m_Origin[1], point.y / 10.0f - 5.0f, 1e-4f);
    }
}

TEST_F(CameraBindingsTest, TheMouseEventRayAnswersAsTheSeparateCallsWould)
{
    Camera& engine = NewCamera("Pointer");
    engine.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, -10.0f));
    KolviEngine::Camera& camera = *TwinOf(engine);
    camera.set_pixelRect(KolviEngine::Rect(50.0f, 25.0f, 100.0f, 50.0f));
    camera.set_nearClipPlane(0.5f);
    camera.set_farClipPlane(80.0f);
    engine.SetCullingMask(0x1Fu);
    // The display's size, so that the pixel rectangle stays where it is.
    RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
    texture.SetWidth(200);
    texture.SetHeight(100);

    struct PointerCase
    {
        const char* name;
        KolviEngine::Vector3 pointer;
        uint32_t eventMask;
        bool rendersIntoTexture;
        int32_t skipRenderTexture;
        bool taken;
    };
    const PointerCase cases[] = {
        {"inside", {100, 50, 7}, 0x3Du, false, 1, true},
        {"on the left and bottom edges", {50, 25, 0}, 0x3Du, false, 1, true},
        {"just inside the right and top edges", {149.9f, 74.9f, 0}, 0x3Du, false, 1, true},
        {"on the right edge", {150, 50, 0}, 0x3Du, false, 1, false},
        {"on the top edge", {100, 75, 0}, 0x3Du, false, 1, false},
        {"left of it", {49.9f, 50, 0}, 0x3Du, false, 1, false},
        {"below it", {100, 24.9f, 0}, 0x3Du, false, 1, false},
        {"into a texture, skipped", {100, 50, 0}, 0x3Du, true, 1, false},
        {"into a texture, not skipped", {100, 50, 0}, 0x3Du, true, 0, true},
        {"no events", {100, 50, 0}, 0u, false, 1, true},
        {"masks without a common layer", {100, 50, 0}, 0x20u, false, 1, true},
    };
    for (const PointerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine.SetEventMask(c.eventMask);
        engine.SetTargetTexture(c.rendersIntoTexture ? PPtr<RenderTexture>(&texture) : PPtr<RenderTexture>());
        constexpr int32_t kUntouched = -7;
        int32_t eventMask = kUntouched;
        int32_t castMask = kUntouched;
        float clipDepth = kUntouched;
        KolviEngine::Ray ray;
        ray.m_Origin[0] = kUntouched;
        EXPECT_EQ(camera.MouseEventRay(c.pointer, c.skipRenderTexture, eventMask, castMask, clipDepth, ray), c.taken);
        if (!c.taken)
        {
            EXPECT_EQ(eventMask, kUntouched) << "nothing written for a camera left out";
            continue;
        }
        EXPECT_EQ(eventMask, camera.get_eventMask());
        if (c.eventMask == 0)
        {
            EXPECT_EQ(castMask, kUntouched) << "a camera without events casts nothing";
            EXPECT_EQ(ray.m_Origin[0], kUntouched);
            continue;
        }
        EXPECT_EQ(castMask, camera.get_cullingMask() & camera.get_eventMask());
        EXPECT_EQ(clipDepth, camera.get_farClipPlane() - camera.get_nearClipPlane());
        const KolviEngine::Ray separate = camera.ScreenPointToRay(c.pointer);
        EXPECT_TRUE(Near(OriginOf(ray), OriginOf(separate), 0.0f));
        EXPECT_TRUE(Near(DirectionOf(ray), DirectionOf(separate), 0.0f));
    }
}

TEST_F(CameraBindingsTest, ConversionsWithoutAnAnswerGiveZerosAndRaysTheFallback)
{
    Camera& engine = NewCamera("Degenerate");
    engine.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 4.0f, 5.0f));
    KolviEngine::Camera& camera = *TwinOf(engine);
    const KolviEngine::Vector3 zero{0, 0, 0};
    EXPECT_TRUE(Near(camera.WorldToScreenPoint({7, 1, 5}), zero, 0.0f)) << "a point on the camera plane";

    struct DegenerateCase
    {
        const char* name;
        KolviEngine::Rect rect;
        float nearPlane, farPlane, fieldOfView;
    };
    const DegenerateCase cases[] = {
        {"a viewport without width", {0.5f, 0.0f, 0.0f, 1.0f}, 0.3f, 1000.0f, 60.0f},
        {"a viewport without height", {0.0f, 0.2f, 1.0f, 0.0f}, 0.3f, 1000.0f, 60.0f},
        {"a viewport off the display", {1.5f, 0.0f, 1.0f, 1.0f}, 0.3f, 1000.0f, 60.0f},
        {"near and far planes together", {0.0f, 0.0f, 1.0f, 1.0f}, 2.0f, 2.0f, 60.0f},
        {"no field of view", {0.0f, 0.0f, 1.0f, 1.0f}, 0.3f, 1000.0f, 0.0f},
    };
    for (bool orthographic : {false, true})
        for (const DegenerateCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.name << (orthographic ? ", orthographic" : ", perspective"));
            engine.SetOrthographic(orthographic);
            camera.set_rect(c.rect);
            camera.set_nearClipPlane(c.nearPlane);
            camera.set_farClipPlane(c.farPlane);
            camera.set_fieldOfView(c.fieldOfView);
            camera.set_orthographicSize(c.fieldOfView == 0.0f ? 0.0f : 5.0f);
            const KolviEngine::Vector3 screen = camera.WorldToScreenPoint({3, 4, 9});
            EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y) && std::isfinite(screen.z));
            EXPECT_TRUE(Near(camera.ScreenToWorldPoint({10, 10, 5}), zero, 0.0f));
            const KolviEngine::Ray ray = camera.ScreenPointToRay({10, 10, 0});
            EXPECT_TRUE(Near(OriginOf(ray), {3, 4, 5}, 0.0f)) << "from the camera's position";
            EXPECT_TRUE(Near(DirectionOf(ray), {0, 0, 1}, 0.0f));
            if (c.rect.width == 0.0f || c.rect.height == 0.0f || c.rect.x >= 1.0f)
            {
                EXPECT_TRUE(Near(camera.ScreenToViewportPoint({10, 10, 5}), zero, 0.0f));
            }
        }
}

TEST_F(CameraBindingsTest, TheHooksRunTheirChainWithTheCameraAndDoNothingWhenEmpty)
{
    KolviEngine::Camera* camera = TwinOf(NewCamera("Hooked"));
    EXPECT_EQ(sr::RaisedClassName([&] {
                  KolviEngine::Camera::FireOnPreCull(camera);
                  KolviEngine::Camera::FireOnPreRender(camera);
                  KolviEngine::Camera::FireOnPostRender(camera);
              }),
              "");
    std::vector<KolviEngine::Camera*> seen;
    KolviEngine::Camera::preRenderHooks = KolviEngine::CameraEventHandler::FromLambda(
        [&seen](sr::Ref<KolviEngine::Camera> hooked) { seen.push_back(hooked.Get()); });
    KolviEngine::Camera::FireOnPreCull(camera);
    KolviEngine::Camera::FireOnPreRender(camera);
    ASSERT_EQ(seen.size(), 1u) << "only the render step's chain runs";
    EXPECT_EQ(seen[0], camera);
}

TEST_F(CameraBindingsTest, ANullOrDestroyedCameraRaisesNullReference)
{
    Camera& engine = NewCamera("Gone");
    sr::Ref<KolviEngine::Camera> twin = TwinOf(engine);
    DestroyGameObjectHierarchy(engine.GetGameObject());
    EXPECT_EQ(sr::RaisedClassName([&] { twin->get_fieldOfView(); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::InternalCalls::Camera_get_depth(nullptr); }),
              "System.NullReferenceException");
    EXPECT_EQ(KolviEngine::Camera::get_allCamerasCount(), 0) << "a destroyed camera leaves the list";
}

} // namespace

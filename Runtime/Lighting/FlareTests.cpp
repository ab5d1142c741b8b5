// Lens flares: the flare asset's defaults and stored form, the slots, the fades a camera keeps
// and the raycasts that drive them, the texture cells of the layouts and each element's quad.
#include "Runtime/Lighting/Flare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/EffectGeometry.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/ObjectModelEnvironment.h"

namespace flaretest
{
// The fixture hands this function to its environment, so the classes must be registered here
// before a test can create a camera, a flare layer or a lens flare.
void RegisterFlareTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
}

// The physics module's ray queries as a script: every ray is recorded, and rays hit while set.
class ScriptedRaycast : public IRaycast
{
public:
    // Leaves the hit record unwritten, so the code under test can learn from the return value
    // alone whether the ray was blocked.
    bool Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit&, float maxDistance) override
    {
        rays.push_back({ray, layerMask, triggerInteraction, maxDistance});
        return hits;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    struct Cast
    {
        // Copies of the arguments, so a test can look at a ray after UpdateVisibility() has
        // returned.
        Ray ray;
        uint32_t layerMask;
        int32_t triggerInteraction;
        float maxDistance;
    };
    std::vector<Cast> rays;
    // Holds for all later rays until a test changes it; false lets every on-screen flare count as
    // visible.
    bool hits = false;
};

// The flare manager is shared by the process, while the tests compare slot numbers and slot
// counts. A test therefore relies on starting with a manager that holds no slots from the one
// before.
class FlareTest : public ::testing::Test
{
protected:
    // A square display matches the aspect of 1 that NewFlareCamera() sets. The size is global
    // state, so the destructor puts it back to 0 x 0.
    FlareTest() { GetCameraManager().SetDisplaySize(Vector2f(64.0f, 64.0f)); }
    ~FlareTest() override
    {
        // The destructor's body runs before m_Environment is destroyed, so the objects go while
        // their classes are still registered.
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }

    // At the origin looking along +z, with a flare layer.
    Camera& NewFlareCamera()
    {
        // The flare layer is attached last, to a holder that already has its camera. The tests
        // depend on the layer to give the camera its fades, since none of them calls AddCamera().
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        std::string error;
        ProduceAndAttachComponent(holder, FlareLayer::kClassID, error);
        Camera& camera = *holder.QueryComponent<Camera>();
        camera.SetAspect(1.0f);
        return camera;
    }
    static LensFlare& NewLensFlare(const Vector3f& position, bool directional = false)
    {
        // The position is set before the component is attached, but m_Directional is written
        // straight into the attached component. UpdateFlare() then brings the slot in line with
        // both.
        Kolvi::GameObject& holder = CreateGameObject("Flare", {"Transform"});
        holder.QueryTransform()->SetPosition(position);
        std::string error;
        auto& flare = *static_cast<LensFlare*>(ProduceAndAttachComponent(holder, LensFlare::kClassID, error));
        flare.m_Directional = directional;
        flare.UpdateFlare();
        return flare;
    }
    static float FadeOf(const Camera& camera, const LensFlare& flare)
    {
        // Needs a camera with fades and an enabled flare: a camera without them gives a null
        // pointer here, and the handle -1 of a disabled flare would turn into a huge index.
        return (*GetFlareManager().GetCameraFades(camera))[size_t(flare.GetHandle())];
    }

    // As a member it is built before the constructor's body runs and destroyed after the
    // destructor's body, so it encloses the whole life of the test's objects.
    ObjectModelEnvironment m_Environment{&RegisterFlareTestClasses};
};

TEST_F(FlareTest, AResetFlareHasOneElementOfImageZeroAtTheFlare)
{
    Flare& flare = *CreateObject<Flare>(kMemBaseObject);
    // Starting from three elements makes Reset() shrink the list; an empty list would not show
    // that old elements are dropped.
    flare.m_Elements.resize(3);
    flare.Reset();
    ASSERT_EQ(flare.m_Elements.size(), 1u);
    const FlareElement& element = flare.m_Elements[0];
    EXPECT_EQ(element.m_ImageIndex, 0u);
    EXPECT_EQ(element.m_Position, 0.0f);
    EXPECT_EQ(element.m_Size, 0.5f);
    EXPECT_EQ(element.m_Color, ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(element.m_UseLightColor);
    EXPECT_FALSE(element.m_Rotate);
    EXPECT_TRUE(element.m_Zoom);
    EXPECT_TRUE(element.m_Fade);
    EXPECT_TRUE(flare.m_UseFog);
    EXPECT_EQ(flare.m_TextureLayout, 0);
}

// Three 4-byte numbers, a colour of four floats and four one-byte flags make 32 bytes an element,
// so 96 of the 117. The other 21 hold the element count and the flare's own fields.
TEST_F(FlareTest, ThreeElementsTake117BytesAfterTheNameAndReadBack)
{
    Flare& written = *CreateObject<Flare>(kMemBaseObject);
    written.Reset();
    written.m_TextureLayout = 3;
    written.m_UseFog = false;
    written.m_Elements.resize(3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The four flags have different patterns over the three elements (true-false-false,
        // false-true-false, false-false-true, true-false-true), so a reader that takes one flag
        // for another fails the comparison below.
        FlareElement& element = written.m_Elements[i];
        element.m_ImageIndex = i + 1;
        element.m_Position = 0.5f * float(i);
        element.m_Size = 2.0f + float(i);
        element.m_Color = ColorRGBAf(0.1f * float(i), 0.2f, 0.3f, 0.4f);
        element.m_UseLightColor = i == 0;
        element.m_Rotate = i == 1;
        element.m_Zoom = i == 2;
        element.m_Fade = i != 1;
    }
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    // The empty name is its 4-byte length.
    EXPECT_EQ(bytes.size(), 4u + 117u);
    Flare& read = *CreateObject<Flare>(kMemBaseObject);
    ReadObjectBytes<ReadTransfer>(read, bytes);
    ASSERT_EQ(read.m_Elements.size(), 3u);
    EXPECT_EQ(read.m_TextureLayout, 3);
    EXPECT_FALSE(read.m_UseFog);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const FlareElement& a = written.m_Elements[i];
        const FlareElement& b = read.m_Elements[i];
        EXPECT_EQ(b.m_ImageIndex, a.m_ImageIndex);
        EXPECT_EQ(b.m_Position, a.m_Position);
        EXPECT_EQ(b.m_Size, a.m_Size);
        EXPECT_EQ(b.m_Color, a.m_Color);
        EXPECT_EQ(b.m_UseLightColor, a.m_UseLightColor);
        EXPECT_EQ(b.m_Rotate, a.m_Rotate);
        EXPECT_EQ(b.m_Zoom, a.m_Zoom);
        EXPECT_EQ(b.m_Fade, a.m_Fade);
    }
    // The same bytes with each value's byte order reversed must read back alike. The type tree
    // tells where the values lie in the stream; element 2 was written with size 2 + 2 = 4.
    const TypeTree tree = TreeOf(written);
    Flare& swapped = *CreateObject<Flare>(kMemBaseObject);
    ReadObjectBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes));
    ASSERT_EQ(swapped.m_Elements.size(), 3u);
    EXPECT_EQ(swapped.m_Elements[2].m_Size, 4.0f);

    written.m_Elements.clear();
    Flare& empty = *CreateObject<Flare>(kMemBaseObject);
    // Reset() leaves one element in the target, so the empty list expected below can only come
    // from the read clearing it.
    empty.Reset();
    ReadObjectBytes<ReadTransfer>(empty, WriteObjectBytes(written));
    EXPECT_TRUE(empty.m_Elements.empty()) << "a stored flare of no elements stays empty";
}

TEST_F(FlareTest, FlaresFadeInOverFourFramesAndOutAtHalfTheRate)
{
    Camera& camera = NewFlareCamera();
    LensFlare& flare = NewLensFlare(Vector3f(0.0f, 0.0f, 10.0f));
    ASSERT_EQ(flare.m_FadeSpeed, 3.0f);
    ScriptedRaycast raycast;
    // A frame of 0.1 s at speed 3 adds 0.3. The fourth step would reach 1.2 and is held at 1,
    // where the fade stays.
    for (float expected : {0.3f, 0.6f, 0.9f, 1.0f, 1.0f})
    {
        GetFlareManager().UpdateVisibility(camera, 0.1f, &raycast);
        EXPECT_NEAR(FadeOf(camera, flare), expected, 1e-6f);
    }
    ASSERT_FALSE(raycast.rays.empty());
    // The camera stands at the origin and the flare at z = 10, so the ray must point along +z and
    // end at the flare, 10 units away, so that nothing behind the flare can hide it.
    const ScriptedRaycast::Cast& cast = raycast.rays.back();
    EXPECT_NEAR(cast.ray.m_Direction.z, 1.0f, 1e-6f) << "from the camera towards the flare";
    EXPECT_NEAR(cast.maxDistance, 10.0f, 1e-5f);
    // ~6u has every bit set but 1 and 2, so the ray passes through layers 1 and 2.
    EXPECT_EQ(cast.layerMask, ~6u) << "past the layers the flare ignores";
    EXPECT_EQ(cast.triggerInteraction, 0);
    raycast.hits = true;
    // Half the rate is 0.15 a frame: 1 becomes 0.85, and the step from 0.1 would give -0.05 and is
    // held at 0.
    for (float expected : {0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f, 0.0f, 0.0f})
    {
        GetFlareManager().UpdateVisibility(camera, 0.1f, &raycast);
        EXPECT_NEAR(FadeOf(camera, flare), expected, 1e-5f);
    }
    raycast.hits = false;
    // The null interface is what matters here, as no ray can be cast. The fade was 0, so one full
    // step gives 0.3.
    GetFlareManager().UpdateVisibility(camera, 0.1f, nullptr);
    EXPECT_NEAR(FadeOf(camera, flare), 0.3f, 1e-6f) << "without physics every on-screen flare is visible";
}

TEST_F(FlareTest, OnlyFlaresStrictlyInsideTheViewportAndBeforeTheFarPlaneAreCandidates)
{
    Camera& camera = NewFlareCamera();
    // With orthographic size 5 and aspect 1 the view spans -5 to 5 both ways, so viewport x is (x
    // + 5) / 10. Position 5 lands exactly on the edge at 1, and 4.9 lies just inside at 0.99.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetFar(100.0f);
    const struct
    {
        Vector3f position;
        bool directional;
        bool candidate;
    } cases[] = {
        {{5.0f, 0.0f, 10.0f}, false, false},  // x = 1
        {{-5.0f, 0.0f, 10.0f}, false, false}, // x = 0
        {{0.0f, 5.0f, 10.0f}, false, false},  // y = 1
        {{0.0f, -5.0f, 10.0f}, false, false}, // y = 0
        {{4.9f, 0.0f, 10.0f}, false, true},
        {{0.0f, 0.0f, 200.0f}, false, false}, // past the far plane
    };
    ScriptedRaycast raycast;
    for (const auto& c : cases)
    {
        // A new flare starts with fade 0 and the scripted rays hit nothing, so a fade above 0
        // after one update means that the flare was accepted as a candidate.
        LensFlare& flare = NewLensFlare(c.position, c.directional);
        GetFlareManager().UpdateVisibility(camera, 0.1f, &raycast);
        EXPECT_EQ(FadeOf(camera, flare) > 0.0f, c.candidate) << c.position.x << " " << c.position.y << " " << c.position.z;
        // Disabling frees the slot, so this flare casts no ray in later updates. The count of
        // exactly one ray for the directional flare below depends on it.
        flare.SetEnabled(false);
    }
    // A directional flare far along the view is never rejected by depth.
    LensFlare& sun = NewLensFlare(Vector3f(0.0f, 0.0f, 0.0f), true);
    // Half a turn about y makes the light shine along -z. Its flare appears on the opposite side,
    // along +z, in front of the camera.
    sun.GetGameObjectPtr()->QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f));
    // Drops the rays of the table's cases, so that the list holds just those of the next update.
    raycast.rays.clear();
    GetFlareManager().UpdateVisibility(camera, 0.1f, &raycast);
    EXPECT_GT(FadeOf(camera, sun), 0.0f);
    ASSERT_EQ(raycast.rays.size(), 1u);
    EXPECT_NEAR(raycast.rays[0].ray.m_Direction.z, 1.0f, 1e-5f) << "against the light's direction";
    // A directional flare has no distance to measure, so its ray has the fixed length
    // kDirectionalRayLength.
    EXPECT_EQ(raycast.rays[0].maxDistance, 10000.0f);
}
TEST_F(FlareTest, ADirectionalFlareIsTestedWhereItIsDrawnOppositeItsDirection)
{
    Camera& camera = NewFlareCamera();
    // A view that is not centred on the camera: x from -0.2 to 1.8.
    Matrix4x4f offCentre;
    // The sun at x = 0.8 falls in the middle of this range and x = -0.8 outside it. A view centred
    // on the camera would accept both and could not tell a wrong sign.
    offCentre.SetOrtho(-0.2f, 1.8f, -1.0f, 1.0f, 0.3f, 100.0f);
    camera.SetProjectionMatrix(offCentre);
    // Shining along (-0.8, 0, -0.6): the sun stands at (0.8, 0, 0.6) from the camera, in view,
    // while camera + direction would be outside it.
    LensFlare& sun = NewLensFlare(Vector3f(0.0f, 0.0f, 0.0f), true);
    // Turning +z about y by an angle gives (sin, 0, cos), so atan2(-0.8, -0.6) yields the
    // direction (-0.8, 0, -0.6).
    sun.GetGameObjectPtr()->QueryTransform()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), std::atan2(-0.8f, -0.6f)));
    // For a directional flare the slot's position holds the direction in which the light shines,
    // not the place where the flare is seen.
    const Vector3f direction = GetFlareManager().GetSlots()[size_t(sun.GetHandle())].position;
    EXPECT_NEAR(direction.x, -0.8f, 1e-5f);
    EXPECT_NEAR(direction.z, -0.6f, 1e-5f);
    // Without a raycast interface the viewport test alone decides, and passing it gives one step
    // of 0.3.
    GetFlareManager().UpdateVisibility(camera, 0.1f, nullptr);
    EXPECT_NEAR(FadeOf(camera, sun), 0.3f, 1e-6f);
}

TEST_F(FlareTest, ADeletedSlotIsReusedFirstWithItsFadeRestartedInEveryCamera)
{
    // Two cameras, because reusing a slot must reset its fade in each camera's own list.
    Camera& first = NewFlareCamera();
    Camera& second = NewFlareCamera();
    LensFlare& a = NewLensFlare(Vector3f(0.0f, 0.0f, 10.0f));
    LensFlare& b = NewLensFlare(Vector3f(0.0f, 0.0f, 10.0f));
    NewLensFlare(Vector3f(0.0f, 0.0f, 10.0f));
    // Raises the fades above 0 first, so the zeros checked later can only come from the reset.
    for (Camera* camera : {&first, &second})
        GetFlareManager().UpdateVisibility(*camera, 0.1f, nullptr);
    // Read before the flare is disabled, because disabling sets the handle to -1.
    const int32_t freed = b.GetHandle();
    // Slot 0 is freed before slot 1, so a manager that handed out the most recently freed slot
    // would return 1 and fail below.
    a.SetEnabled(false);
    b.SetEnabled(false);
    EXPECT_EQ(a.GetHandle(), -1);
    LensFlare& reused = NewLensFlare(Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(reused.GetHandle(), 0) << "the lowest free slot";
    EXPECT_LT(reused.GetHandle(), freed);
    EXPECT_EQ(FadeOf(first, reused), 0.0f);
    EXPECT_EQ(FadeOf(second, reused), 0.0f);
    EXPECT_EQ(GetFlareManager().GetSlots().size(), 3u) << "slots are never removed";
    // Without the flare shader nothing draws, and registering still works.
    EXPECT_EQ(GetFlareManager().GetMaterial(), nullptr);
    // RenderFlares() works on the current camera. The setting is cleared at the end so that it
    // does not outlast the camera, which the fixture destroys.
    GetCameraManager().SetCurrentCamera(&first);
    GetFlareManager().RenderFlares();
    EXPECT_EQ(FadeOf(first, reused), 0.0f) << "no visibility update either";
    GetCameraManager().SetCurrentCamera(nullptr);
}

// GetImageCell() is static and computes from its arguments, so no fixture is needed.
TEST(FlareCells, TheLayoutsCutTheTextureIntoImagesLessHalfTexels)
{
    const float h = 0.01f;
    // From layout 2 on the texture is a grid of layout - 1 images a side: in layout 4, image 4 is
    // column 1, row 1 of a 3 x 3 grid, from 1/3 to 2/3 both ways. Layouts 0 and 1 give image 0 the
    // lower half and put the smaller images above it.
    const struct
    {
        int32_t layout;
        uint32_t image;
        float u0, u1, v0, v1;
    } cases[] = {
        {2, 0, h, 1 - h, h, 1 - h},                   // the whole texture
        {2, 1, h, 1 - h, 1 + h, 2 - h},               // past the texture
        {3, 3, 0.5f + h, 1 - h, 0.5f + h, 1 - h},     // 2 x 2, the last
        {4, 4, 1 / 3.0f + h, 2 / 3.0f - h, 1 / 3.0f + h, 2 / 3.0f - h},
        {0, 0, h, 1 - h, h, 0.5f - h},                // the large image below
        {0, 4, 0.5f + h, 1 - h, 0.75f + h, 1 - h},    // the fourth small one
        {1, 0, 0, 1 - h, 0, 0.5f - h},                // no inset on the lower and left edges
        {1, 2, 0, 0.5f - h, 0.75f, 1 - h},
        {1, 10, 0.75f + h, 1 - h, 0.875f + h, 1 - h}, // the last small one
    };
    for (const auto& c : cases)
    {
        float cell[4];
        FlareManager::GetImageCell(c.layout, c.image, h, h, cell);
        const float expected[4] = {c.u0, c.u1, c.v0, c.v1};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(cell[i], expected[i], 1e-6f) << "layout " << c.layout << " image " << c.image << " edge " << i;
    }
}

TEST(FlareQuads, ElementsSitOnTheLineThroughTheScreenCentre)
{
    FlareElement element;
    element.m_Size = 10.0f;
    element.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    FlareManager::DrawnElement drawn;
    // Holds a pointer, so the changes made to the element further down reach the quad without
    // filling this structure again.
    drawn.element = &element;
    drawn.brightness = 1.0f;
    drawn.layout = 2;
    // The view looks along -z, so -10 is ten units in front of the camera.
    drawn.viewPosition = Vector3f(4.0f, -2.0f, -10.0f);
    // The centre is the flare's x and y times (1 - position): 0 puts the element on the flare, 1
    // on the screen centre, and 2 mirrors it to (-4, 2).
    const struct
    {
        float position;
        float cx, cy;
    } cases[] = {{0.0f, 4.0f, -2.0f}, {1.0f, 0.0f, 0.0f}, {0.5f, 2.0f, -1.0f}, {2.0f, -4.0f, 2.0f}};
    for (const auto& c : cases)
    {
        element.m_Position = c.position;
        EffectVertex vertices[4];
        FlareManager::WriteElementVertices(drawn, false, vertices);
        // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre of the quad.
        const float cx = (vertices[0].position.x + vertices[2].position.x) * 0.5f;
        const float cy = (vertices[0].position.y + vertices[2].position.y) * 0.5f;
        EXPECT_NEAR(cx, c.cx, 1e-5f) << c.position;
        EXPECT_NEAR(cy, c.cy, 1e-5f) << c.position;
        EXPECT_EQ(vertices[1].position.z, -10.0f) << "every element keeps the flare's depth";
        // Half size 10 x -10 x 0.01 = -1: the quad follows the sign of the depth.
        EXPECT_NEAR(vertices[0].position.x - cx, 1.0f, 1e-5f);
        EXPECT_EQ(vertices[0].color.GetPacked(), ColorRGBA32(255, 255, 255, 255).GetPacked());
    }
    // 0.5 is stored as byte 128, or 0.502; in linear space that is about 0.216, and 0.216 x 255
    // gives 55. Alpha is coverage, not light, and skips the conversion.
    element.m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    EffectVertex linear[4];
    FlareManager::WriteElementVertices(drawn, true, linear);
    EXPECT_EQ(linear[0].color.r, 55) << "byte 128 taken to linear space";
    EXPECT_EQ(linear[0].color.a, 128) << "alpha stays";
}

TEST_F(FlareTest, ALayerWhoseCameraWentFirstLeavesWithoutTouchingItOrAnotherCamerasFades)
{
    Camera& first = NewFlareCamera();
    // Taken while the camera still exists, since the holder is needed after the camera is gone.
    Kolvi::GameObject& holder = first.GetGameObject();
    // Destroys the camera component alone; the holder and its flare layer live on.
    DestroyObjectChecked(&first, true);

    // This camera may be placed at the address just freed. Fades kept by address would then be
    // erased by the first layer's removal, whereas instance identifiers keep the two apart.
    Camera& second = NewFlareCamera();
    ASSERT_NE(GetFlareManager().GetCameraFades(second), nullptr);
    DestroyGameObjectHierarchy(holder); // the first layer goes after its camera
    EXPECT_NE(GetFlareManager().GetCameraFades(second), nullptr) << "the other camera keeps its fades";
}

} // namespace flaretest

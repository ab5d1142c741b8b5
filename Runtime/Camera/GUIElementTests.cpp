// Screen-space GUI elements without drawing: the layer's hit test over the registry, and the GUI
// texture's stored form.
#include "Runtime/Camera/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr float kScreenWidth = 320.0f;
constexpr float kScreenHeight = 240.0f;

// Hands back each identifier unchanged, so a remapping walk leaves the object as it was, while
// visits keeps the order of the references and the flags passed with each.
class ReferenceRecorder : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visits.emplace_back(instanceID, metaFlags);
        return instanceID;
    }
    std::vector<std::pair<int32_t, uint32_t>> visits;
};

class GUIElementTest : public ::testing::Test
{
protected:
    // Sizes in these tests are fractions of the viewport, so the display size fixes the pixels: a
    // quarter of 320 is 80 and a quarter of 240 is 60. The body runs once m_Environment has been
    // built.
    GUIElementTest() { GetCameraManager().SetDisplaySize(Vector2f(kScreenWidth, kScreenHeight)); }
    ~GUIElementTest() override
    {
        // The destructor body runs before m_Environment is destroyed, so the objects go while the
        // environment they were created in still exists.
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterCameraClasses(registry);
        RegisterGUIElementClasses(registry);
    }
    // The layer sits on the same game object as a Camera, and the tests reach that camera through
    // the layer to change its viewport or culling mask.
    GUILayer& NewLayer(const Rectf& normalizedViewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f))
    {
        Kolvi::GameObject& eye = CreateGameObject("Eye", {"Transform", "Camera", "GUILayer"});
        eye.QueryComponent<Camera>()->SetNormalizedViewportRect(normalizedViewport);
        return *eye.QueryComponent<GUILayer>();
    }
    // Centred at (x, y) of the viewport, w by h of it, at local depth z.
    GUITexture& NewElement(float x, float y, float w, float h, float z = 0.0f, int32_t layer = 0)
    {
        Kolvi::GameObject& owner = CreateGameObject("Element", {"Transform", "GUITexture"});
        // This is the game object's layer number, which the camera's culling mask selects by bit.
        // It has nothing to do with the GUILayer component.
        owner.SetLayer(layer);
        owner.QueryTransform()->SetLocalPosition(Vector3f(x, y, z));
        owner.QueryTransform()->SetLocalScale(Vector3f(w, h, 1.0f));
        return *owner.QueryComponent<GUITexture>();
    }

    // Constructed before the fixture's constructor body runs, so the texture, camera and GUI
    // classes are registered before a test creates its first object.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
};
} // namespace

TEST_F(GUIElementTest, APointIsInsideOnTheLeftAndBottomEdgesAndOutsideOnTheRightAndTopEdges)
{
    GUILayer& layer = NewLayer();
    // Pixels 80..240 across and 60..180 up.
    GUITexture& element = NewElement(0.5f, 0.5f, 0.5f, 0.5f);
    // A new element is not hit until a layer render has taken up its registration, so without this
    // call the cases that expect a hit would get null.
    layer.RenderGUILayer();
    const struct
    {
        const char* name;
        Vector2f point;
        bool hit;
    } cases[] = {
        {"left edge", {80.0f, 100.0f}, true},
        {"bottom edge", {100.0f, 60.0f}, true},
        {"lower-left corner", {80.0f, 60.0f}, true},
        {"right edge", {240.0f, 100.0f}, false},
        {"top edge", {100.0f, 180.0f}, false},
        {"just inside the right edge", {239.99f, 100.0f}, true},
        {"left of it", {79.99f, 100.0f}, false},
        {"viewport coordinate exactly 1", {kScreenWidth, 100.0f}, false},
        {"viewport coordinate below 0", {-0.01f, 100.0f}, false},
    };
    // The rectangle is half open. Across, 0.5 - 0.25 gives 0.25 * 320 = 80, which is inside, and
    // 0.75 * 320 = 240, which is outside, while 239.99 still hits.
    for (const auto& c : cases)
        EXPECT_EQ(layer.HitTest(c.point), c.hit ? &element : nullptr) << c.name;
}

TEST_F(GUIElementTest, ViewportCoordinateOneIsOutsideEvenForAnElementCoveringIt)
{
    GUILayer& layer = NewLayer();
    // A scale of 4 about the centre spans -1.5 to 2.5 of the viewport, or pixels -480 to 800
    // across and -360 to 600 up. The element's own rectangle therefore contains all three points,
    // and a null answer can come only from the check of the viewport coordinate.
    GUITexture& covering = NewElement(0.5f, 0.5f, 4.0f, 4.0f);
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(kScreenWidth - 0.01f, kScreenHeight - 0.01f)), &covering);
    EXPECT_EQ(layer.HitTest(Vector2f(kScreenWidth, 10.0f)), nullptr);
    EXPECT_EQ(layer.HitTest(Vector2f(10.0f, kScreenHeight)), nullptr);
}

TEST_F(GUIElementTest, TheGreatestDepthWinsEqualDepthsGiveTheLowerIdentifierAndLayerTwoIsNeverHit)
{
    GUILayer& layer = NewLayer();
    GUITexture& first = NewElement(0.5f, 0.5f, 0.5f, 0.5f, 1.0f);
    GUITexture& second = NewElement(0.5f, 0.5f, 0.5f, 0.5f, 1.0f);
    // At z 5 this element would beat both others on depth, so a hit on one of them shows that
    // layer 2 is passed over before depths are compared.
    NewElement(0.5f, 0.5f, 0.5f, 0.5f, 5.0f, 2);
    layer.RenderGUILayer();
    // Which of the two has the lower identifier is looked up instead of being taken from the order
    // of creation.
    GUITexture& lower = first.GetInstanceID() < second.GetInstanceID() ? first : second;
    const Vector2f centre(160.0f, 120.0f);
    EXPECT_EQ(layer.HitTest(centre), &lower) << "equal z: the lower instance identifier; layer 2 skipped";

    GUITexture& top = NewElement(0.5f, 0.5f, 0.5f, 0.5f, 3.0f);
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(centre), &top);
    // A layer the camera does not render is not hit either.
    top.GetGameObject().SetLayer(4);
    // The mask has all bits but bit 4 set. There is no layer render between these changes and the
    // hit test, so the object's layer and the camera's mask are read at the time of the test,
    // unlike registrations.
    layer.GetGameObject().QueryComponent<Camera>()->SetCullingMask(~(1u << 4));
    EXPECT_EQ(layer.HitTest(centre), &lower);
}

TEST_F(GUIElementTest, RegistrationsTakeEffectOnlyAtTheNextLayerRender)
{
    GUILayer& layer = NewLayer();
    const Vector2f centre(160.0f, 120.0f);
    GUITexture& element = NewElement(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(layer.HitTest(centre), nullptr) << "enabled this frame, before any layer render";
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(centre), &element);
    element.SetEnabled(false);
    // A caller of HitTest can thus be handed an element that is already disabled, up to the next
    // layer render.
    EXPECT_EQ(layer.HitTest(centre), &element) << "disabled, still registered until the next layer render";
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(centre), nullptr);
}

TEST_F(GUIElementTest, TheHitPointScalesWithTheCamerasViewportAsTheRectanglesDo)
{
    // The right half of the screen: 160 x 240 pixels from x 160.
    GUILayer& layer = NewLayer(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // Within the viewport: x 40..120 of its 160 pixels, so screen x 200..280.
    GUITexture& element = NewElement(0.5f, 0.5f, 0.5f, 0.5f);
    layer.RenderGUILayer();
    // The rectangle starts at 160 + 0.25 * 160 = 200 and ends at 160 + 0.75 * 160 = 280. The left
    // edge counts as inside and the right edge as outside, as with a full-screen viewport.
    EXPECT_EQ(layer.HitTest(Vector2f(200.0f, 120.0f)), &element);
    EXPECT_EQ(layer.HitTest(Vector2f(279.0f, 120.0f)), &element);
    EXPECT_EQ(layer.HitTest(Vector2f(280.0f, 120.0f)), nullptr);
    // For a full-screen viewport the rectangle would be 80..240 and x 120 would hit. Here the
    // point maps to (120 - 160) / 160 = -0.25, which is outside the viewport.
    EXPECT_EQ(layer.HitTest(Vector2f(120.0f, 120.0f)), nullptr) << "left of the camera's viewport";
}

TEST_F(GUIElementTest, ALayerWithoutACameraAnswersNull)
{
    Kolvi::GameObject& bare = CreateGameObject("Bare", {"Transform"});
    // The layer is created by itself and attached by hand to an object that has a Transform and no
    // Camera. The element covers the whole screen, so a miss cannot be put down to the point
    // chosen.
    GUILayer& layer = *CreateObject<GUILayer>(kMemBaseObject);
    NewElement(0.5f, 0.5f, 4.0f, 4.0f);
    bare.AddComponentInternal(&layer);
    // Rendering also has to cope with the absent camera, since it runs before the hit test.
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(160.0f, 120.0f)), nullptr);
}

TEST_F(GUIElementTest, TheStoredFormRoundTripsItsSevenFieldsAndRemappingVisitsTheTexture)
{
    GUITexture& written = NewElement(0.5f, 0.5f, 0.5f, 0.5f);
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    written.SetTexture(&texture);
    written.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    written.SetPixelInset(Rectf(1.5f, -2.0f, 30.0f, 40.0f));
    // Four different widths, so that two borders exchanged on reading would change the bytes
    // written again below.
    written.SetBorders(3, 4, 5, 6);

    const TypeTree tree = TreeOf(written);
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    // The order is part of the stored form: the two component fields come first, then the seven of
    // the GUI texture.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Texture", "m_Color", "m_PixelInset",
                                               "m_LeftBorder", "m_RightBorder", "m_TopBorder", "m_BottomBorder"}));
    const struct
    {
        const char* path;
        const char* type;
        uint32_t metaFlags;
    } nodes[] = {{"m_Texture", "PPtr<Texture>", 0x800}, {"m_Color", "ColorRGBA", 0x800}, {"m_PixelInset", "Rectf", 0},
                 {"m_LeftBorder", "int", 0},            {"m_BottomBorder", "int", 0}};
    for (const auto& node : nodes)
    {
        SCOPED_TRACE(node.path);
        const TypeTreeCursor cursor = tree.Root().FindChildByPath(node.path);
        ASSERT_FALSE(cursor.IsNull());
        EXPECT_STREQ(cursor.Type(), node.type);
        // The child-alignment bit is masked off before comparing, so the table holds just the
        // remaining flags.
        EXPECT_EQ(cursor.GetNode().m_MetaFlag & ~uint32_t(kMetaChildAligns), node.metaFlags);
    }
    EXPECT_EQ(tree.Root().FindChildByPath("m_PixelInset").GetNode().m_Version, 2);

    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    GUITexture& read = *CreateObject<GUITexture>(kMemBaseObject);
    // The count returned must equal the size of the buffer. A smaller one would mean that reading
    // and writing disagree about the layout.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(read, bytes), bytes.size());
    EXPECT_EQ(read.GetTexture().GetInstanceID(), texture.GetInstanceID());
    EXPECT_EQ(read.GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read.GetPixelInset(), Rectf(1.5f, -2.0f, 30.0f, 40.0f));
    EXPECT_EQ(WriteObjectBytes(read), bytes) << "the borders came back too";

    ReferenceRecorder recorder;
    RemapTransfer walk(0, &recorder, false);
    written.TransferRemapVirtual(walk);
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(recorder.visits.size(), 2u);
    EXPECT_EQ(recorder.visits[0].first, written.GetGameObject().GetInstanceID());
    // The owner is visited first and the texture second. The colour has the same 0x800 flag in the
    // tree but is no object reference, so the walk passes it by.
    EXPECT_EQ(recorder.visits[1], std::make_pair(texture.GetInstanceID(), 0x800u));
}

TEST_F(GUIElementTest, AResetGivesTheHalfGreyTintAndNoBordersOrInsetButKeepsTheTexture)
{
    GUITexture& element = NewElement(0.5f, 0.5f, 0.5f, 0.5f);
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    element.SetTexture(&texture);
    element.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    element.SetPixelInset(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    element.Reset();
    EXPECT_EQ(element.GetColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // Half of 255 is 127.5, which has to round up to 128 in each channel.
    EXPECT_EQ(ToColor32(element.GetColor()), ColorRGBA32(128, 128, 128, 128));
    EXPECT_EQ(element.GetPixelInset(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(element.GetTexture().GetInstanceID(), texture.GetInstanceID());
}

TEST(SnapGUIEdge, RoundsHalfAwayFromTheLowerPixelTowardZero)
{
    // The expected values equal floor(edge + 0.5), so a half goes up for either sign: 2.5 gives 3
    // and -2.5 gives -2, while -2.51 gives floor(-2.01) = -3.
    const struct
    {
        float edge;
        float snapped;
    } cases[] = {{2.5f, 3.0f}, {2.49f, 2.0f}, {-2.5f, -2.0f}, {-2.51f, -3.0f}, {-0.5f, 0.0f}, {-0.6f, -1.0f},
                 {10.0f, 10.0f}, {310.0f, 310.0f}, {-3.0f, -3.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapGUIEdge(c.edge), c.snapped) << c.edge;
}

TEST_F(GUIElementTest, TheLayerSwitchesSRGBWritingOffForItsElementsAndPutsItBack)
{
    auto* recording = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    SetGfxDevice(recording);
    RecordingGfxDevice& device = *recording;
    GUILayer& layer = NewLayer();
    NewElement(0.5f, 0.5f, 0.5f, 0.5f);
    // Writing starts switched on, so that putting it back differs from leaving it off. This call
    // is recorded too and is the first of the three expected below.
    device.SetSRGBWrite(true);
    layer.RenderGUILayer();
    std::vector<RecordedGfxDeviceCall> writes;
    for (const RecordedGfxDeviceCall& call : device.GetCalls())
        if (call.call == GfxDeviceCall::SetSRGBWrite)
            writes.push_back(call);
    // The test's own 1 comes first, then the layer's 0 before its elements, then the 1 that
    // restores the earlier state.
    EXPECT_EQ(writes, (std::vector<RecordedGfxDeviceCall>{{GfxDeviceCall::SetSRGBWrite, 1},
                                                          {GfxDeviceCall::SetSRGBWrite, 0},
                                                          {GfxDeviceCall::SetSRGBWrite, 1}}));
    // Has to come after the last use of device, which refers to the object handed to SetGfxDevice.
    DestroyGfxDevice();
}

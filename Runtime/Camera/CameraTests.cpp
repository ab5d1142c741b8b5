// The camera: its defaults and repair, its stored form, its matrices with the VR device's
// overrides, its pixel viewport, validity and rendering path, the space conversions and the
// culling parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/VRDeviceDouble.h"

namespace {

// A device that renders a stereo pair with its own field of view, aspect, separation and eye
// matrices.
class StereoVRDevice final : public VRDeviceDouble
{
public:
    // Both answers are needed: the tests expect a camera to report stereo as enabled with this
    // device set, without any render under way.
    bool IsActive() const override { return true; }
    bool IsStereoRenderingActive() const override { return true; }
    // The answers of this device, 90 degrees, aspect 0.5 and separation 0.064, all differ from
    // what a camera gives without a device (60, the aspect of its viewport, 0.022), so a test can
    // tell whose value it reads.
    bool GetFieldOfView(float& degrees) const override
    {
        degrees = 90.0f;
        return true;
    }
    bool GetAspect(float& aspect) const override
    {
        aspect = 0.5f;
        return true;
    }
    bool GetEyeSeparation(float& separation) const override
    {
        separation = 0.064f;
        return true;
    }
    // A view matrix moves the world against the eye: +0.032 for eye 0 puts that eye at x = -0.032,
    // and -0.032 for the other puts it at +0.032. The two lie 0.064 apart, which agrees with the
    // separation given above.
    bool GetEyeViewMatrix(const Camera&, int32_t eye, Matrix4x4f& matrix) const override
    {
        matrix = Matrix4x4f::identity;
        matrix.SetPosition(Vector3f(eye == 0 ? 0.032f : -0.032f, 0.0f, 0.0f));
        return true;
    }
    // Both eyes get the same projection. Its planes, 0.1 and 100, are not the camera's defaults of
    // 0.3 and 1000, so an exact match shows that the device's matrix is in use.
    bool GetEyeProjectionMatrix(const Camera&, int32_t, Matrix4x4f& matrix) const override
    {
        matrix.SetPerspective(90.0f, 0.5f, 0.1f, 100.0f);
        return true;
    }
};

// Compares the 16 elements in storage order. A tolerance of 0 asks for equal values, which suits a
// matrix that should come from the very same multiplication.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Appends the value's own bytes in the byte order of the host. The copy goes through memcpy
// because the offset may be unaligned for T, as after a single byte. T must be trivially copyable,
// and callers name it where a literal has another type: a plain 1 would add four bytes, where
// Put<uint8_t> adds one.
template <class T>
void Put(std::vector<uint8_t>& bytes, const T& value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(&bytes[at], &value, sizeof(T));
}

// Pads relative to the start of the vector, so the vector must begin where the object's stream
// begins. A size of 13 grows to 16; a size that is already a multiple of 4 stays.
void PadTo4(std::vector<uint8_t>& bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

} // namespace

// Gives each test an object model with the texture and camera classes and a 640 x 480 screen. The
// VR device, the graphics capabilities and the displays are process-wide, so the destructor puts
// them back; a test that changes other global state has to restore it itself, or the change
// reaches the tests after it.
class CameraTest : public ::testing::Test
{
protected:
    // The environment is a member, so the classes are registered before this body runs and before
    // a test creates its first object. The size makes the aspect of a full viewport 640 / 480.
    CameraTest() : m_Environment(&RegisterClasses) { GetCameraManager().SetDisplaySize(Vector2f(640.0f, 480.0f)); }
    ~CameraTest() override
    {
        // A test's device is a local of its body and is gone by now, so the pointer is dropped
        // before the cameras are destroyed.
        SetIVRDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        // Members are destroyed after this body, so the class registrations in m_Environment are
        // still there while the objects go.
        DestroyAllLiveObjects();
        CameraManager& manager = GetCameraManager();
        // Starts at display 1; the size of the screen itself is put back by SetDisplaySize below.
        for (int display = 1; display < CameraManager::kMaxDisplays; ++display)
            manager.SetDisplayInfo(display, DisplayInfo{});
        manager.SetDisplaySize(Vector2f(0.0f, 0.0f));
        manager.SetScreenStereo(false);
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterCameraClasses(registry);
    }
    // The camera sits beside a Transform on a game object, so the manager lists it and its view
    // follows that transform. Tests of the pixel viewport, the matrices or the conversions need
    // this one; LooseCamera is enough for settings and stored bytes. The fixture destroys the
    // object.
    Camera& NewCamera(const char* name = "Camera")
    {
        return *CreateGameObject(name, {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    static Transform& TransformOf(Camera& camera) { return *camera.GetGameObject().QueryTransform(); }
    // A camera of its own, reset as a new component is, in no game object.
    static Camera& LooseCamera()
    {
        Camera& camera = *CreateObject<Camera>(kMemBaseObject);
        camera.Reset();
        return camera;
    }

    ObjectModelEnvironment m_Environment;
    // Copied while the fixture is constructed, before a test body can write through the reference
    // that GetGraphicsCaps returns. The destructor assigns the copy back.
    GraphicsCaps m_SavedCaps = GetGraphicsCaps();
};

// Defaults and repair.

TEST_F(CameraTest, AResetCameraHasTheDefaultSettingsAndTheAspectOfItsViewportOnceListed)
{
    const Camera& camera = LooseCamera();
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetAspect(), 1.0f) << "not yet in the manager";
    const ColorRGBAf& background = camera.GetBackgroundColor();
    EXPECT_EQ(background.r, 0.19215687f);
    EXPECT_EQ(background.g, 0.3019608f);
    EXPECT_EQ(background.b, 0.4745098f);
    EXPECT_EQ(background.a, 0.019607844f);
    const float channels[] = {background.r, background.g, background.b, background.a};
    // Each default channel is a byte divided by 255: 49 / 255 = 0.19215687 and 5 / 255 =
    // 0.019607844. Scaling back and adding 0.5 before the cut to int rounds to the nearest, so a
    // tiny float error cannot turn 49 into 48.
    const int bytes[] = {49, 77, 121, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(int(channels[i] * 255.0f + 0.5f), bytes[i]) << "channel " << i;
    EXPECT_EQ(camera.GetTargetEye(), 3);
    EXPECT_EQ(camera.GetTargetDisplay(), 0);
    EXPECT_EQ(camera.GetStereoSeparation(), 0.022f);
    EXPECT_EQ(camera.GetStereoConvergence(), 10.0f);
    // -1 leaves the choice of path to the player settings; GetRenderingPath resolves it, while
    // this getter gives the value as stored.
    EXPECT_EQ(camera.GetStoredRenderingPath(), -1);
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(camera.GetOcclusionCulling());

    EXPECT_FLOAT_EQ(NewCamera().GetAspect(), 640.0f / 480.0f) << "listed: the pixel viewport's aspect";
}

TEST_F(CameraTest, CheckConsistencyRepairsThePlanesAndThePath)
{
    // In the first case a perspective near plane of -1 is raised to 0.01, the far plane then has
    // to lie 0.01 beyond it, at 0.02, and path 7 is cut to 3. In the second an orthographic camera
    // may keep its near plane at -1, so only the far plane moves, from -2 to -0.99, and path -5
    // becomes -1. The third case is valid and must come through unchanged.
    const struct
    {
        bool orthographic;
        float nearIn, farIn;
        int32_t pathIn;
        float nearOut, farOut;
        int32_t pathOut;
    } cases[] = {
        {false, -1.0f, 0.001f, 7, 0.01f, 0.02f, 3},
        {true, -1.0f, -2.0f, -5, -1.0f, -0.99f, -1},
        {false, 0.5f, 100.0f, 2, 0.5f, 100.0f, 2},
    };
    for (const auto& c : cases)
    {
        Camera& camera = LooseCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.SetRenderingPath(c.pathIn);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.nearOut);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.farOut);
        EXPECT_EQ(camera.GetStoredRenderingPath(), c.pathOut);
    }
}

// Stored form.

namespace {

// The path joins child names with dots, as in "m_BackGroundColor.a". The flags are those expected
// once kMetaChildAligns has been masked out of the node's.
struct CameraNodeCase
{
    const char* path;
    const char* type;
    uint32_t metaFlags;
};

// The camera's own fields after the behaviour's, as stored, with values none of them has by
// default; the target texture is written as instance identifier 0 with an empty path slot.
std::vector<uint8_t> HandAssembledCameraBytes(uint8_t orthographic, uint32_t cullingMask)
{
    std::vector<uint8_t> bytes;
    Put<int32_t>(bytes, 0); // m_GameObject
    Put<int64_t>(bytes, 0);
    Put<uint8_t>(bytes, 1); // m_Enabled
    // The reference takes 12 bytes and the flag 1, so three zeros bring the clear flags to offset
    // 16.
    PadTo4(bytes);
    Put<uint32_t>(bytes, 2); // m_ClearFlags
    for (float channel : {0.1f, 0.2f, 0.3f, 0.4f})
        Put(bytes, channel);
    // The order is x, y, width, height. These edges are exact in binary, and no two are alike, so
    // swapped fields would show.
    for (float edge : {0.125f, 0.25f, 0.5f, 0.75f})
        Put(bytes, edge);
    Put(bytes, 0.5f);    // near clip plane
    Put(bytes, 250.0f);  // far clip plane
    Put(bytes, 45.0f);   // field of view
    // This byte lies at offset 64, right after the field of view. The padding then moves the
    // orthographic size to 68.
    Put(bytes, orthographic);
    PadTo4(bytes);
    Put(bytes, 7.0f);    // orthographic size
    Put(bytes, -2.0f);   // m_Depth
    Put(bytes, cullingMask);
    Put<int32_t>(bytes, 3); // m_RenderingPath
    Put<int32_t>(bytes, 0); // m_TargetTexture
    Put<int64_t>(bytes, 0);
    Put<int32_t>(bytes, 4); // m_TargetDisplay
    Put<int32_t>(bytes, 1); // m_TargetEye
    // The two flags share one aligned word: they end at offset 106 and the padding after the
    // second brings the next float to 108. Padding after the first as well would shift all that
    // follows, which is why the type tree has the align flag on m_OcclusionCulling and not on
    // m_HDR.
    Put<uint8_t>(bytes, 1); // m_HDR
    Put<uint8_t>(bytes, 0); // m_OcclusionCulling
    PadTo4(bytes);
    Put(bytes, 12.0f);      // m_StereoConvergence
    Put(bytes, 0.05f);      // m_StereoSeparation
    // The last byte is not padded, so the whole form is 117 bytes long.
    Put<uint8_t>(bytes, 1); // m_StereoMirrorMode
    return bytes;
}

// Leaves out the orthographic flag and the culling mask, because callers choose those and an older
// stored form may read the mask differently. Each test checks the two itself, directly or by
// writing the object back. Equality is exact, since reading does no arithmetic on the floats.
void ExpectHandAssembledValues(const Camera& camera)
{
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_EQ(camera.GetBackgroundColor().b, 0.3f);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.125f, 0.25f, 0.5f, 0.75f));
    EXPECT_EQ(camera.GetNear(), 0.5f);
    EXPECT_EQ(camera.GetFar(), 250.0f);
    EXPECT_EQ(camera.GetFov(), 45.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 7.0f);
    EXPECT_EQ(camera.GetDepth(), -2.0f);
    EXPECT_EQ(camera.GetStoredRenderingPath(), 3);
    EXPECT_EQ(camera.GetTargetDisplay(), 4);
    EXPECT_EQ(camera.GetTargetEye(), 1);
    EXPECT_TRUE(camera.GetHDR());
    EXPECT_FALSE(camera.GetOcclusionCulling());
    EXPECT_EQ(camera.GetStereoConvergence(), 12.0f);
    EXPECT_EQ(camera.GetStereoSeparation(), 0.05f);
    EXPECT_TRUE(camera.GetStereoMirrorMode());
}

// Records what the reference walk hands out.
class CameraReferenceRecorder : public GenerateIDFunctor
{
public:
    // Returning the identifier it was given leaves the camera's references as they are, so the
    // walk only observes. The visits are kept in the order they are made.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        visits.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> visits;
};

} // namespace

TEST_F(CameraTest, TheTypeTreeListsTheStoredFieldsInOrderWithTheirTypesAndFlags)
{
    Camera& camera = LooseCamera();
    const TypeTree tree = TreeOf(camera);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "Camera");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect",
                         "near clip plane", "far clip plane", "field of view", "orthographic", "orthographic size",
                         "m_Depth", "m_CullingMask", "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay",
                         "m_TargetEye", "m_HDR", "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation",
                         "m_StereoMirrorMode"}));
    // Includes children of the compound fields, since a wrong type or flag inside a colour,
    // rectangle, mask or reference would not show at its parent.
    const CameraNodeCase cases[] = {
        {"m_ClearFlags", "unsigned int", 2048},
        {"m_BackGroundColor", "ColorRGBA", 2048},
        {"m_BackGroundColor.a", "float", 2048},
        {"m_NormalizedViewPortRect", "Rectf", 0},
        {"m_NormalizedViewPortRect.height", "float", 0},
        {"near clip plane", "float", 0},
        {"far clip plane", "float", 0},
        {"field of view", "float", 2048},
        {"orthographic", "bool", kMetaAlignAfter},
        {"orthographic size", "float", 0},
        {"m_Depth", "float", 0},
        {"m_CullingMask", "BitField", 0},
        // The one layer-mask form every class stores: bit 0 (not shown in the editor) beside 0x400000.
        {"m_CullingMask.m_Bits", "unsigned int", 0x400001},
        {"m_RenderingPath", "int", 0},
        {"m_TargetTexture", "PPtr<RenderTexture>", 0},
        {"m_TargetTexture.m_FileID", "int", 1},
        {"m_TargetTexture.m_PathID", "SInt64", 1},
        {"m_TargetDisplay", "int", 0},
        {"m_TargetEye", "int", 0},
        {"m_HDR", "bool", 0},
        {"m_OcclusionCulling", "bool", kMetaAlignAfter},
        {"m_StereoConvergence", "float", 0},
        {"m_StereoSeparation", "float", 0},
        {"m_StereoMirrorMode", "bool", 0},
    };
    for (const CameraNodeCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeCursor node = tree.Root().FindChildByPath(c.path);
        // Has to be an ASSERT: the lines below read the node, and a path that is not found gives a
        // null cursor.
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), c.type);
        // A node may also carry kMetaChildAligns on account of its children; masking it out lets
        // the table name only the other flags.
        EXPECT_EQ(node.GetNode().m_MetaFlag & ~uint32_t(kMetaChildAligns), c.metaFlags);
    }
    // Stored versions steer later reads: with version 2 the mask keeps its bits, while a tree that
    // says version 1 has it widened from 16 layers, as OlderStoredFormsReadIntoTheCurrentFields
    // shows.
    EXPECT_EQ(tree.Root().FindChildByPath("m_NormalizedViewPortRect").GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().FindChildByPath("m_CullingMask").GetNode().m_Version, 2);
}

TEST_F(CameraTest, AHandAssembledStreamReadsAndWritesBackInBothByteOrders)
{
    Camera& written = LooseCamera();
    // Reversed byte by byte, this mask becomes 0xFF00FF00, so a swap that is missed or done twice
    // cannot go unseen.
    const std::vector<uint8_t> bytes = HandAssembledCameraBytes(1, 0x00FF00FFu);
    const TypeTree tree = TreeOf(written);
    {
        Camera& read = LooseCamera();
        // The count must be all 117 bytes; a field that is skipped or read at the wrong width
        // changes it even where the values happen to agree.
        EXPECT_EQ(ReadObjectBytes<ReadTransfer>(read, bytes), bytes.size());
        ExpectHandAssembledValues(read);
        EXPECT_TRUE(read.GetOrthographic());
        EXPECT_EQ(read.GetCullingMask(), 0x00FF00FFu);
        EXPECT_EQ(WriteObjectBytes(read), bytes) << "the writer gives the same bytes back";
    }
    // The tree is needed to swap, because bytes are reversed within each field and the fields have
    // different widths. Were the result the same as the input, the swapped reads below would prove
    // nothing, hence the ASSERT.
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    ASSERT_NE(other, bytes);
    {
        Camera& swapped = LooseCamera();
        EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, other), bytes.size());
        ExpectHandAssembledValues(swapped);
        // Writing uses the host's order again, so the result is compared with the first stream and
        // not with the swapped one. This also covers the orthographic flag and the mask, which the
        // helper does not look at.
        EXPECT_EQ(WriteObjectBytes(swapped), bytes);
    }
    {
        Camera& checked = LooseCamera();
        // This reader is guided by the stored tree it is given and swaps because of the flag,
        // where the reader above has the swap in its type. Both must end at the same object.
        ReadObjectBytes<CheckedReadTransfer>(checked, other, kTransferSwapEndian, nullptr, &tree);
        ExpectHandAssembledValues(checked);
        EXPECT_EQ(WriteObjectBytes(checked), bytes);
    }
}

TEST_F(CameraTest, OlderStoredFormsReadIntoTheCurrentFields)
{
    const std::vector<uint8_t> bytes = HandAssembledCameraBytes(1, 0x20u);
    // Only the tree is aged; the bytes stay the same. Whatever reads differently below therefore
    // comes from the old name or the old version number and not from the data.
    TypeTree old = TreeOf(LooseCamera());
    old.SetName(old.Root().FindChildByPath("orthographic"), "is ortho graphic");
    old.GetNode(old.Root().FindChildByPath("m_CullingMask")).m_Version = 1;

    Camera& read = LooseCamera();
    ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &old);
    EXPECT_TRUE(read.GetOrthographic()) << "found under its first name";
    EXPECT_EQ(read.GetCullingMask(), 0xFFFF0020u) << "16 layers of version 1, bit 5 meaning every layer above";
    ExpectHandAssembledValues(read);

    // The counterpart to the read above: the same bytes under an unchanged tree. The mask stays
    // 0x20, where version 1 turned it into 0x0020 | 0xFFFF0000 = 0xFFFF0020.
    TypeTree version2 = TreeOf(LooseCamera());
    Camera& current = LooseCamera();
    ReadObjectBytes<CheckedReadTransfer>(current, bytes, 0, nullptr, &version2);
    EXPECT_EQ(current.GetCullingMask(), 0x20u) << "version 2 keeps the bits as stored";
}

TEST_F(CameraTest, AStoredFormCutShortLeavesTheFieldsItLacksAlone)
{
    const std::vector<uint8_t> full = HandAssembledCameraBytes(1, 0x3u);
    const TypeTree tree = TreeOf(LooseCamera());
    // The stored tree and stream end after the field of view.
    const TypeTreeCursor last = tree.Root().FindChildByPath("field of view");
    TypeTree cut;
    // The nodes up to and including the field of view are kept, hence the + 1 on an index that
    // counts from 0. The string buffer goes along whole, since the kept nodes still take their
    // names from it.
    cut.AssignStored(tree.GetNodes().data(), size_t(last.GetIndex()) + 1, tree.GetStringBuffer().data(),
                     tree.GetStringBuffer().size());
    // 64 bytes reach exactly to the end of the field of view: 16 for the behaviour's fields with
    // padding, 4 for the clear flags, 16 for the colour, 16 for the rectangle and 3 x 4 for the
    // planes and the angle.
    const std::vector<uint8_t> bytes(full.begin(), full.begin() + 64);

    Camera& read = LooseCamera();
    // Neither value is a default (5 and all bits) or in the full stream (7 and 0x3), so finding
    // them afterwards shows that the read neither reset nor filled the fields.
    read.SetOrthographicSize(9.0f);
    read.SetCullingMask(0x10u);
    ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &cut);
    EXPECT_EQ(read.GetFov(), 45.0f) << "read";
    EXPECT_EQ(read.GetFar(), 250.0f) << "read";
    EXPECT_FALSE(read.GetOrthographic()) << "not stored: kept";
    EXPECT_EQ(read.GetOrthographicSize(), 9.0f);
    EXPECT_EQ(read.GetCullingMask(), 0x10u);
    EXPECT_EQ(read.GetTargetEye(), 3);
}

TEST_F(CameraTest, ReferenceRemappingVisitsTheTargetTextureBesideTheComponentsGameObject)
{
    Camera& camera = NewCamera();
    RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
    camera.SetTargetTexture(&texture);
    CameraReferenceRecorder recorder;
    RemapTransfer walk(0, &recorder, false);
    camera.TransferRemapVirtual(walk);
    // The order is that of the stored fields, with the game object ahead of the texture. The
    // comparison of the whole list also fails on a second visit or a further reference.
    EXPECT_EQ(recorder.visits, (std::vector<int32_t>{camera.GetGameObject().GetInstanceID(), texture.GetInstanceID()}));
}

// Matrices.

TEST_F(CameraTest, TheProjectionFollowsTheSettings)
{
    Camera& orthographic = NewCamera();
    // The size of 5 is half the height of the box, and aspect 2 makes half the width 10, so the
    // scales are 1 / 10 and 1 / 5. The edges below are found by solving scale * x + offset = -1 or
    // 1 for x: (-1 - 0) / 0.1 = -10.
    orthographic.SetOrthographic(true);
    orthographic.SetAspect(2.0f);
    const Matrix4x4f& box = orthographic.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(box.Get(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(box.Get(1, 1), 0.2f);
    EXPECT_FLOAT_EQ((-1.0f - box.Get(0, 3)) / box.Get(0, 0), -10.0f) << "left";
    EXPECT_FLOAT_EQ((1.0f - box.Get(0, 3)) / box.Get(0, 0), 10.0f) << "right";
    EXPECT_FLOAT_EQ((-1.0f - box.Get(1, 3)) / box.Get(1, 1), -5.0f) << "bottom";
    EXPECT_FLOAT_EQ((1.0f - box.Get(1, 3)) / box.Get(1, 1), 5.0f) << "top";

    Camera& perspective = NewCamera();
    const Matrix4x4f& frustum = perspective.GetProjectionMatrix();
    // For 60 degrees the vertical scale is 1 / tan(30) = 1.7320508, and dividing by the aspect 4 /
    // 3 gives 1.2990381. With planes 0.3 and 1000 the depth terms are -1000.3 / 999.7 and -600 /
    // 999.7. The -1 in the last row makes w the distance in front of the camera, which looks down
    // -z in its own space.
    EXPECT_NEAR(frustum.Get(0, 0), 1.2990381f, 1e-6f);
    EXPECT_NEAR(frustum.Get(1, 1), 1.7320508f, 1e-6f);
    EXPECT_NEAR(frustum.Get(2, 2), -1.0006002f, 1e-6f);
    EXPECT_NEAR(frustum.Get(2, 3), -0.6001801f, 1e-6f);
    EXPECT_EQ(frustum.Get(3, 2), -1.0f);
    EXPECT_EQ(frustum.Get(3, 3), 0.0f);
    ExpectMatrixNear(perspective.GetWorldToClipMatrix(), frustum * perspective.GetWorldToCameraMatrix(), 0.0f);

    // The matrix has already been asked for with the old far plane, so this fails if a setter
    // leaves an earlier result in place. The expected term is -(10 + 0.3) / (10 - 0.3).
    perspective.SetFar(10.0f);
    EXPECT_NEAR(perspective.GetProjectionMatrix().Get(2, 2), -10.3f / 9.7f, 1e-6f) << "a setter rebuilds it";
}

TEST_F(CameraTest, TheViewFollowsTheTransformWithoutItsScale)
{
    Camera& camera = NewCamera();
    Transform& transform = TransformOf(camera);
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 1.0f, 0.0f)), 0.7f);
    transform.SetRotation(rotation);
    // Three different scales, so that one leaking into the view would show on its axis; the
    // expected matrix is built from position and rotation alone.
    transform.SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    Matrix4x4f expected;
    expected.SetTRInverse(Vector3f(1.0f, 2.0f, 3.0f), rotation);
    // A transform looks along +z while camera space looks down -z, so the third row of the inverse
    // changes sign.
    for (int column = 0; column < 4; ++column)
        expected.Get(2, column) = -expected.Get(2, column);
    ExpectMatrixNear(camera.GetWorldToCameraMatrix(), expected, 1e-6f);

    transform.SetPosition(Vector3f(-4.0f, 0.0f, 0.0f));
    EXPECT_NEAR(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(-4.0f, 0.0f, 0.0f)).x, 0.0f, 1e-6f)
        << "a moved transform makes it stale";
    // A point 5 units straight ahead lands in the middle of the 640 x 480 viewport with 5 as its
    // depth, whatever the rotation.
    ExpectVectorNear(camera.WorldToScreenPoint(Vector3f(-4.0f, 0.0f, 0.0f) + RotateVectorByQuat(rotation, Vector3f(0, 0, 5))),
                     Vector3f(320.0f, 240.0f, 5.0f), 1e-3f);
}

TEST_F(CameraTest, AnExplicitProjectionGivesItsOwnPlanesAndRulesTheDeferredPathsOut)
{
    Camera& camera = NewCamera();
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(50.0f, 1.5f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(explicitProjection);
    // The planes are recovered from the matrix: the settings still say 0.3 and 1000.
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-4f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-4f);
    // Its frustum's sides at another near plane, out to the camera's far plane.
    ExpectMatrixNear(camera.GetProjectionWithNearPlane(4.0f),
                     Matrix4x4f().SetPerspective(50.0f, 1.5f, 4.0f, camera.GetFar()), 1e-5f);

    GraphicsCaps& caps = GetGraphicsCaps();
    // With every capability on, the matrix is the only thing left that can rule path 3 out. The
    // symmetric explicit projection does not, as the first check shows; the altered one below
    // does.
    caps.allowsRenderPath2 = caps.allowsRenderPath3 = caps.hasRenderToTexture = true;
    camera.SetRenderingPath(3);
    EXPECT_EQ(camera.GetRenderingPath(), 3);
    Matrix4x4f oblique = explicitProjection;
    oblique[2] = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_EQ(camera.GetRenderingPath(), 1);
    EXPECT_EQ(camera.SaveMatrices().nonObliqueProjection, explicitProjection) << "the oblique one is not kept";
    EXPECT_EQ(camera.GetProjectionNear(), camera.GetNear()) << "a skewed matrix gives the settings";
}

TEST_F(CameraTest, TheRenderingPathFallsBackToForwardWhereTheDeferredPathsCannotRun)
{
    // A reference to the process-wide capabilities, so each case overwrites what the last one
    // left, and the fixture restores the original. Path 0 needs none of them. Path 3 asks for its
    // own capability, render textures and a perspective camera, and lacking one gives 1. The
    // stored 9 also gives 1: nothing has repaired it here, where CheckConsistency would have cut a
    // value above the range to 3.
    GraphicsCaps& caps = GetGraphicsCaps();
    const struct
    {
        const char* name;
        int32_t stored;
        bool path2, path3, renderTextures, orthographic;
        int32_t expected;
    } cases[] = {
        {"vertex lit", 0, false, false, false, false, 0},
        {"player settings without settings", -1, true, true, true, false, 1},
        {"pre-pass supported", 2, true, false, true, false, 2},
        {"pre-pass unsupported", 2, false, true, true, false, 1},
        {"deferred unsupported", 3, true, false, true, false, 1},
        {"deferred without render textures", 3, true, true, false, false, 1},
        {"deferred orthographic", 3, true, true, true, true, 1},
        {"out of range", 9, true, true, true, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        caps.allowsRenderPath2 = c.path2;
        caps.allowsRenderPath3 = c.path3;
        caps.hasRenderToTexture = c.renderTextures;
        Camera& camera = LooseCamera();
        camera.SetRenderingPath(c.stored);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(camera.GetRenderingPath(), c.expected);
    }
}

TEST_F(CameraTest, TheVRDeviceSetsFieldOfViewAndAspectUntilTheCameraSetsItsOwn)
{
    StereoVRDevice device;
    SetIVRDevice(&device);
    Camera& camera = NewCamera();
    EXPECT_TRUE(camera.GetStereoEnabled());
    EXPECT_TRUE(camera.UsesSharedStereoCulling());
    EXPECT_EQ(camera.GetFov(), 90.0f);
    EXPECT_EQ(camera.GetAspect(), 0.5f);
    EXPECT_EQ(camera.GetStereoSeparation(), 0.064f);
    EXPECT_EQ(camera.GetStereoViewMatrix(1).Get(0, 3), -0.032f);

    // From here on the camera's own values win over the device's 90 and 0.5, although the device
    // stays active.
    camera.SetFov(45.0f);
    EXPECT_EQ(camera.GetFov(), 45.0f) << "set from outside";
    camera.SetAspect(1.25f);
    EXPECT_EQ(camera.GetAspect(), 1.25f);

    // Installs the device's matrices for eye 0 as explicit ones, so the view no longer follows the
    // transform. The position comes from inverting the view: a translation of +0.032 means an eye
    // at -0.032.
    const CameraRenderMatrices left = camera.SetupStereoEye(0);
    EXPECT_FALSE(camera.IsWorldToCameraMatrixImplicit());
    EXPECT_EQ(camera.GetWorldToCameraMatrix(), left.worldToCamera);
    ExpectVectorNear(left.position, Vector3f(-0.032f, 0.0f, 0.0f), 1e-7f);
    // The device's projection is taken whole; the 45 degrees and the aspect of 1.25 set above play
    // no part in it.
    EXPECT_EQ(camera.GetProjectionMatrix(), Matrix4x4f().SetPerspective(90.0f, 0.5f, 0.1f, 100.0f));
}

TEST_F(CameraTest, AnAspectSetFromOutsideStaysUntilReset)
{
    Camera& camera = NewCamera();
    camera.SetAspect(3.0f);
    // The viewport is now 320 x 480, which would give an aspect of 0.667 if the one set from
    // outside did not hold. ResetAspect then brings up just that value.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(camera.GetAspect(), 3.0f);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 320.0f / 480.0f);
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 640.0f / 240.0f) << "implicit again";
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(camera.GetAspect(), 1.0f) << "a zero height";
}

// Viewport and validity.

TEST_F(CameraTest, ThePixelViewportIsTheNormalisedOneOnItsTarget)
{
    GetCameraManager().SetDisplaySize(Vector2f(100.0f, 100.0f));
    Camera& camera = NewCamera();
    // The rectangle reaches to 1.5 on both axes; the pixel viewport is cut off at the target's
    // edge, leaving 50 of the 100 pixels.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{50, 50, 50, 50}));
    camera.SetNormalizedViewportRect(Rectf(0.1234f, 0.333f, 0.5f, 0.5f));
    // This form keeps the fractions, 12.34 and 33.3, while GetPixelRect gives whole pixels, 12 and
    // 33, with the size still 50.
    const Rectf exact = camera.GetScreenViewportRect();
    EXPECT_FLOAT_EQ(exact.x, 12.34f);
    EXPECT_FLOAT_EQ(exact.y, 33.3f);
    EXPECT_FLOAT_EQ(exact.width, 50.0f);
    EXPECT_FLOAT_EQ(exact.height, 50.0f);
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{12, 33, 50, 50}));

    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    GetCameraManager().SetDisplayInfo(2, DisplayInfo{Vector2f(300.0f, 200.0f), true});
    camera.SetTargetDisplay(2);
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{0, 0, 300, 200})) << "a display in use";
    camera.SetTargetDisplay(3);
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{0, 0, 100, 100})) << "a display not in use: the screen";
    camera.SetTargetDisplay(12);
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{0, 0, 100, 100})) << "no such display";

    RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
    texture.SetWidth(64);
    texture.SetHeight(32);
    // The target display is still 12, so this also shows that a texture goes before the display.
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{0, 0, 64, 32}));
    EXPECT_FALSE(camera.GetStereoEnabled()) << "a texture target outside a stereo render";
    // The camera's target is not set again, so the camera has to find out by itself that the
    // texture is gone. It then falls back to its display, 12, and so to the screen.
    Object::DestroySingle(&texture);
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{0, 0, 100, 100})) << "a destroyed texture is no target";

    // The inverse of the conversion above: 25 / 100 = 0.25 and 50 / 100 = 0.5. With a target of 0
    // x 0 there is nothing to divide by, and the whole rectangle becomes zero.
    camera.SetScreenViewportRect(Rectf(25.0f, 50.0f, 50.0f, 25.0f));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    camera.SetScreenViewportRect(Rectf(25.0f, 50.0f, 50.0f, 25.0f));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 0.0f, 0.0f)) << "a 0 x 0 target";
}

TEST_F(CameraTest, OnlyACameraWithAViewportAndAProjectionIsValidToRender)
{
    // The two viewports off the target only touch its edge, one starting at x = 1 and one ending
    // at y = 0, so no area is left. A near plane of 0 or no field of view rules out a perspective
    // camera but not an orthographic one, which depends on its size instead.
    const struct
    {
        const char* name;
        Rectf viewport;
        bool orthographic;
        float nearClip, farClip, fov, size;
        bool valid;
    } cases[] = {
        {"default", {0, 0, 1, 1}, false, 0.3f, 1000.0f, 60.0f, 5.0f, true},
        {"zero width", {0, 0, 0, 1}, false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"zero height", {0, 0, 1, 0}, false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"right of the target", {1, 0, 1, 1}, false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"below the target", {0, -1, 1, 1}, false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"far before near", {0, 0, 1, 1}, false, 10.0f, 5.0f, 60.0f, 5.0f, false},
        {"near at the eye", {0, 0, 1, 1}, false, 0.0f, 5.0f, 60.0f, 5.0f, false},
        {"no field of view", {0, 0, 1, 1}, false, 0.3f, 5.0f, 0.0f, 5.0f, false},
        {"orthographic near at the eye", {0, 0, 1, 1}, true, 0.0f, 5.0f, 0.0f, 5.0f, true},
        {"orthographic without size", {0, 0, 1, 1}, true, 0.3f, 5.0f, 60.0f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = LooseCamera();
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid);
    }
}

// Conversions.

TEST_F(CameraTest, PointsGoToTheScreenAndBack)
{
    Camera& camera = NewCamera();
    Transform& transform = TransformOf(camera);
    transform.SetPosition(Vector3f(3.0f, -2.0f, 7.0f));
    transform.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(0.3f, 1.0f, -0.2f)), 1.1f));
    camera.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.7f, 0.6f));
    // A fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 random(60);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const RectInt viewport = camera.GetPixelRect();
    float worst = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        // Points are drawn inside the viewport, which does not start at the origin (64, 96), at
        // depths of 0.5 to 20.5. All lie in front of the camera, as the check on inFront requires.
        const Vector3f screen(float(viewport.x) + unit(random) * float(viewport.width),
                              float(viewport.y) + unit(random) * float(viewport.height), 0.5f + unit(random) * 20.0f);
        const Vector3f world = camera.ScreenToWorldPoint(screen);
        bool inFront = false;
        const Vector3f back = camera.WorldToScreenPoint(world, &inFront);
        EXPECT_TRUE(inFront);
        const Vector3f again = camera.ScreenToWorldPoint(back);
        // The error is measured between the two world points, since that is the space the
        // tolerance is meant in. Keeping the worst gives one failure with the largest error
        // instead of up to a thousand.
        worst = std::max(worst, Magnitude(again - world));
    }
    EXPECT_LE(worst, 1e-4f) << "world -> screen -> world";
}

TEST_F(CameraTest, ConversionsWithoutAnAnswerGiveZeros)
{
    Camera& camera = NewCamera();
    // Starts as true so that the check below shows the call wrote false rather than left the
    // variable alone.
    bool inFront = true;
    EXPECT_EQ(camera.WorldToScreenPoint(Vector3f(5.0f, 3.0f, 0.0f), &inFront), Vector3f::zero)
        << "a point on the camera plane";
    EXPECT_FALSE(inFront);

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(0.0f);
    EXPECT_EQ(camera.WorldToScreenPoint(Vector3f(1.0f, 1.0f, 5.0f), &inFront), Vector3f::zero)
        << "a box of no size";
    EXPECT_FALSE(inFront);
    // Back to perspective, so that the empty viewport alone is what the calls below cannot answer.
    camera.SetOrthographic(false);

    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera.ScreenToWorldPoint(Vector3f(10.0f, 10.0f, 5.0f)), Vector3f::zero) << "an empty viewport";
    EXPECT_EQ(camera.ScreenToViewportPoint(Vector3f(10.0f, 10.0f, 5.0f)), Vector3f::zero);
    // With no viewport to place the pixel in, the ray still has a usable direction, +z, and starts
    // at the camera's position instead of the near plane.
    const Ray fallback = camera.ScreenPointToRay(Vector2f(1.0f, 1.0f));
    EXPECT_EQ(fallback.m_Direction, Vector3f::zAxis);
    EXPECT_EQ(fallback.m_Origin, TransformOf(camera).GetPosition());
}

TEST_F(CameraTest, OrthographicRaysAllRunAlongTheViewingDirection)
{
    Camera& camera = NewCamera();
    camera.SetOrthographic(true);
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f::yAxis, 0.5f);
    TransformOf(camera).SetRotation(rotation);
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f::zAxis);
    for (const Vector2f screen : {Vector2f(0.0f, 0.0f), Vector2f(320.0f, 240.0f), Vector2f(600.0f, 40.0f)})
    {
        const Ray ray = camera.ScreenPointToRay(screen);
        ExpectVectorNear(ray.m_Direction, forward, 1e-5f);
        // The dot product takes the part of the offset that lies along the view, so it is the near
        // distance for each pixel, however far to the side the ray starts.
        EXPECT_NEAR(Dot(ray.m_Origin - TransformOf(camera).GetPosition(), forward), camera.GetNear(), 1e-4f)
            << "from the near plane";
    }
    const Ray perspective = NewCamera().ScreenPointToRay(Vector2f(0.0f, 0.0f));
    EXPECT_LT(perspective.m_Direction.x, 0.0f) << "a perspective ray through the corner spreads out";
}

TEST_F(CameraTest, ViewportPointsAreFractionsOfThePixelViewport)
{
    Camera& camera = NewCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // The pixel viewport spans x from 320 to 640: (400 - 320) / 320 = 0.25, and 120 / 480 = 0.25.
    // The depth passes through unscaled.
    ExpectVectorNear(camera.ScreenToViewportPoint(Vector3f(400.0f, 120.0f, 3.0f)), Vector3f(0.25f, 0.25f, 3.0f), 1e-6f);
    const Vector3f world = camera.ViewportToWorldPoint(Vector3f(0.25f, 0.75f, 8.0f));
    ExpectVectorNear(camera.WorldToViewportPoint(world), Vector3f(0.25f, 0.75f, 8.0f), 1e-4f);
    const Vector3f cameraPoint = camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 4.0f));
    EXPECT_NEAR(cameraPoint.x, 0.0f, 1e-5f);
    EXPECT_NEAR(cameraPoint.y, 0.0f, 1e-5f);
    // The depth comes back as given, positive, although the view matrix has the camera looking
    // down -z.
    EXPECT_EQ(cameraPoint.z, 4.0f);
    // The far plane of a 60 degree camera is 2 * far * tan(30) * aspect wide.
    EXPECT_NEAR(camera.CalculateFarPlaneWidth(), 2.0f * 1000.0f * std::tan(kPI / 6.0f) * (320.0f / 480.0f), 0.5f);
}

// Culling parameters.

TEST_F(CameraTest, CullingParametersCarryTheFrustumAndTheLayerDistances)
{
    Camera& camera = NewCamera();
    TransformOf(camera).SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    float distances[Camera::kLayerCount] = {};
    distances[3] = 50.0f;
    camera.SetLayerCullDistances(distances);
    camera.SetCullingMask(0x0Fu);
    SceneCullingParameters planar;
    camera.CalculateCullingParameters(planar);
    const float farTerm = 10.0f; // the camera's distance along +z from the origin
    EXPECT_EQ(planar.layerCullMode, kLayerCullPlanar);
    // In planar mode a layer's limit is an offset along the view from the world's origin, so the
    // camera's own 10 is added: 50 becomes 60. A distance of 0 stands for the far plane and
    // becomes 1010.
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[3], 50.0f + farTerm);
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[0], 1000.0f + farTerm) << "0: the far plane";
    EXPECT_EQ(planar.cullingMask, 0x0Fu);
    EXPECT_EQ(planar.cullingPlaneCount, 6);
    EXPECT_EQ(planar.viewportHeight, 480);
    EXPECT_EQ(planar.fieldOfView, 60.0f);
    EXPECT_EQ(planar.position, Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(planar.worldToClipMatrix, camera.GetWorldToClipMatrix());
    ExpectVectorNear(planar.frustumPlanes[kFrustumPlaneNear].normal, Vector3f::zAxis, 1e-6f);
    // A point p is inside where Dot(normal, p) + distance is positive. The near plane lies at z =
    // 10 + 0.3, which gives -10.3 with a normal along +z; the far plane at z = 1010 faces back and
    // so gives +1010.
    EXPECT_NEAR(planar.frustumPlanes[kFrustumPlaneNear].distance, -10.3f, 1e-5f);
    ExpectVectorNear(planar.frustumPlanes[kFrustumPlaneFar].normal, -Vector3f::zAxis, 1e-6f);
    EXPECT_NEAR(planar.frustumPlanes[kFrustumPlaneFar].distance, 1010.0f, 1e-3f);
    EXPECT_EQ(planar.cullingPlanes[kFrustumPlaneFar].distance, planar.frustumPlanes[kFrustumPlaneFar].distance);
    EXPECT_EQ(planar.packedCullingPlaneCount, 8);
    // Layer 3 ends 50 along the view; layer 0 at the far plane.
    SceneNode node;
    node.layer = 3;
    const Vector3f halfUnit(0.5f, 0.5f, 0.5f);
    // A box counts as long as its nearest part is within the limit. Centred at 60.4 with half size
    // 0.5 it begins at 59.9, inside 60; at 60.6 it begins at 60.1, outside. The boxes for layer 0
    // straddle 1010 in the same way.
    EXPECT_TRUE(IsWithinLayerCullDistance(node, AABB{Vector3f(0.0f, 0.0f, 60.4f), halfUnit}, planar));
    EXPECT_FALSE(IsWithinLayerCullDistance(node, AABB{Vector3f(0.0f, 0.0f, 60.6f), halfUnit}, planar));
    node.layer = 0;
    EXPECT_TRUE(IsWithinLayerCullDistance(node, AABB{Vector3f(0.0f, 0.0f, 1010.4f), halfUnit}, planar));
    EXPECT_FALSE(IsWithinLayerCullDistance(node, AABB{Vector3f(0.0f, 0.0f, 1010.6f), halfUnit}, planar));

    camera.SetLayerCullSpherical(true);
    SceneCullingParameters spherical;
    camera.CalculateCullingParameters(spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullSpherical);
    // In spherical mode the distances are handed over as set: no plane term is added, and a 0
    // stays 0 instead of becoming the far plane.
    for (int layer = 0; layer < Camera::kLayerCount; ++layer)
        EXPECT_EQ(spherical.layerFarCullDistances[layer], distances[layer]);

    // An explicit view keeps the matrix's own far plane; the term is what it lies beyond the far
    // clip (a nearer far plane, which single precision places more exactly).
    camera.SetFar(100.0f);
    // Setting the camera's current view marks it as explicit without changing its value, so the
    // term worked out from the matrix must come to about the same 10: a far plane at 110 less the
    // far clip of 100.
    camera.SetWorldToCameraMatrix(camera.GetWorldToCameraMatrix());
    Plane planes[kFrustumPlaneCount];
    float explicitTerm = 0.0f;
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), explicitTerm, false);
    EXPECT_NEAR(explicitTerm, planes[kFrustumPlaneFar].distance - 100.0f, 1e-4f);
    EXPECT_NEAR(explicitTerm, farTerm, 0.01f);
}

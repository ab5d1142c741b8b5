/*
 * Exercises the player settings through defaults, clamping, renamed fields, the stored bytes, the
 * type tree, reference remapping and the default cursor. A shared fixture builds an object
 * environment with the player managers registered, installs graphics queries driven by two global
 * switches and creates one settings object for each test. Tests change those switches and the
 * object's public fields directly, then check the answers or the serialized result. The cursor
 * record and the queries are global state, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// These are globals because the queries are plain function pointers, and a lambda can convert to
// one only when it captures nothing, so it could not reach fixture members.
bool gHasDevice = false;
bool gSupportsSRGB = false;

// An older stored layout: the bundle texts and the analytics switch under their old names.
struct OldNamesPlayerSettings
{
    // The renames are registered under the player settings' class name, so this layout has to
    // carry the same name for them to apply.
    static constexpr const char* kClassName = "PlayerSettings";
    std::string iPhoneBundleIdentifier = "com.kolvi.hall";
    std::string iPhoneBundleVersion = "3.2";
    bool enableHWStatistics = false;
    // Both values lie outside their ranges on purpose: the clamp must raise -5 to 0 and lower 7 to
    // 1.
    int32_t m_RenderingPath = -5;
    int32_t m_ActiveColorSpace = 7;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
        // The one-byte switch is padded here so that the integers after it start on a 4-byte
        // boundary.
        transfer.Align();
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    }
};

// Records the identifiers in the order they are visited and answers with shifted ones, so a test
// can check both the visiting order and that the new value is written back.
class CountingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> seen;
};

class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The switches outlive a single test, so they are cleared before the object is created;
        // each test then starts with no device and no sRGB support.
        gHasDevice = false;
        gSupportsSRGB = false;
        SetPlayerGraphicsQueries({[] { return gHasDevice; }, [] { return gSupportsSRGB; }});
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
    }
    void TearDown() override
    {
        Object::DestroySingle(m_Settings);
        // Empty queries make later code see no device instead of calling into this fixture's
        // lambdas.
        SetPlayerGraphicsQueries({});
        DestroyCursorRecord();
    }

    // As a member, the environment is built before SetUp and destroyed after TearDown, so it
    // outlives the settings object that depends on it.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    PlayerSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(PlayerSettingsTest, ResetGivesTheDefaultsAndKeepsTheConstructedTexts)
{
    // Construction alone leaves the bundle texts empty; the default identifier checked below can
    // therefore come only from Reset.
    EXPECT_EQ(m_Settings->bundleIdentifier, "");
    m_Settings->productName = "Hall";
    // Orientation 1 differs from the default 4, so the later check proves that Reset overwrote it,
    // while the text, the ratio and the asset changed beside it must survive.
    m_Settings->defaultScreenOrientation = 1;
    m_Settings->m_SupportedAspectRatios.ratio16x9 = false;
    m_Settings->preloadedAssets.push_back(PPtr<Object>(12));
    m_Settings->Reset();
    EXPECT_EQ(m_Settings->productName, "Hall");
    EXPECT_EQ(m_Settings->bundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(m_Settings->bundleVersion, "1.0");
    EXPECT_FALSE(m_Settings->m_SupportedAspectRatios.ratio16x9);
    EXPECT_EQ(m_Settings->preloadedAssets.size(), 1u);
    EXPECT_EQ(m_Settings->defaultScreenOrientation, 4);
    EXPECT_EQ(m_Settings->targetDevice, 2);
    EXPECT_EQ(m_Settings->accelerometerFrequency, 60);
    EXPECT_EQ(m_Settings->defaultScreenWidth, 1024);
    EXPECT_EQ(m_Settings->defaultScreenHeightWeb, 600);
    EXPECT_EQ(m_Settings->iosShowActivityIndicatorOnLoading, -1);
    EXPECT_TRUE(m_Settings->m_MTRendering);
    EXPECT_TRUE(m_Settings->useOSAutorotation);
    EXPECT_TRUE(m_Settings->submitAnalytics);
    EXPECT_FALSE(m_Settings->runInBackground);
    EXPECT_EQ(m_Settings->macFullscreenMode, 2);
    EXPECT_EQ(m_Settings->wiiUGamePadMSAA, 1);
    EXPECT_FALSE(m_Settings->virtualRealitySupported);
    EXPECT_EQ(m_Settings->GetMobileRenderingPath(), 1);
    EXPECT_EQ(m_Settings->GetAbsoluteURL(), "");
}

TEST_F(PlayerSettingsTest, AutorotationIsAskedPerOrientationAndOutOfRangeIsAnError)
{
    // Orientations 1 and 3 are switched off and 0 and 2 left on, so an answer taken from a
    // neighbouring field would show up.
    m_Settings->allowedAutorotateToPortraitUpsideDown = false;
    m_Settings->allowedAutorotateToLandscapeLeft = false;
    EXPECT_TRUE(m_Settings->GetAutorotationAllowed(0));
    EXPECT_FALSE(m_Settings->GetAutorotationAllowed(1));
    EXPECT_TRUE(m_Settings->GetAutorotationAllowed(2));
    EXPECT_FALSE(m_Settings->GetAutorotationAllowed(3));
    // The values lie just outside either end of 0..3.
    for (const int32_t orientation : {4, -1})
    {
        // A new capture for each value keeps the expected count at one.
        LogCapture capture;
        EXPECT_FALSE(m_Settings->GetAutorotationAllowed(orientation));
        ASSERT_EQ(capture.CountMessage("orientation out of range"), 1u);
        EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeError);
    }
}

TEST_F(PlayerSettingsTest, LinearColorSpaceNeedsSRGBSupport)
{
    // The stored value stays 1 throughout; the answer changes from 0 to 1 with the device's
    // support alone, which shows that the query never alters the field.
    m_Settings->m_ActiveColorSpace = 1;
    EXPECT_EQ(m_Settings->GetEffectiveColorSpace(), 0);
    gSupportsSRGB = true;
    EXPECT_EQ(m_Settings->GetEffectiveColorSpace(), 1);
}

TEST_F(PlayerSettingsTest, CheckedReadOfOldNamesFillsTheRenamedFieldsAndClampsEnumerations)
{
    // Reset sets the analytics switch to true and the bundle texts to their defaults, so the
    // values expected below can come only from the old names in the stored layout.
    m_Settings->Reset();
    OldNamesPlayerSettings stored;
    ReadCheckedFromStoredLayout(*m_Settings, stored);
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->bundleIdentifier, "com.kolvi.hall");
    EXPECT_EQ(m_Settings->bundleVersion, "3.2");
    EXPECT_FALSE(m_Settings->GetSubmitAnalytics());
    EXPECT_EQ(m_Settings->m_RenderingPath, 0);
    EXPECT_EQ(m_Settings->m_ActiveColorSpace, 1);
    // Fields the file lacks keep their defaults.
    EXPECT_EQ(m_Settings->defaultScreenOrientation, 4);
    EXPECT_TRUE(m_Settings->allowFullscreenSwitch);
}

TEST_F(PlayerSettingsTest, StoredFormRoundTripsEveryKindOfField)
{
    m_Settings->Reset();
    m_Settings->productName = "Hall";
    m_Settings->cursorHotspot = Vector2f(3, 4);
    m_Settings->defaultCursor.instanceID = 22;
    m_Settings->iosAppInBackgroundBehavior = 2;
    // The value is above the largest signed 32-bit number, so it survives only if the field is
    // carried as unsigned.
    m_Settings->xboxSpeechDB = 0xFFFFFFF0u;
    m_Settings->m_SupportedAspectRatios.ratio5x4 = false;
    m_Settings->m_SupportedAspectRatios.others = false;
    m_Settings->preloadedAssets = {PPtr<Object>(5), PPtr<Object>(6)};
    m_Settings->virtualRealitySupported = true;
    m_Settings->cloudProjectId = "ABCD";
    m_Settings->cloudEnabled = true;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Settings, bytes, 0);
    // The copy is never reset, so its bundle texts start empty and the default identifier expected
    // below must have come from the stream.
    PlayerSettings* copy = CreateObject<PlayerSettings>(kMemBaseObject);
    ReadObjectFromMemory(*copy, bytes, 0);
    EXPECT_EQ(copy->productName, "Hall");
    EXPECT_EQ(copy->cursorHotspot.y, 4.0f);
    EXPECT_EQ(copy->defaultCursor.instanceID, 22);
    EXPECT_EQ(copy->iosAppInBackgroundBehavior, 2);
    EXPECT_EQ(copy->xboxSpeechDB, 0xFFFFFFF0u);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.ratio5x4);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.others);
    EXPECT_TRUE(copy->m_SupportedAspectRatios.ratio16x9);
    EXPECT_EQ(copy->bundleIdentifier, "com.Company.ProductName");
    ASSERT_EQ(copy->preloadedAssets.size(), 2u);
    EXPECT_EQ(copy->preloadedAssets[1].GetInstanceID(), 6);
    EXPECT_TRUE(copy->virtualRealitySupported);
    EXPECT_EQ(copy->cloudProjectId, "ABCD");
    EXPECT_TRUE(copy->cloudEnabled);
    Object::DestroySingle(copy);

    // The two alignments after the VR switch fall together: the switch starts a 4-byte group
    // and the next text's length follows it directly.
    const uint8_t project[] = {4, 0, 0, 0, 'A', 'B', 'C', 'D'};
    // The stored text is a 4-byte little-endian length followed by its characters. Searching for
    // both finds the field without computing the offsets of everything before it, and four
    // characters end on a boundary without padding.
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(project), std::end(project));
    ASSERT_NE(found, bytes.end());
    // From here to the end the stream holds 8 bytes for this text, 4 for each of the two empty
    // ones and 1 for the switch, 17 in all.
    const size_t offset = size_t(found - bytes.begin());
    EXPECT_EQ(offset % 4, 0u);
    // The switch must sit exactly one group before the text. Had the second alignment added a
    // group of its own, the switch would be at offset - 8 and this byte would be padding.
    EXPECT_EQ(bytes[offset - 4], 1);
    EXPECT_EQ(bytes[offset - 3] | bytes[offset - 2] | bytes[offset - 1], 0);
    // The last field, the cloud switch, has no padding after it.
    EXPECT_EQ(bytes[bytes.size() - 1], 1);
    // The project identifier, two empty texts and the switch.
    EXPECT_EQ(offset + sizeof(project) + 4 + 4 + 1, bytes.size());
}

TEST_F(PlayerSettingsTest, TypeTreeNamesTheStoredFieldsWithTheirFlags)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "PlayerSettings");
    EXPECT_EQ(root.GetNode().m_Version, 8);
    // The first child is already a player field, so the base class's part adds no node ahead of
    // it.
    EXPECT_EQ(root.FirstChild().Name(), std::string("AndroidProfiler"));
    // An alignment in the stream appears in the tree as a flag on the field transferred just
    // before it.
    EXPECT_EQ(root.FirstChild().GetNode().m_MetaFlag & kMetaAlignAfter, uint32_t(kMetaAlignAfter));
    EXPECT_EQ(root.FindChildByPath("cursorHotspot").GetNode().m_MetaFlag & 0x200000u, 0x200000u);
    EXPECT_STREQ(root.FindChildByPath("cursorHotspot").Type(), "Vector2f");
    EXPECT_STREQ(root.FindChildByPath("defaultCursor").Type(), "PPtr<Texture2D>");
    // The stored path identifier takes 8 bytes, although the reference is held in memory as a
    // 32-bit instance identifier.
    EXPECT_EQ(root.FindChildByPath("defaultCursor.m_PathID").GetNode().m_ByteSize, 8);
    EXPECT_STREQ(root.FindChildByPath("preloadedAssets.Array.data").Type(), "PPtr<Object>");
    EXPECT_STREQ(root.FindChildByPath("Override IPod Music").Type(), "bool");
    EXPECT_STREQ(root.FindChildByPath("Prepare IOS For Recording").Type(), "bool");
    EXPECT_STREQ(root.FindChildByPath("xboxSpeechDB").Type(), "unsigned int");
    EXPECT_EQ(root.FindChildByPath("m_Stereoscopic3D").GetNode().m_MetaFlag & kMetaAlignAfter, uint32_t(kMetaAlignAfter));
    // Three switches share one 4-byte group, and the flag belongs to the last of them, not to this
    // middle one.
    EXPECT_EQ(root.FindChildByPath("m_MobileMTRendering").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    const TypeTreeCursor ratios = root.FindChildByPath("m_SupportedAspectRatios");
    std::vector<std::string> order;
    for (TypeTreeCursor child = ratios.FirstChild(); child; child = child.NextSibling())
        order.push_back(child.Name());
    // This is the order of the Transfer calls, not of the members, where "Others" is declared
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}));
    EXPECT_EQ(root.LastChild().Name(), std::string("cloudEnabled"));
    EXPECT_EQ(root.LastChild().GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
}

TEST_F(PlayerSettingsTest, RemapVisitsTheFourKindsOfReferences)
{
    m_Settings->defaultCursor.instanceID = 1;
    m_Settings->m_VirtualRealitySplashScreen.instanceID = 2;
    m_Settings->ps3SplashScreen.instanceID = 3;
    m_Settings->preloadedAssets = {PPtr<Object>(4), PPtr<Object>(5)};
    CountingFunctor functor;
    RemapTransfer transfer(0, &functor, true);
    m_Settings->TransferRemapVirtual(transfer);
    // The references are visited in stored order, with the preloaded assets last and one by one.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m_Settings->defaultCursor.instanceID, 1001);
    EXPECT_EQ(m_Settings->preloadedAssets[1].GetInstanceID(), 1005);
}

TEST_F(PlayerSettingsTest, DefaultCursorIsAppliedOnFileLoadsOnceAGraphicsDeviceExists)
{
    DestroyCursorRecord();
    // This is a file-load mode, but without a device nothing may create the record.
    m_Settings->AwakeFromLoad(AwakeFromLoadMode(1));
    EXPECT_EQ(GetCursorRecord(), nullptr);

    gHasDevice = true;
    // Now the device exists but the mode is not a file load, so the record must still be absent.
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(GetCursorRecord(), nullptr);
    // A reference that names no texture keeps the previous default cursor.
    m_Settings->defaultCursor.instanceID = m_Settings->GetInstanceID();
    // The identifier set above belongs to the settings object, which exists but is no texture, so
    // it resolves to null. The cursor call still takes place, which is why a record is expected
    // with texture 0 and no change marked.
    m_Settings->AwakeFromLoad(AwakeFromLoadMode(2));
    ASSERT_NE(GetCursorRecord(), nullptr);
    EXPECT_FALSE(GetCursorRecord()->changed);
    EXPECT_EQ(GetCursorRecord()->current.textureInstanceID, 0);
}

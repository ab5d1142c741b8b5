/*
 * Checks how the quality manager selects, repairs, applies, stores and loads its list of levels,
 * using a fixture that holds a freshly reset manager with "Fantastic" (5) current. Values the
 * manager pushes out land in one global recorder, so a test clears that recorder just before the
 * step it wants to measure. Saved preferences go through a store installed by the fixture and are
 * read back with a default of -1, which is not a level index. The loading tests describe older
 * stored layouts as small structs with their own Transfer and version number, then read them into
 * the manager and look at the levels that result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// What an applied level pushed out.
struct PushedValues
{
    // The pushed values are kept as lists in call order, so comparing with a one-element list
    // checks the value and also that it was pushed exactly once.
    std::vector<int32_t> anisotropicModes;
    std::vector<int32_t> textureLimits;
    std::vector<float> lodBiases;
    std::vector<int32_t> maximumLODLevels;
    // The two parameterless targets have no value to record, so they are only counted.
    int32_t resolutionRequests = 0;
    int32_t vrScreenChanges = 0;
};
// The targets are plain function pointers, which carry no state of their own; the recorder
// therefore has to be a global. It outlives a single test, so SetUp empties it.
PushedValues gPushed;

// Fills in all six targets. The lambdas capture nothing, which is what lets them convert to the
// plain function pointers of QualityTargets.
QualityTargets RecordingTargets()
{
    QualityTargets targets;
    targets.setAnisotropicFilteringMode = [](int32_t mode) { gPushed.anisotropicModes.push_back(mode); };
    targets.setGlobalTextureLimit = [](int32_t limit) { gPushed.textureLimits.push_back(limit); };
    targets.setLODBias = [](float bias) { gPushed.lodBiases.push_back(bias); };
    targets.setMaximumLODLevel = [](int32_t level) { gPushed.maximumLODLevels.push_back(level); };
    targets.requestCurrentResolution = [] { ++gPushed.resolutionRequests; };
    targets.notifyVRScreenChange = [] { ++gPushed.vrScreenChanges; };
    return targets;
}

// A stored level with some of the fields of the current form; version 1 may keep the vertical
// sync as "syncToVBL". The type tree of an array is built from its element type, so each layout
// is a type of its own.
template <int32_t kVersion = 2, bool kWithSyncToVBL = false>
struct StoredLevel
{
    // Only the fields listed in Transfer reach the stored data. Others, such as
    // particleRaycastBudget and textureQuality, stay out of it, and the tests use them to see what
    // a read does with absent fields.
    QualitySetting level;
    // Written only when kWithSyncToVBL is true; otherwise setting it has no effect on the stored
    // data.
    bool syncToVBL = false;

    // Gives the stored level the same type name as the real record, although the C++ type differs.
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(level.name, "name");
        transfer.Transfer(level.pixelLightCount, "pixelLightCount");
        transfer.Transfer(level.shadows, "shadows");
        transfer.Transfer(level.shadowProjection, "shadowProjection");
        transfer.Transfer(level.shadowCascades, "shadowCascades");
        transfer.Transfer(level.shadowDistance, "shadowDistance");
        transfer.Transfer(level.antiAliasing, "antiAliasing");
        transfer.Transfer(level.blendWeights, "blendWeights");
        transfer.Transfer(level.softVegetation, "softVegetation");
        // The single-byte switch above would leave the next four-byte field unaligned, so the
        // layout aligns here, and again after syncToVBL.
        transfer.Align();
        // The two layouts exclude each other: data with the switch has no vSyncCount at all, so a
        // count set in the struct is lost in that layout.
        if constexpr (kWithSyncToVBL)
        {
            transfer.Transfer(syncToVBL, "syncToVBL");
            transfer.Align();
        }
        else
            transfer.Transfer(level.vSyncCount, "vSyncCount");
        transfer.Transfer(level.lodBias, "lodBias");
    }
};

// The version 5 form of the whole manager, the one the current class writes. The level type is a
// parameter so that old levels can sit inside a current manager.
template <class Level = StoredLevel<>>
struct StoredQualitySettings
{
    // Each stored layout carries the real manager's class name, because it stands for data of that
    // class.
    static constexpr const char* kClassName = "QualitySettings";
    int32_t m_CurrentQuality = 0;
    std::vector<Level> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
};

// Version 4: the current level was the mobile default.
struct MobileDefaultQualitySettings
{
    static constexpr const char* kClassName = "QualitySettings";
    // When false, the mobile field is left out of the stored data entirely, which is different
    // from storing a zero.
    bool withMobileDefault = true;
    // The mobile and standalone defaults differ, so the index after a read shows which of the two
    // was taken.
    int32_t m_DefaultMobileQuality = 1;
    int32_t m_DefaultStandaloneQuality = 4;
    std::vector<StoredLevel<>> m_QualitySettings;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        if (withMobileDefault)
            transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
        transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    }
};

// Versions 2 and 3: six fields named after the built-in levels.
struct NamedLevelsQualitySettings
{
    static constexpr const char* kClassName = "QualitySettings";
    // Selects between versions 2 and 3, which share this layout here and differ only in the number
    // passed to SetVersion.
    int32_t version = 3;
    int32_t m_DefaultMobileQuality = 4;
    StoredLevel<> levels[6];

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order matters: position in this table ties levels[index] to its field name, so
        // levels[3] is stored under "Good".
        static const char* const kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        transfer.SetVersion(version);
        transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
        for (int index = 0; index < 6; ++index)
            transfer.Transfer(levels[index], kNames[index]);
    }
};

// The members are constructed before SetUp runs and destroyed after TearDown. The preference store
// and the registered manager classes are therefore in place for as long as m_Quality exists.
class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gPushed = PushedValues{};
        // Installed before the manager is created, so that whatever it pushes from then on is
        // recorded.
        SetQualityTargets(RecordingTargets());
        m_Quality = CreateObject<QualitySettings>(kMemBaseObject);
        m_Quality->Reset();
    }
    void TearDown() override
    {
        Object::DestroySingle(m_Quality);
        // The targets are global too. Putting back a record of null pointers keeps later tests
        // from pushing into this recorder.
        SetQualityTargets(QualityTargets{});
    }

    InstalledUserDefaults m_Preferences;
    // Registers the player manager classes, which must happen before SetUp creates a
    // QualitySettings object.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    QualitySettings* m_Quality = nullptr;
};
} // namespace

TEST_F(QualitySettingsTest, ResetGivesTheSixBuiltInLevelsWithFantasticCurrent)
{
    EXPECT_EQ(m_Quality->GetNames(),
              (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 5);
    const QualitySetting& fantastic = m_Quality->GetCurrent();
    EXPECT_EQ(fantastic.pixelLightCount, 4);
    EXPECT_EQ(fantastic.shadowCascades, 4);
    EXPECT_EQ(fantastic.shadowDistance, 150.0f);
    EXPECT_EQ(fantastic.antiAliasing, 2);
    EXPECT_EQ(fantastic.particleRaycastBudget, 4096);
    EXPECT_TRUE(fantastic.softParticles);
    const QualitySetting& good = m_Quality->GetLevels()[3];
    EXPECT_EQ(good.vSyncCount, 1);
    EXPECT_FALSE(good.softParticles);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_EQ(good.lodBias, 1.0f);
    // The default record is the "Fastest" column, with the single-precision split fractions.
    const QualitySetting fastest;
    EXPECT_EQ(fastest.textureQuality, 1);
    EXPECT_EQ(fastest.shadowCascade2Split, 0.33333334f);
    EXPECT_EQ(fastest.shadowCascade4Split.x, 0.06666667f);
    EXPECT_EQ(fastest.shadowCascade4Split.y, 0.2f);
    EXPECT_EQ(fastest.shadowCascade4Split.z, 0.46666667f);
}

TEST_F(QualitySettingsTest, ConsistencyCheckMapsValuesOntoTheirSupportedSteps)
{
    // One input goes into three fields at once, since each field maps it onto its own set of
    // steps.
    struct Case
    {
        int32_t input;
        int32_t cascades, blendWeights, antiAliasing;
    };
    // Values between steps round down: 3 becomes 2 and 5 becomes 4 in all three fields. The ends
    // differ: 1 stays 1 for cascades and blend weights but becomes 0 for anti-aliasing, and 8
    // stays 8 for anti-aliasing while the other two stop at 4.
    const Case cases[] = {
        {-1, 1, 1, 0}, {1, 1, 1, 0}, {2, 2, 2, 2}, {3, 2, 2, 2}, {4, 4, 4, 4}, {5, 4, 4, 4}, {8, 4, 4, 8}, {16, 4, 4, 8},
    };
    for (const Case& c : cases)
    {
        QualitySetting level;
        level.shadowCascades = c.input;
        level.blendWeights = c.input;
        level.antiAliasing = c.input;
        // This overload replaces the list and leaves the index alone, so the checks below read
        // level 0 directly and do not depend on which level is current.
        m_Quality->SetLevels({level});
        m_Quality->CheckConsistency();
        const QualitySetting& checked = m_Quality->GetLevels()[0];
        EXPECT_EQ(checked.shadowCascades, c.cascades) << c.input;
        EXPECT_EQ(checked.blendWeights, c.blendWeights) << c.input;
        EXPECT_EQ(checked.antiAliasing, c.antiAliasing) << c.input;
    }

    // Each checked field is put outside one end of its range and should land on the nearest bound:
    // negative values rise to 0, while 9 for shadows falls to 2, 11 for textureQuality to 10 and 8
    // for maximumLODLevel to 7.
    QualitySetting wild;
    wild.pixelLightCount = -3;
    wild.shadows = 9;
    wild.shadowResolution = -1;
    wild.shadowProjection = 5;
    wild.shadowDistance = -1;
    wild.shadowNearPlaneOffset = -2;
    wild.textureQuality = 11;
    wild.anisotropicTextures = 3;
    wild.vSyncCount = -4;
    wild.lodBias = -0.5f;
    wild.maximumLODLevel = 8;
    wild.particleRaycastBudget = -7;
    m_Quality->SetLevels({wild});
    m_Quality->CheckConsistency();
    const QualitySetting& checked = m_Quality->GetLevels()[0];
    EXPECT_EQ(checked.pixelLightCount, 0);
    EXPECT_EQ(checked.shadows, 2);
    EXPECT_EQ(checked.shadowResolution, 0);
    EXPECT_EQ(checked.shadowProjection, 1);
    EXPECT_EQ(checked.shadowDistance, 0.0f);
    EXPECT_EQ(checked.shadowNearPlaneOffset, 0.0f);
    EXPECT_EQ(checked.textureQuality, 10);
    EXPECT_EQ(checked.anisotropicTextures, 2);
    EXPECT_EQ(checked.vSyncCount, 0);
    EXPECT_EQ(checked.lodBias, 0.0f);
    EXPECT_EQ(checked.maximumLODLevel, 7);
    // Budgets are not checked.
    EXPECT_EQ(checked.particleRaycastBudget, -7);
}

TEST_F(QualitySettingsTest, EmptyLevelListIsRepairedWithTheGoodLevel)
{
    // The index is still 5 from the reset while the list is empty. The check has to add a level
    // first and then bring the index down to 0.
    m_Quality->SetLevels({});
    m_Quality->CheckConsistency();
    ASSERT_EQ(m_Quality->GetLevels().size(), 1u);
    EXPECT_EQ(m_Quality->GetCurrent().name, "Good");
    EXPECT_EQ(m_Quality->GetCurrent().shadowDistance, 40.0f);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, SelectingALevelClampsTheIndexSavesItAndAppliesIt)
{
    struct Case
    {
        int32_t requested;
        int32_t selected;
    };
    // With six levels the valid indices are 0 to 5, so -5 becomes 0, 99 becomes 5 and 2 is kept.
    for (const Case c : {Case{-5, 0}, Case{99, 5}, Case{2, 2}})
    {
        gPushed = PushedValues{};
        m_Quality->SetCurrentIndex(c.requested, false);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.selected);
        // The clamped index is saved, not the requested one. The default of -1 would show up here
        // if nothing had been written.
        EXPECT_EQ(PlayerPrefsGetInt("KolviGraphicsQuality", -1), c.selected);
        const QualitySetting& level = m_Quality->GetLevels()[size_t(c.selected)];
        // The expected lists hold one element each, so a second push of the same value would fail
        // as well.
        EXPECT_EQ(gPushed.anisotropicModes, std::vector<int32_t>{level.anisotropicTextures});
        EXPECT_EQ(gPushed.textureLimits, std::vector<int32_t>{level.textureQuality});
        EXPECT_EQ(gPushed.lodBiases, std::vector<float>{level.lodBias});
    }
    // The level in force is written and applied again.
    PlayerPrefsSetInt("KolviGraphicsQuality", 0);
    gPushed = PushedValues{};
    // Level 2 is already current from the last case, while the preference was just overwritten
    // with 0. Selecting 2 again must still write the preference and push the values, so an early
    // return for an unchanged index would break this.
    m_Quality->SetCurrentIndex(2, false);
    EXPECT_EQ(PlayerPrefsGetInt("KolviGraphicsQuality", -1), 2);
    EXPECT_EQ(gPushed.textureLimits.size(), 1u);
}

TEST_F(QualitySettingsTest, WrittenLevelsTakeTheirCurrentClampedWithNothingSavedOrApplied)
{
    struct Case
    {
        int32_t requested;
        int32_t selected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{5, 1}, Case{-3, 0}})
    {
        // Leaves the key absent, so that the -1 read below means the call itself saved nothing.
        m_Preferences.Get().RemoveAll();
        gPushed = PushedValues{};
        // Two copies of one level, told apart only by name. With two levels the last index is 1,
        // so a request for 5 gives 1 and -3 gives 0.
        std::vector<QualitySetting> levels(2, QualitySettings::GetDefaultLevels()[QualitySettings::kFantasticLevel]);
        levels[0].name = "First";
        levels[1].name = "Second";
        m_Quality->SetLevels(levels, c.requested);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.selected) << c.requested;
        EXPECT_EQ(m_Quality->GetNames(), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(PlayerPrefsGetInt("KolviGraphicsQuality", -1), -1);
        EXPECT_TRUE(gPushed.textureLimits.empty());
        EXPECT_EQ(gPushed.resolutionRequests, 0);
    }
}

TEST_F(QualitySettingsTest, ExpensiveChangesFollowAntiAliasingAndVerticalSyncDifferences)
{
    // Only brings the manager to "Good" as the starting level; the recorder is cleared afterwards
    // so that its pushes are not counted.
    m_Quality->SetCurrentIndex(3, false);
    gPushed = PushedValues{};
    // "Good" has anti-aliasing 0 and "Beautiful" has 2, so this step from 3 to 4 differs and asks
    // for the screen once. The counter is not cleared again, so the later checks expect it to stay
    // at 1.
    m_Quality->SetCurrentIndex(4, true);
    EXPECT_EQ(gPushed.resolutionRequests, 1);
    // Beautiful and Fantastic share anti-aliasing and vertical sync.
    m_Quality->SetCurrentIndex(5, true);
    EXPECT_EQ(gPushed.resolutionRequests, 1);
    // Without the request for expensive changes nothing is re-requested.
    m_Quality->SetCurrentIndex(0, false);
    EXPECT_EQ(gPushed.resolutionRequests, 1);
    // The VR device hears of it only while virtual reality is enabled.
    EXPECT_EQ(gPushed.vrScreenChanges, 0);
}

TEST_F(QualitySettingsTest, VRDeviceHearsOfScreenChangesWhenVirtualRealityIsEnabled)
{
    PlayerSettings* player = CreateObject<PlayerSettings>(kMemBaseObject);
    // ApplySettings can learn whether virtual reality is enabled only from the player settings
    // manager, so the test puts one into its slot.
    SetManagerAt(kPlayerSettingsSlot, player);
    m_Quality->SetCurrentIndex(3, false);
    // The screen is requested here, but the switch is still off, so the VR device is not told.
    m_Quality->SetCurrentIndex(4, true);
    EXPECT_EQ(gPushed.vrScreenChanges, 0);
    player->virtualRealitySupported = true;
    // Going back from 4 to 3 is a second difference, which brings the requests to 2. Only this one
    // came with the switch on, hence a single VR notification.
    m_Quality->SetCurrentIndex(3, true);
    EXPECT_EQ(gPushed.resolutionRequests, 2);
    EXPECT_EQ(gPushed.vrScreenChanges, 1);
    Object::DestroySingle(player);
}

TEST_F(QualitySettingsTest, StrippedMaximumLODLevelIsAFloor)
{
    // The pushed limit is the higher of the level's own limit and this floor, so a level naming a
    // lower one still gives 2.
    m_Quality->SetStrippedMaximumLODLevel(2);
    // A previous index of -1 names no level, so there is nothing to compare with. No screen
    // request follows even though expensive changes are allowed.
    m_Quality->ApplySettings(-1, true);
    // SetUp has already reset the manager by now; the single entry shows that the reset itself
    // pushed no LOD limit.
    EXPECT_EQ(gPushed.maximumLODLevels, std::vector<int32_t>{2});
    EXPECT_EQ(gPushed.resolutionRequests, 0);
}

TEST_F(QualitySettingsTest, ShadowDistanceIsStoredInTheCurrentLevelAndNeverNegative)
{
    m_Quality->SetCurrentIndex(1, false);
    m_Quality->SetShadowDistance(33);
    EXPECT_EQ(m_Quality->GetShadowDistance(), 33.0f);
    EXPECT_EQ(m_Quality->GetLevels()[1].shadowDistance, 33.0f);
    m_Quality->SetShadowDistance(-3);
    EXPECT_EQ(m_Quality->GetShadowDistance(), 0.0f);
    // The neighbouring level keeps its built-in distance, so the setter changes the current
    // level's record and not a value shared by the list.
    EXPECT_EQ(m_Quality->GetLevels()[2].shadowDistance, 20.0f);
}

TEST_F(QualitySettingsTest, AntiAliasingChangeIsRoundedAndReRequestsTheScreen)
{
    m_Quality->SetCurrentIndex(0, false);
    // Level 0 already has a sample count of 0, so storing the same value must not disturb the
    // screen.
    m_Quality->SetAntiAliasing(0);
    EXPECT_EQ(gPushed.resolutionRequests, 0);
    // 5 rounds down to 4, which differs from 0 and causes the one request.
    m_Quality->SetAntiAliasing(5);
    EXPECT_EQ(m_Quality->GetCurrent().antiAliasing, 4);
    EXPECT_EQ(gPushed.resolutionRequests, 1);
}

TEST_F(QualitySettingsTest, LoadingTakesTheSavedLevelWithinTheList)
{
    struct Case
    {
        bool saved;
        int32_t preference;
        int32_t selected;
    };
    // Saved indices are clamped into the six levels: 7 gives 5 and -1 gives 0. Without a saved
    // preference the loaded index 4 stays.
    for (const Case c : {Case{true, 7, 5}, Case{true, -1, 0}, Case{true, 2, 2}, Case{false, 0, 4}})
    {
        m_Preferences.Get().RemoveAll();
        if (c.saved)
            PlayerPrefsSetInt("KolviGraphicsQuality", c.preference);
        m_Quality->Reset();
        m_Quality->SetStrippedMaximumLODLevel(0);
        // The loaded index.
        m_Quality->SetCurrentIndex(4, false);
        // SetCurrentIndex above has just saved 4 as the preference. The case's own state must be
        // put back after it, or each case would load level 4.
        if (c.saved)
            PlayerPrefsSetInt("KolviGraphicsQuality", c.preference);
        else
            m_Preferences.Get().RemoveAll();
        gPushed = PushedValues{};
        m_Quality->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.selected) << c.preference;
        EXPECT_EQ(gPushed.textureLimits.size(), 1u);
        // Loading applies the level but leaves out expensive changes, so the screen is not
        // requested even when the saved level differs from the loaded one.
        EXPECT_EQ(gPushed.resolutionRequests, 0);
    }
}

TEST_F(QualitySettingsTest, StoredFormRoundTripsWithFlagsAndVersions)
{
    // Starts from a copy of "Beautiful", so fields not changed here, such as softParticles, must
    // also survive the round trip.
    QualitySetting custom = m_Quality->GetLevels()[4];
    custom.name = "Custom";
    custom.vSyncCount = 2;
    custom.asyncUploadBufferSize = 16;
    custom.shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.3f);
    // Level 0 is copied into the new list before the list it came from is replaced.
    m_Quality->SetLevels({m_Quality->GetLevels()[0], custom});
    m_Quality->SetCurrentIndex(1, false);
    m_Quality->SetStrippedMaximumLODLevel(3);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Quality, bytes, 0);
    // The copy is not reset before reading, so what it holds afterwards does not come from the
    // built-in levels.
    QualitySettings* copy = CreateObject<QualitySettings>(kMemBaseObject);
    ReadObjectFromMemory(*copy, bytes, 0);
    EXPECT_EQ(copy->GetCurrentIndex(), 1);
    EXPECT_EQ(copy->GetStrippedMaximumLODLevel(), 3);
    ASSERT_EQ(copy->GetLevels().size(), 2u);
    const QualitySetting& read = copy->GetLevels()[1];
    EXPECT_EQ(read.name, "Custom");
    EXPECT_EQ(read.vSyncCount, 2);
    EXPECT_EQ(read.asyncUploadBufferSize, 16);
    EXPECT_EQ(read.shadowCascade4Split.z, 0.3f);
    EXPECT_TRUE(read.softParticles);
    Object::DestroySingle(copy);

    TypeTree tree;
    GenerateTypeTree(*m_Quality, tree, 0);
    const TypeTreeCursor root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 5);
    EXPECT_EQ(root.FindChildByPath("m_CurrentQuality").GetNode().m_MetaFlag, 0x800u);
    // Only the one bit is tested here and the other flag bits are ignored; the comparisons without
    // a mask demand the exact value.
    EXPECT_EQ(root.FindChildByPath("m_QualitySettings").GetNode().m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(root.FindChildByPath("m_StrippedMaximumLODLevel").GetNode().m_MetaFlag, 0u);
    // The path goes through the array node to its element, where the type name and version of a
    // single level are kept.
    const TypeTreeCursor level = root.FindChildByPath("m_QualitySettings.Array.data");
    EXPECT_STREQ(level.Type(), "QualitySetting");
    EXPECT_EQ(level.GetNode().m_Version, 2);
    EXPECT_EQ(level.FindChildByPath("softVegetation").GetNode().m_MetaFlag & 0xFFFu, 0x801u);
    EXPECT_EQ(level.FindChildByPath("vSyncCount").GetNode().m_MetaFlag, 0x800u);
    EXPECT_STREQ(level.FindChildByPath("shadowCascade4Split").Type(), "Vector3f");
    // vSyncCount is stored after the four switches.
    std::vector<std::string> order;
    // Children are visited in stored order, which makes the list usable for checking field
    // positions.
    for (TypeTreeCursor child = level.FirstChild(); child; child = child.NextSibling())
        order.push_back(child.Name());
    // A name that is missing gives order.size(), one past the last field.
    const auto position = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(position("billboardsFaceCameraPosition"), position("vSyncCount"));
    EXPECT_EQ(position("asyncUploadBufferSize"), int(order.size()) - 1);
}

TEST_F(QualitySettingsTest, CheckedReadOfTheCurrentFormKeepsAbsentFields)
{
    StoredQualitySettings<> stored;
    stored.m_CurrentQuality = 1;
    // The manager holds six levels from the reset, and reading two leaves exactly two.
    stored.m_QualitySettings.resize(2);
    stored.m_QualitySettings[1].level.name = "Mine";
    stored.m_QualitySettings[1].level.shadowDistance = 12;
    ReadCheckedFromStoredLayout(*m_Quality, stored);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 1);
    ASSERT_EQ(m_Quality->GetLevels().size(), 2u);
    EXPECT_EQ(m_Quality->GetLevels()[1].name, "Mine");
    EXPECT_EQ(m_Quality->GetLevels()[1].shadowDistance, 12.0f);
    // Levels are read in place: a field the data lacks keeps the value of the level already
    // there (after the reset, "Fast").
    EXPECT_EQ(m_Quality->GetLevels()[1].particleRaycastBudget, 16);
}

TEST_F(QualitySettingsTest, VersionFourTakesTheMobileDefaultAndRenamesSixLevels)
{
    MobileDefaultQualitySettings stored;
    // Six is the count for which old names are replaced by the built-in ones, so "old" must not
    // survive in any level.
    stored.m_QualitySettings.resize(6);
    for (StoredLevel<>& level : stored.m_QualitySettings)
        level.level.name = "old";
    ReadCheckedFromStoredLayout(*m_Quality, stored);
    // The index comes from the mobile default of 1, not the standalone default of 4.
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 1);
    EXPECT_EQ(m_Quality->GetNames(),
              (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));

    // Without the mobile default the second level is current; another count keeps the names.
    MobileDefaultQualitySettings partial;
    partial.withMobileDefault = false;
    // Three levels do not match the built-in count, so "Mine" has to be kept.
    partial.m_QualitySettings.resize(3);
    partial.m_QualitySettings[0].level.name = "Mine";
    ReadCheckedFromStoredLayout(*m_Quality, partial);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 2);
    EXPECT_EQ(m_Quality->GetLevels()[0].name, "Mine");
}

TEST_F(QualitySettingsTest, NamedLevelFieldsAreReadOverTheBuiltInLevels)
{
    struct Case
    {
        int32_t version;
        int32_t shadowProjection;
    };
    // Both versions store the same levels. Version 3 keeps the projection at 1, while version 2
    // reads back as 0 in every level.
    for (const Case c : {Case{3, 1}, Case{2, 0}})
    {
        NamedLevelsQualitySettings stored;
        stored.version = c.version;
        for (int index = 0; index < 6; ++index)
            stored.levels[index].level = QualitySettings::GetDefaultLevels()[size_t(index)];
        // Two changes to one level with opposite outcomes: the distance of 55 is taken from the
        // data, while the name "Renamed" gives way to "Good", the name of the field it was stored
        // under.
        stored.levels[3].level.shadowDistance = 55;
        stored.levels[3].level.name = "Renamed";
        ReadCheckedFromStoredLayout(*m_Quality, stored);
        ASSERT_EQ(m_Quality->GetLevels().size(), 6u);
        // This is the layout's m_DefaultMobileQuality, which becomes the current level here as it
        // does in version 4.
        EXPECT_EQ(m_Quality->GetCurrentIndex(), 4);
        EXPECT_EQ(m_Quality->GetLevels()[3].name, "Good");
        EXPECT_EQ(m_Quality->GetLevels()[3].shadowDistance, 55.0f);
        // Fields the old data lacked come from the built-in level of the same name.
        EXPECT_EQ(m_Quality->GetLevels()[5].particleRaycastBudget, 4096);
        for (const QualitySetting& level : m_Quality->GetLevels())
            EXPECT_EQ(level.shadowProjection, c.shadowProjection) << c.version;
    }
}

// The vertical sync count a version-1 level holding a count of 2 reads back with.
template <bool kWithSyncToVBL>
int32_t ReadVersionOneLevel(QualitySettings& quality, bool syncToVBL)
{
    StoredQualitySettings<StoredLevel<1, kWithSyncToVBL>> stored;
    stored.m_QualitySettings.resize(1);
    stored.m_QualitySettings[0].syncToVBL = syncToVBL;
    // Reaches the stored data only in the layout without the switch.
    stored.m_QualitySettings[0].level.vSyncCount = 2;
    ReadCheckedFromStoredLayout(quality, stored);
    // A fatal ASSERT cannot be used here, because googletest allows those only in functions
    // returning void.
    EXPECT_EQ(quality.GetLevels().size(), 1u);
    return quality.GetLevels()[0].vSyncCount;
}

TEST_F(QualitySettingsTest, VersionOneLevelTakesVerticalSyncFromItsSwitch)
{
    // The switch alone decides the count: on gives 1 and off gives 0.
    EXPECT_EQ(ReadVersionOneLevel<true>(*m_Quality, true), 1);
    EXPECT_EQ(ReadVersionOneLevel<true>(*m_Quality, false), 0);
    // Data without the switch keeps the count it holds.
    EXPECT_EQ(ReadVersionOneLevel<false>(*m_Quality, true), 2);
}

TEST_F(QualitySettingsTest, IndexOutsideAnUncheckedListNamesNoLevel)
{
    QualitySetting only = QualitySettings::GetDefaultLevels()[3];
    // The list shrinks to one level while the index stays 5, the state that loaded data can have
    // before it is checked.
    m_Quality->SetLevels({only});
    // Fantastic (5) is still current from the reset.
    EXPECT_EQ(m_Quality->GetCurrent().name, "Fastest");
    // With no current level both setters do nothing: the single level keeps its distance of 40 and
    // its sample count of 0, and the screen is not requested.
    m_Quality->SetShadowDistance(3);
    m_Quality->SetAntiAliasing(4);
    EXPECT_EQ(m_Quality->GetLevels()[0].shadowDistance, 40.0f);
    EXPECT_EQ(m_Quality->GetLevels()[0].antiAliasing, 0);
    EXPECT_EQ(gPushed.resolutionRequests, 0);
    // The check moves the index from 5 to 0, after which the only level in the list is current.
    m_Quality->CheckConsistency();
    EXPECT_EQ(m_Quality->GetCurrent().name, "Good");
}

/*
 * Checks the sampler settings, reloads and start-up hooks of the texture classes, along with two
 * small sizing functions. The fixture installs a recording device, so a test changes a texture or
 * a global setting and then reads back which parameters the device was given. Two stand-alone
 * texture classes write their unloads and uploads to a shared event list, from which the reload
 * tests read order and reach. Setters record parameters too, so the recorder is cleared after a
 * texture is set up and before the call under test. Tests of what start-up installs and clean-up
 * removes create their own environment instead of using the fixture.
 */
#include "Runtime/Textures/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureIdMap.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace {

// Shared by both recording classes so that events of different objects keep their relative order.
// The fixture's constructor empties it.
std::vector<std::string> gReloadEvents;

// A texture that records its unloads and uploads, so a reload shows whom it reached in what order.
class ReloadRecordingTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ReloadRecordingTexture, Texture, 259, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ReloadRecordingTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int32_t GetDimension() const override { return 2; }
    int32_t GetDataWidth() const override { return 4; }
    int32_t GetDataHeight() const override { return 4; }
    // Records the call and the `force` flag without calling the base, so the event text, such as
    // "force unload 12", is all that a reload leaves behind.
    void UnloadFromGfxDevice(bool force) override
    {
        gReloadEvents.push_back((force ? "force unload " : "unload ") + std::to_string(GetInstanceID()));
    }
    void UploadToGfxDevice() override { gReloadEvents.push_back("upload " + std::to_string(GetInstanceID())); }

protected:
    ~ReloadRecordingTexture() override = default;
};

// Procedural textures reload with their materials; a reload of the textures must pass them by.
class ProceduralTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int32_t GetDimension() const override { return 2; }
    int32_t GetDataWidth() const override { return 4; }
    int32_t GetDataHeight() const override { return 4; }
    // The events carry no identifier, because their mere presence makes the exact list comparisons
    // in the reload tests fail.
    void UnloadFromGfxDevice(bool) override { gReloadEvents.push_back("procedural unload"); }
    void UploadToGfxDevice() override { gReloadEvents.push_back("procedural upload"); }

protected:
    ~ProceduralTexture() override = default;
};

// Adds no fields of its own; the serialised form is that of Texture.
template <class TransferFunction>
void ReloadRecordingTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

} // namespace

KV_IMPLEMENT_OBJECT_TRANSFER(ReloadRecordingTexture)
KV_IMPLEMENT_OBJECT_TRANSFER(ProceduralTexture)

namespace {

void RegisterTextureTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterClassCallbacksOf<ReloadRecordingTexture>(registry);
    RegisterClassCallbacksOf<ProceduralTexture>(registry);
}

// A global counter with a plain function, since callbacks are registered and removed by function
// address.
int gReloadCallbackRuns = 0;
void CountReloadCallback()
{
    ++gReloadCallbackRuns;
}

// Runs each test with live texture classes and a recording device. The environment is a member, so
// it is ready before the constructor body installs the device and goes away only after the
// destructor body has finished.
class TextureSettingsTest : public ::testing::Test
{
protected:
    TextureSettingsTest()
    {
        gReloadEvents.clear();
        gReloadCallbackRuns = 0;
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    }
    ~TextureSettingsTest() override
    {
        // Objects are destroyed while the device still exists, so textures have something to
        // release themselves on. Swapping the two calls would leave their clean-up without a
        // device.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
    }
    // The cast holds because the constructor installed this very type; it would not if a test put
    // another device in place.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // Makes an 8 x 8 texture with the given settings. The setters may already reach the device, so
    // a test that counts calls clears the recorder afterwards. The object is not the caller's to
    // delete: the fixture destroys what is left at the end.
    Texture2D& MakeTexture(int32_t filterMode, int32_t aniso)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
        texture->SetFilterMode(filterMode);
        texture->SetAnisoLevel(aniso);
        return *texture;
    }
    // The anisotropy the device was last given for the texture.
    int32_t AppliedAniso(Texture& texture)
    {
        Device().ClearTextureParams();
        texture.ApplySettings();
        const std::vector<RecordedTextureParams>& params = Device().GetTextureParams();
        EXPECT_EQ(params.size(), 1u);
        // -1 is no valid anisotropy, so a missing device call cannot pass for an expected value.
        return params.empty() ? -1 : params.back().anisotropy;
    }
    size_t CountTextureParams() const
    {
        return static_cast<const RecordingGfxDevice&>(GetGfxDevice()).GetTextureParams().size();
    }

    ObjectModelEnvironment m_Environment{&RegisterTextureTestClasses};
};

} // namespace

TEST_F(TextureSettingsTest, AnisotropyFollowsTheFilterTheLevelAndTheGlobalMode)
{
    struct Case
    {
        int32_t mode, filter, aniso, applied;
    };
    // Filter 0 gives 1 even at a high level, and mode 0 gives 1 whatever the level. Mode 1 passes
    // 7 through and lifts 0 to 1. Mode 2 keeps the level between 9 and 16, so 1 becomes 9, 12
    // stays and 20 becomes 16.
    const Case cases[] = {
        {1, 0, 16, 1}, {1, 1, 0, 1}, {1, 1, 7, 7}, {2, 1, 1, 9}, {2, 1, 12, 12}, {2, 2, 20, 16}, {2, 0, 12, 1},
        {0, 1, 12, 1}, {0, 2, 1, 1},
    };
    for (const Case& c : cases)
    {
        // A mode change also reapplies the textures left from earlier rounds. AppliedAniso clears
        // the recorder first, so those calls are not counted.
        Texture::SetAnisoFilteringMode(c.mode);
        Texture2D& texture = MakeTexture(c.filter, c.aniso);
        EXPECT_EQ(AppliedAniso(texture), c.applied) << "mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso;
        EXPECT_EQ(texture.GetSettings().GetActualAniso(), c.applied);
    }
}

TEST_F(TextureSettingsTest, ApplyHandsTheDeviceEverySamplerValue)
{
    Texture2D& texture = MakeTexture(2, 4);
    texture.SetWrapMode(1);
    texture.SetMipMapBias(-0.5f);
    // The setters above have already recorded calls of their own; cleared here, the one entry left
    // is that of ApplySettings.
    Device().ClearTextureParams();
    texture.ApplySettings();
    ASSERT_EQ(Device().GetTextureParams().size(), 1u);
    const RecordedTextureParams& params = Device().GetTextureParams()[0];
    EXPECT_EQ(params.texture, texture.GetTextureID());
    EXPECT_EQ(params.dimension, 2);
    EXPECT_EQ(params.filterMode, 2);
    EXPECT_EQ(params.wrapMode, 1);
    EXPECT_EQ(params.anisotropy, 4);
    EXPECT_FALSE(params.hasMipmaps);
    // No player settings: the project's colour space is unknown, so nothing is linear.
    EXPECT_EQ(params.colorSpace, 0);
    EXPECT_EQ(params.depthCompareMode, Texture::kDepthCompareDeviceDefault);
    EXPECT_EQ(params.mipBias, -0.5f);
}

TEST_F(TextureSettingsTest, ThePowerOfTwoClampOnlyClampsTwoDimensionalTexturesWithoutFullSupport)
{
    GLTextureSettings settings;
    const int32_t saved = GetGraphicsCaps().npotSupport;
    for (int32_t support : {0, 1, 2})
    {
        GetGraphicsCaps().npotSupport = support;
        Device().ClearTextureParams();
        // Three calls per support level: a two-dimensional texture with the clamp asked for,
        // dimension 4 with it, and two dimensions without it. Only the first may turn wrap mode 0
        // into 1, and only below support level 2. The last call names no device and still lands in
        // the same recorder, which is the global device.
        settings.Apply(Device(), 5, 2, false, 0, 2, true);
        settings.Apply(Device(), 5, 4, false, 0, 2, true);
        settings.Apply(5, 2, false, 0, 2, false);
        ASSERT_EQ(Device().GetTextureParams().size(), 3u);
        EXPECT_EQ(Device().GetTextureParams()[0].wrapMode, support < 2 ? 1 : 0) << support;
        EXPECT_EQ(Device().GetTextureParams()[1].wrapMode, 0);
        EXPECT_EQ(Device().GetTextureParams()[2].wrapMode, 0);
    }
    GetGraphicsCaps().npotSupport = saved;
}

TEST_F(TextureSettingsTest, ANewFilteringModeReappliesEveryTextureOnce)
{
    MakeTexture(1, 1);
    MakeTexture(1, 4);
    Device().ClearTextureParams();
    Texture::SetAnisoFilteringMode(2);
    EXPECT_EQ(CountTextureParams(), 2u);
    Texture::SetAnisoFilteringMode(2);
    EXPECT_EQ(CountTextureParams(), 2u) << "the same mode again applies nothing";
    int32_t minimum = 0;
    int32_t maximum = 0;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 9);
    EXPECT_EQ(maximum, 16);
    // Forcing repeats the work even for an unchanged mode, so the two textures add two more calls,
    // 2 + 2 = 4.
    Texture::SetAnisoFilteringModeForced(2, true);
    EXPECT_EQ(CountTextureParams(), 4u);
    Texture::SetAnisoFilteringMode(0);
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 1);
    // A mode outside the 0 to 2 used elsewhere. The maximum was 1 under mode 0 and is 16
    // afterwards, so an unknown mode does not keep the former limits.
    Texture::SetAnisoFilteringMode(7);
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(maximum, 16);
}

TEST_F(TextureSettingsTest, GlobalLimitsAreStoredAndOutOfRangeOnesReported)
{
    LogCapture log;
    // Out-of-range limits are reported but not corrected: 0 and 32 are read back as given, with
    // one message for each.
    Texture::SetGlobalAnisoLimits(0, 32);
    int32_t minimum = -1;
    int32_t maximum = -1;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 32);
    EXPECT_EQ(log.CountMessage("gUserMinAniso < 1"), 1u);
    EXPECT_EQ(log.CountMessage("gUserMaxAniso > 16"), 1u);
    Texture::SetGlobalAnisoLimits(2, 8);
    // Still the two messages from before, so limits within the range add none.
    EXPECT_EQ(log.GetMessages().size(), 2u);
}

TEST_F(TextureSettingsTest, SettersCallTheDeviceOnlyForAChangedValue)
{
    Texture2D& texture = MakeTexture(1, 1);
    Device().ClearTextureParams();
    // Repeats the values the texture already holds, so none of the six calls may reach the device.
    texture.SetFilterMode(1);
    texture.SetAnisoLevel(1);
    texture.SetMipMapBias(0.0f);
    texture.SetWrapMode(0);
    texture.SetUsageMode(0);
    texture.SetColorSpace(0);
    EXPECT_EQ(CountTextureParams(), 0u);
    // Six real changes, one device call each. Setters that gathered their changes, or applied
    // twice, would miss the count of 6.
    texture.SetFilterMode(0);
    texture.SetAnisoLevel(3);
    texture.SetMipMapBias(0.25f);
    texture.SetWrapMode(1);
    texture.SetUsageMode(6);
    texture.SetColorSpace(1);
    EXPECT_EQ(CountTextureParams(), 6u);
    // Changes the colour space from 1 back to 0, yet adds no call: this setter only stores the
    // value.
    texture.SetStoredColorSpace(0);
    EXPECT_EQ(CountTextureParams(), 6u);
}

TEST_F(TextureSettingsTest, ANewMasterLimitReloadsEveryTextureButProceduralOnes)
{
    Texture::AddReloadCallback(&CountReloadCallback);
    Texture* first = CreateObject<ReloadRecordingTexture>(kMemBaseObject);
    CreateObject<ProceduralTexture>(kMemBaseObject);
    Texture* second = CreateObject<ReloadRecordingTexture>(kMemBaseObject);
    // The limit is already 0, so even with a reload asked for nothing happens and the callback
    // stays silent.
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(gReloadEvents.empty());
    EXPECT_EQ(gReloadCallbackRuns, 0);

    // The new limit is stored, but `false` holds back the reload.
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    EXPECT_TRUE(gReloadEvents.empty());

    // Each texture is unloaded and uploaded before the next one's turn, rather than all unloads
    // coming first. The procedural texture made between the two leaves no event.
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    // Made at run time, identifiers count down: the later texture comes first.
    const std::string firstID = std::to_string(first->GetInstanceID());
    const std::string secondID = std::to_string(second->GetInstanceID());
    EXPECT_EQ(gReloadEvents,
              (std::vector<std::string>{"unload " + secondID, "upload " + secondID, "unload " + firstID,
                                        "upload " + firstID}));
    // One run for the whole reload, not one per texture.
    EXPECT_EQ(gReloadCallbackRuns, 1);
    // The fixture does not take callbacks back, so a test that adds one removes it itself.
    Texture::RemoveReloadCallback(&CountReloadCallback);
}

TEST_F(TextureSettingsTest, ReloadAllRunsInInstanceOrderWithTheGivenSteps)
{
    Texture::AddReloadCallback(&CountReloadCallback);
    Texture* first = CreateObject<ReloadRecordingTexture>(kMemBaseObject);
    CreateObject<ProceduralTexture>(kMemBaseObject);
    // The arguments are unload, upload and force, in that order. Here only the forced unload
    // happens, and the call below asks for the upload alone.
    Texture::ReloadAll(true, false, true);
    const std::string id = std::to_string(first->GetInstanceID());
    EXPECT_EQ(gReloadEvents, (std::vector<std::string>{"force unload " + id}));
    gReloadEvents.clear();
    Texture::ReloadAll(false, true, false);
    EXPECT_EQ(gReloadEvents, (std::vector<std::string>{"upload " + id}));
    EXPECT_EQ(gReloadCallbackRuns, 2);
    Texture::RemoveReloadCallback(&CountReloadCallback);
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(gReloadCallbackRuns, 2);
}

TEST_F(TextureSettingsTest, TheQualitySettingsReachTheTextureSettings)
{
    const QualityTargets& targets = GetQualityTargets();
    // These function pointers are filled in by the texture classes' start-up; a null one must stop
    // the test before it is called through.
    ASSERT_NE(targets.setAnisotropicFilteringMode, nullptr);
    ASSERT_NE(targets.setGlobalTextureLimit, nullptr);
    CreateObject<ReloadRecordingTexture>(kMemBaseObject);
    targets.setAnisotropicFilteringMode(0);
    EXPECT_EQ(Texture::GetAnisoFilteringMode(), 0);
    targets.setGlobalTextureLimit(3);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 3);
    // One unload and one upload of the single recording texture. The anisotropy change before it
    // adds no event, as it reapplies settings without reloading.
    EXPECT_EQ(gReloadEvents.size(), 2u) << "the quality level's limit reloads";
}

TEST_F(TextureSettingsTest, TexturesHaveTheirOwnIdentifiersAndLeaveTheMapOnCleanup)
{
    Texture2D& texture = MakeTexture(1, 1);
    Texture2D& other = MakeTexture(1, 1);
    EXPECT_NE(texture.GetTextureID(), 0);
    EXPECT_NE(texture.GetTextureID(), other.GetTextureID());
    EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID()) << "no unscaled copy yet";
    TextureIdMap* map = GetTextureIdMapPtr();
    ASSERT_NE(map, nullptr);
    map->UpdateTexture(texture.GetTextureID(), &texture);
    // The second owner under the same identifier is ignored; had it replaced the first, the query
    // below would return `other`.
    map->UpdateTexture(texture.GetTextureID(), &other);
    EXPECT_EQ(map->QueryTexture(texture.GetTextureID()), &texture) << "an existing entry stays";
    // Destruction takes the entry out of the map, so no pointer to a dead texture stays behind.
    // `texture` must not be used after this line.
    Object::DestroySingle(&texture);
    EXPECT_EQ(map->Size(), 0u);
}

TEST(TextureIdMapLifetime, TheMapLivesWithTheTextureClasses)
{
    {
        ObjectModelEnvironment environment{&RegisterTextureClasses};
        EXPECT_NE(GetTextureIdMapPtr(), nullptr);
    }
    EXPECT_EQ(GetTextureIdMapPtr(), nullptr);
    // Clean-up also takes back the quality hooks and returns the filtering mode to 1, so nothing
    // carries over into the next environment.
    EXPECT_EQ(GetQualityTargets().setGlobalTextureLimit, nullptr);
    EXPECT_EQ(Texture::GetAnisoFilteringMode(), 1);
}

TEST(AsyncUploadConversionLifetime, TheTextureClassesConvertUploadsWhileTheyLive)
{
    {
        ObjectModelEnvironment environment{&RegisterTextureClasses};
        const AsyncUploadConvertFunction convert = GetAsyncUploadConvertFunction();
        ASSERT_NE(convert, nullptr);
        // A 2 x 2 RGBA32 level into a 3 x 3 RGB24 target: converted, then its edges repeated.
        std::vector<uint8_t> read = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        std::vector<uint8_t> target(27, 0);
        AsyncUploadCommand command;
        command.width = 2;
        command.height = 2;
        command.format = kTexFormatRGBA32;
        command.imageSize = 16;
        command.flags = 1u | (uint32_t(kAsyncUploadUsageModeFirstTargetOnly) << kAsyncUploadUsageModeShift);
        // The command merely points at the two local vectors. That is enough because the
        // conversion is finished when convert returns.
        command.readBuffer = read.data();
        command.conversionTargets[0] = {target.data(), 27, 3, 3, kTexFormatRGB24, 3};
        convert(command);
        EXPECT_EQ(target, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7, 5, 6, 7, 9, 10, 11, 13, 14, 15, 13, 14, 15, 9, 10,
                                                11, 13, 14, 15, 13, 14, 15}));
    }
    EXPECT_EQ(GetAsyncUploadConvertFunction(), nullptr);
}

TEST(CalculateMipLevelForSize, StepsDownUntilTheSourceFits)
{
    struct Case
    {
        int32_t sw, sh, dw, dh, levels;
    };
    // Both sides have to fit: 1000 x 500 shrinks to 500 x 250, 250 x 125 and 125 x 62, which is
    // within 128 x 64 after 3 steps. 256 x 16 needs 2 for its width alone, and a source smaller
    // than the target needs 0.
    const Case cases[] = {
        {1000, 500, 128, 64, 3}, {64, 64, 128, 128, 0}, {256, 16, 64, 64, 2}, {16, 256, 64, 64, 2}, {1, 1, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateMipLevelForSize(c.sw, c.sh, c.dw, c.dh), c.levels) << c.sw << "x" << c.sh;
}

TEST(IsNPOTTextureAllowed, FollowsTheDevicesSupportLevel)
{
    const int32_t saved = GetGraphicsCaps().npotSupport;
    // Support level 0 refuses, level 1 allows the size only when the argument is false, and level
    // 2 allows it with true as well. The old level is restored at the end because the caps are
    // global.
    GetGraphicsCaps().npotSupport = 0;
    EXPECT_FALSE(IsNPOTTextureAllowed(false));
    GetGraphicsCaps().npotSupport = 1;
    EXPECT_TRUE(IsNPOTTextureAllowed(false));
    EXPECT_FALSE(IsNPOTTextureAllowed(true));
    GetGraphicsCaps().npotSupport = 2;
    EXPECT_TRUE(IsNPOTTextureAllowed(true));
    GetGraphicsCaps().npotSupport = saved;
}

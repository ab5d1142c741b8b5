/*
 * Checks the module from the outside: the order of the interface's virtual table, the class
 * registration list, the streaming types, and the effect of interface calls on the manager and web
 * cam textures. The plain tests need no running module. The fixture tests start it before the body
 * and end it afterwards, call through GetIAudio, and then read the result from the manager or the
 * texture itself.
 */
#include "Runtime/Audio/AudioModule.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Host/AVFoundation/Capture.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/AudioTypeFromExtension.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Testing/FakeShell/FakeShellCamera.h"

namespace
{
// The slot of a virtual operation in the interface's table (the member pointer holds one more
// than the slot's byte offset).
template <class Operation>
ptrdiff_t SlotOf(Operation operation)
{
    // Mirrors the two words of a member function pointer, which the language does not let a cast
    // turn into integers; the bytes are copied instead.
    struct
    {
        ptrdiff_t pointer;
        ptrdiff_t adjustment;
    } raw;
    // Stops the build where a member pointer has another size and the copy would read the wrong
    // bytes.
    static_assert(sizeof(operation) == sizeof(raw));
    std::memcpy(&raw, &operation, sizeof(raw));
    // With 8-byte pointers, the operation in slot 3 lies 24 bytes into the table and its pointer
    // holds 25, so (25 - 1) / 8 gives 3.
    return (raw.pointer - 1) / ptrdiff_t(sizeof(void*));
}

// Runs the module's start and cleanup around a test, on top of the base fixture's manager,
// m_Manager.
class AudioModuleInterfaceTest : public AudioTesting::AudioModuleTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetIAudio(), nullptr) << "no interface before the module starts";
        InitializeAudioModule();
        // The capture devices and the fake camera are process-wide, so they are put back to a
        // known state before the body runs.
        av::SetCaptureDevicesForTests({});
        FakeShellCamera::Get().Reset();
    }
    void TearDown() override
    {
        CleanupAudioModule();
        EXPECT_EQ(GetIAudio(), nullptr) << "none after it ends";
    }
    // The texture is woken before it is played. The helper does not check that playing began; a
    // test that depends on it asserts it for itself.
    static WebCamTexture& PlayingWebCam()
    {
        WebCamTexture* texture = CreateObject<WebCamTexture>(kMemTexture);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        texture->Play();
        return *texture;
    }
};
} // namespace

// Code that calls by slot breaks when an operation is inserted or moved: one added before Update
// would push Update from 3 to 4 and shift the rest with it. SetListenerPause at 0 also means that
// no virtual destructor is declared ahead of it.
TEST(AudioModuleInterface, TheOperationsKeepTheirSlots)
{
    EXPECT_EQ(SlotOf(&IAudio::SetListenerPause), 0);
    EXPECT_EQ(SlotOf(&IAudio::SetPause), 1);
    EXPECT_EQ(SlotOf(&IAudio::FixedUpdate), 2);
    EXPECT_EQ(SlotOf(&IAudio::Update), 3);
    EXPECT_EQ(SlotOf(&IAudio::StopVideoTextures), 4);
    EXPECT_EQ(SlotOf(&IAudio::UpdateVideoTextures), 5);
    EXPECT_EQ(SlotOf(&IAudio::PauseVideoTextures), 6);
    EXPECT_EQ(SlotOf(&IAudio::VideoTexturesFirstHook), 7);
    EXPECT_EQ(SlotOf(&IAudio::VideoTexturesSecondHook), 8);
    EXPECT_EQ(SlotOf(&IAudio::CreateAudioClipFromStream), 9);
    EXPECT_EQ(SlotOf(&IAudio::IsFormatSupportedByStreaming), 10);
    EXPECT_EQ(SlotOf(&IAudio::GetOrCreateDSPFromCustomFilter), 11);
    EXPECT_EQ(SlotOf(&IAudio::CreateAudioCustomFilter), 12);
    EXPECT_EQ(SlotOf(&IAudio::DestroyAudioCustomFilter), 13);
    EXPECT_EQ(SlotOf(&IAudio::GetDSPFromAudioCustomFilter), 14);
    EXPECT_EQ(SlotOf(&IAudio::SetBypassOnDSP), 15);
    EXPECT_EQ(SlotOf(&IAudio::AudioManagerAwakeFromLoad), 16);
    EXPECT_EQ(SlotOf(&IAudio::SetOutputDriverByGUID), 17);
    EXPECT_EQ(SlotOf(&IAudio::SetRecordDriverGUID), 18);
    EXPECT_EQ(SlotOf(&IAudio::GetNumOutputDrivers), 19);
}

TEST(AudioModuleInterface, TheNineteenClassesRegisterInOrderWithTheirBases)
{
    struct Expected
    {
        int32_t classID;
        const char* name;
        int32_t baseClassID;
        bool isAbstract;
    };
    // The module's own IDs are written as numbers, so a changed constant fails here instead of
    // changing both sides of the comparison. Row order is the order of the registration table.
    const std::vector<Expected> expected = {
        {11, "AudioManager", kClassID_GlobalGameManager, false},
        {81, "AudioListener", 180, false},
        {82, "AudioSource", 180, false},
        {83, "AudioClip", 271, false},
        {180, "AudioBehaviour", kClassID_Behaviour, true},
        {271, "SampleClip", kClassID_NamedObject, false},
        {164, "AudioReverbFilter", 181, false},
        {165, "AudioHighPassFilter", 181, false},
        {166, "AudioChorusFilter", 181, false},
        {167, "AudioReverbZone", kClassID_Behaviour, false},
        {168, "AudioEchoFilter", 181, false},
        {169, "AudioLowPassFilter", 181, false},
        {170, "AudioDistortionFilter", 181, false},
        {181, "AudioFilter", kClassID_Behaviour, true},
        {240, "AudioMixer", kClassID_NamedObject, false},
        {273, "AudioMixerGroup", kClassID_NamedObject, false},
        {272, "AudioMixerSnapshot", kClassID_NamedObject, false},
        {237, "BaseVideoTexture", kClassID_Texture, true},
        {158, "WebCamTexture", kClassID_Texture, false},
    };
    // Must stop the test on a mismatch, because the loop below uses the expected rows' indices on
    // the module's table.
    ASSERT_EQ(size_t(kAudioModuleClassCount), expected.size());
    ClassRegistry registry;
    RegisterAudioClasses(registry);
    // Runs after the whole list has been entered, since some bases come later than their classes:
    // AudioListener is second and its base, 180, is fifth.
    registry.InitializeClasses();
    for (size_t index = 0; index < expected.size(); ++index)
    {
        const Expected& row = expected[index];
        EXPECT_EQ(kAudioModuleClasses[index].classID, row.classID) << index;
        const ClassRecord* record = registry.FindClassRecord(row.classID);
        // Stops here on a missing class, because the record is read through the pointer below.
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_STREQ(registry.ClassIDToName(row.classID), row.name);
        EXPECT_EQ(registry.GetSuperClassID(row.classID), row.baseClassID) << row.name;
        EXPECT_EQ(record->isAbstract, row.isAbstract) << row.name;
    }
    registry.CleanupClasses();
}

TEST(AudioModuleInterface, StreamingIsOfferedForKnownTypesButOggVorbis)
{
    struct Case
    {
        const char* url;
        int32_t type;
        bool streams;
    };
    // The rows cover the edges of the lookup. Upper case counts as lower case, .mp2 shares type 13
    // with .mp3, and .ogg has a type yet does not stream. An ending in the host name, as in
    // host.wav/stream, is not an extension and gives 0, as does an unknown or absent one.
    for (const Case c : {Case{"http://host/music.MP3", 13, true}, Case{"a.wav", 20, true}, Case{"b.ogg", 14, false},
                         Case{"c.xm", 21, true}, Case{"song.mod", 12, true}, Case{"d.s3m", 17, true},
                         Case{"e.it", 10, true}, Case{"f.mp2", 13, true}, Case{"http://host.wav/stream", 0, false},
                         Case{"noextension", 0, false}, Case{"g.flac", 0, false}})
    {
        EXPECT_EQ(AudioTypeFromExtension(c.url), c.type) << c.url;
        EXPECT_EQ(IsSupportedStreamingURL(c.url), c.streams) << c.url;
    }
}

TEST_F(AudioModuleInterfaceTest, ThePausesAndTheUpdateReachTheManager)
{
    IAudio& audio = *GetIAudio();
    audio.SetPause(true);
    EXPECT_TRUE(m_Manager->IsAudioPaused());
    // The player's pause is lifted before the listener's is set; otherwise the next expectation
    // would hold because of the first pause alone.
    audio.SetPause(false);
    audio.SetListenerPause(true);
    EXPECT_TRUE(m_Manager->IsAudioPaused());
    EXPECT_FALSE(m_Manager->IsAudioPaused(true)) << "the listener's pause, not the player's";
    audio.SetListenerPause(false);
    EXPECT_FALSE(m_Manager->IsAudioPaused());
    EXPECT_EQ(audio.GetNumOutputDrivers(), m_Manager->GetKitSystem()->GetNumDrivers());
}

TEST_F(AudioModuleInterfaceTest, OutputDriversAreSelectedByIdentifier)
{
    IAudio& audio = *GetIAudio();
    // Driver 0 is read below, so there has to be at least one.
    ASSERT_GE(audio.GetNumOutputDrivers(), 1);
    std::string name;
    Hash128 first;
    ASSERT_EQ(m_Manager->GetKitSystem()->GetDriverInfo(0, name, first), soundkit::kOk);
    EXPECT_TRUE(audio.SetOutputDriverByGUID(&first)) << "the current driver";
    EXPECT_TRUE(audio.SetOutputDriverByGUID(nullptr));
    Hash128 unknown;
    // The length is that of the text without its terminator, 14 characters.
    ComputeHash128("no such driver", 14, unknown);
    EXPECT_FALSE(audio.SetOutputDriverByGUID(&unknown));
}

TEST_F(AudioModuleInterfaceTest, AnUnknownMicrophoneRecordsFromTheRecordingIdentifiersDriver)
{
    AddTone("Desk", 440);
    AddTone("Headset", 880);
    Hash128 headset;
    ComputeHash128("Headset", 7, headset);
    // With no recording identifier set, an unknown name falls back to device 0, which is Desk, the
    // first tone added. Once Headset's identifier is set the fallback becomes 1, and a null
    // identifier brings it back to 0.
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Nobody"), 0);
    GetIAudio()->SetRecordDriverGUID(&headset);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Nobody"), 1);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Desk"), 0) << "a known name keeps its device";
    GetIAudio()->SetRecordDriverGUID(nullptr);
    EXPECT_EQ(m_Manager->GetMicrophoneDeviceIDFromName("Nobody"), 0);
}

TEST_F(AudioModuleInterfaceTest, AWorldTheSceneLoaderDestroysPausesTheVideoTexturesFirst)
{
    WebCamTexture& texture = PlayingWebCam();
    // Without this, a texture that never started would pass the check after the world is gone.
    ASSERT_TRUE(texture.IsPlaying());
    // The module registered its pause on the beforeDestroyWorld list. The texture belongs to no
    // game object and can still be asked afterwards.
    DestroyWorld();
    EXPECT_FALSE(texture.IsPlaying());
}

TEST_F(AudioModuleInterfaceTest, TheVideoOperationsDriveTheLiveTextures)
{
    WebCamTexture& first = PlayingWebCam();
    WebCamTexture& second = PlayingWebCam();
    IAudio& audio = *GetIAudio();
    audio.PauseVideoTextures();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    // Both textures are paused by now, so one is started again to give the stop something to act
    // on.
    first.Play();
    audio.StopVideoTextures();
    EXPECT_FALSE(first.IsPlaying());
    // The hooks run here with no texture playing, and the stopped texture must still not be
    // created after them.
    audio.VideoTexturesFirstHook();
    audio.VideoTexturesSecondHook();
    EXPECT_FALSE(first.IsCreated());
}

TEST_F(AudioModuleInterfaceTest, ScriptFilterOperationsWithoutABehaviourAnswerNullAndBypassReachesTheUnit)
{
    IAudio& audio = *GetIAudio();
    EXPECT_EQ(audio.CreateAudioCustomFilter(nullptr), nullptr);
    EXPECT_EQ(audio.GetOrCreateDSPFromCustomFilter(nullptr), nullptr);
    EXPECT_EQ(audio.GetDSPFromAudioCustomFilter(nullptr), nullptr);
    // The bypass is switched on and then off again, which shows that both values reach the unit
    // and leaves the master unit not bypassed.
    audio.SetBypassOnDSP(m_Manager->GetMasterDSP(), true);
    EXPECT_TRUE(m_Manager->GetMasterDSP()->GetBypass());
    audio.SetBypassOnDSP(m_Manager->GetMasterDSP(), false);
    EXPECT_FALSE(m_Manager->GetMasterDSP()->GetBypass());
}

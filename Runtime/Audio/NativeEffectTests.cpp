// The native effect host: definitions become kit units whose callbacks reach the definition's
// functions, the side-chain buffer, spatializer data, and the plugin list refreshed by name.
#include "Runtime/Audio/NativeEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Modules/StaticPlugins.h"

namespace {

// What the definitions' functions saw, reset by each test.
struct Seen
{
    int32_t creates = 0;
    int32_t releases = 0;
    int32_t resets = 0;
    uint32_t position = 0;
    // Starts at -1 so that a call with index 0 can be told from no call.
    int32_t parameterIndex = -1;
    float parameterValue = 0;
    // Stays at -1 when there is no buffer, which differs from both a cleared buffer (0) and a
    // filled one (0.75).
    float sideChainAtProcess = -1;
    // A copy taken during processing, because the host changes the live state as soon as the
    // function returns.
    NativeEffectState state{};
};
// The callbacks are plain functions without a test object, so they report through this global.
Seen g_Seen;

int32_t CountCreate(NativeEffectState*)
{
    ++g_Seen.creates;
    return 0;
}
int32_t CountRelease(NativeEffectState*)
{
    ++g_Seen.releases;
    return 0;
}
int32_t CountReset(NativeEffectState*)
{
    ++g_Seen.resets;
    return 0;
}
int32_t KeepPosition(NativeEffectState*, uint32_t position)
{
    g_Seen.position = position;
    return 0;
}
int32_t KeepParameter(NativeEffectState*, int32_t index, float value)
{
    g_Seen.parameterIndex = index;
    g_Seen.parameterValue = value;
    return 0;
}
// Records the state and the first side-chain sample before doing its work. The sample has to be
// read here, since the host may clear the buffer right after the call. Halving a float of this
// size is exact, so tests can compare the output for equality.
int32_t Halve(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels, int32_t)
{
    g_Seen.state = *state;
    g_Seen.sideChainAtProcess = state->sideChainBuffer ? state->sideChainBuffer[0] : -1;
    for (uint32_t i = 0; i < frames * uint32_t(inChannels); ++i)
        out[i] = 0.5f * in[i];
    return 0;
}
// Leaves the output untouched; the non-zero answer is what should come back to the kit as
// kErrUnsupported.
int32_t Refuse(NativeEffectState*, float*, float*, uint32_t, int32_t, int32_t)
{
    return 1;
}
// Counts before refusing, so a test can tell a refused create from one that was never called.
int32_t RefuseCreate(NativeEffectState*)
{
    ++g_Seen.creates;
    return 1;
}

// Shared by the test definitions; the host copies the table for each description, so they do not
// disturb one another.
NativeEffectParameterDefinition g_GainParameter{"Gain", "dB", "The level", -80, 10, 0, 1, 1, 0};

// Builds a well-formed definition with counting callbacks. `process` may be null. The getter is
// left null on purpose of the zero initialisation, which the parameter test relies on.
NativeEffectDefinition Definition(const char* name, NativeEffectProcessCallback process, uint64_t flags = 0)
{
    NativeEffectDefinition definition{};
    definition.recordSize = sizeof(NativeEffectDefinition);
    definition.parameterRecordSize = sizeof(NativeEffectParameterDefinition);
    definition.flags = flags;
    // Copies at most 31 characters; the zeroed last byte ends the name.
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.create = &CountCreate;
    definition.release = &CountRelease;
    definition.reset = &CountReset;
    definition.setPosition = &KeepPosition;
    definition.process = process;
    definition.parameterCount = 1;
    definition.parameters = &g_GainParameter;
    definition.setFloatParameter = &KeepParameter;
    return definition;
}

class NativeEffectTest : public AudioTesting::AudioModuleTest
{
public:
    NativeEffectTest() { g_Seen = {}; }
    ~NativeEffectTest() override
    {
        // Handles have no destructor that releases them, so the fixture does it. A unit that is
        // still alive keeps its description through its own reference.
        for (NativeEffectHandle& handle : m_Handles)
            handle.Release();
        // The clock is global to the process, so a value stored by a test would otherwise reach
        // the next one.
        GetAudioEffectState().dspClock.store(m_SavedClock);
    }

    // Keeps the handle for the destructor and makes the unit from it at once. When the vector
    // grows, handles are copied as plain pointers and the reference counts do not change.
    soundkit::Unit* Unit(const NativeEffectDefinition& definition, float* sideChain = nullptr,
                         NativeEffectSpatializerData** spatializer = nullptr)
    {
        m_Handles.emplace_back(definition);
        return m_Handles.back().CreateUnit(*m_Manager->GetKitSystem(), nullptr, sideChain, spatializer);
    }
    // Calls the kit's read callback directly, which gives the test its result code and lets it
    // choose the clock of each block. The output starts at zero, as the kit would hand it. The
    // frame count is samples divided by channels: 2048 samples of 2 channels are 1024 frames.
    static soundkit::Result Read(soundkit::Unit& unit, const std::vector<float>& in, std::vector<float>& out,
                                 int32_t channels = 2)
    {
        out.assign(in.size(), 0.0f);
        return unit.GetDescription().read(unit, in.data(), out.data(), uint32_t(in.size()) / uint32_t(channels),
                                          channels, channels);
    }

    std::vector<NativeEffectHandle> m_Handles;
    // Read while the fixture is constructed, before a test body can store its own clock.
    uint64_t m_SavedClock = GetAudioEffectState().dspClock.load();
};

std::vector<float> Ramp(size_t samples)
{
    std::vector<float> ramp(samples);
    for (size_t i = 0; i < samples; ++i)
        ramp[i] = float(i) * 0.001f - 0.3f;
    return ramp;
}

TEST_F(NativeEffectTest, ADefinitionWithoutAProcessFunctionPassesTheBlockBitExact)
{
    soundkit::Unit* unit = Unit(Definition("Pass", nullptr));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(g_Seen.creates, 1) << "created inside the kit's creation";
    EXPECT_EQ(unit->GetName(), "Pass");
    const std::vector<float> in = Ramp(2048);
    soundkit::DspBlock block(in.begin(), in.end());
    // Goes through the unit instead of the bare callback, so the kit's own handling of the buffers
    // is covered too.
    unit->Process(block, 1024, 2, 0);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), block.begin()));
    // Releasing the unit has to run the definition's release exactly once.
    EXPECT_EQ(m_Manager->GetKitSystem()->ReleaseUnit(unit), soundkit::kOk);
    EXPECT_EQ(g_Seen.releases, 1);
}

TEST_F(NativeEffectTest, AProcessFunctionsOutputReachesTheKitAndItsFailureIsUnsupported)
{
    soundkit::Unit* halving = Unit(Definition("Halve", &Halve));
    ASSERT_NE(halving, nullptr);
    const std::vector<float> in = Ramp(64);
    std::vector<float> out;
    ASSERT_EQ(Read(*halving, in, out), soundkit::kOk);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], 0.5f * in[i]);
    // A second unit beside the first: the failure of one definition is its own, and the buffers
    // are reused because the result code is what counts here.
    soundkit::Unit* refusing = Unit(Definition("Refuse", &Refuse));
    ASSERT_NE(refusing, nullptr);
    EXPECT_EQ(Read(*refusing, in, out), soundkit::kErrUnsupported);
}

TEST_F(NativeEffectTest, TheStateCarriesTheHostVersionAndTheBlocksClock)
{
    soundkit::Unit* unit = Unit(Definition("Halve", &Halve));
    ASSERT_NE(unit, nullptr);
    // Stored after the unit was made, so the value can reach the state only through the refresh at
    // the start of a block.
    GetAudioEffectState().dspClock.store(123456);
    std::vector<float> out;
    ASSERT_EQ(Read(*unit, Ramp(16), out), soundkit::kOk);
    EXPECT_EQ(g_Seen.state.visibleSize, 80u);
    EXPECT_EQ(g_Seen.state.hostVersion, 0x10300u);
    EXPECT_EQ(g_Seen.state.currentDSPClock, 123456u);
    EXPECT_EQ(g_Seen.state.hostState, &GetAudioEffectState());
    EXPECT_EQ(g_Seen.state.sampleRate, 44100u);
    // The clock is not moved between the two reads, so the second sees the same value as its
    // previous clock: the first read stored it on its way out.
    ASSERT_EQ(Read(*unit, Ramp(16), out), soundkit::kOk);
    EXPECT_EQ(g_Seen.state.previousDSPClock, 123456u) << "the previous block's clock";
}

// Three blocks of 1024 frames at clocks 1024, 2048 and 5120. The steps are 1024, 1024 and 3072;
// the first two equal the frame count and keep the sends for the process function, the third does
// not.
TEST_F(NativeEffectTest, ASideChainTargetStartsClearedAfterASkippedBlockAndIsClearedAfterAnUnbrokenOne)
{
    std::vector<float> sideChain(2048, 0.75f);
    soundkit::Unit* unit = Unit(Definition("Duck", &Halve, kNativeEffectSideChainTarget), sideChain.data());
    ASSERT_NE(unit, nullptr);
    std::vector<float> out;
    // A new state has a previous clock of 0, so 1024 makes this block a direct successor.
    GetAudioEffectState().dspClock.store(1024);
    ASSERT_EQ(Read(*unit, Ramp(2048), out), soundkit::kOk);
    EXPECT_EQ(g_Seen.state.flags & kNativeEffectStateSideChainTarget, kNativeEffectStateSideChainTarget);
    EXPECT_EQ(g_Seen.sideChainAtProcess, 0.75f) << "the first block follows clock 0 by one block";
    EXPECT_EQ(sideChain[0], 0.0f) << "cleared after the block";

    // Stands in for a send that fills the buffer between two blocks.
    std::fill(sideChain.begin(), sideChain.end(), 0.75f);
    GetAudioEffectState().dspClock.store(2048);
    ASSERT_EQ(Read(*unit, Ramp(2048), out), soundkit::kOk);
    EXPECT_EQ(g_Seen.sideChainAtProcess, 0.75f) << "the next block";

    std::fill(sideChain.begin(), sideChain.end(), 0.75f);
    // 5120 - 2048 = 3072 is not 1024, so the host clears the buffer before the definition runs.
    GetAudioEffectState().dspClock.store(2048 + 3 * 1024);
    ASSERT_EQ(Read(*unit, Ramp(2048), out), soundkit::kOk);
    EXPECT_EQ(g_Seen.sideChainAtProcess, 0.0f) << "blocks were skipped: stale sends are cleared first";
}

TEST_F(NativeEffectTest, ASpatializerUnitGetsItsDataWithTwoIdentityMatrices)
{
    NativeEffectSpatializerData* data = nullptr;
    soundkit::Unit* unit = Unit(Definition("Space", &Halve, kNativeEffectSpatializer), nullptr, &data);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(data, nullptr);
    // The host asks for 16-byte alignment when it allocates the data.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    for (int i = 0; i < 16; ++i)
    {
        // In a 4x4 matrix the indices divisible by 5 are the diagonal.
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(data->listenerMatrix[i], identity) << i;
        EXPECT_EQ(data->sourceMatrix[i], identity) << i;
    }
    // Without the spatializer flag the output pointer is not written, so it keeps its initial
    // null.
    NativeEffectSpatializerData* none = nullptr;
    ASSERT_NE(Unit(Definition("Flat", &Halve), nullptr, &none), nullptr);
    EXPECT_EQ(none, nullptr);
}

// The host frees the state and the spatializer data it made; the definition's release is not run.
TEST_F(NativeEffectTest, ADefinitionWhoseCreateFailsGivesNoUnitAndIsNotReleased)
{
    // The spatializer flag makes the host allocate the extra block before create refuses, so the
    // failure path has two allocations to free.
    NativeEffectDefinition definition = Definition("Broken", &Halve, kNativeEffectSpatializer);
    definition.create = &RefuseCreate;
    NativeEffectSpatializerData* data = nullptr;
    EXPECT_EQ(Unit(definition, nullptr, &data), nullptr);
    // The output is written after the kit has accepted the unit, so a refused one leaves it null.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(g_Seen.creates, 1);
    EXPECT_EQ(g_Seen.releases, 0);
}

TEST_F(NativeEffectTest, TheKitsParameterResetAndPositionCallsReachTheDefinition)
{
    soundkit::Unit* unit = Unit(Definition("Gain", &Halve));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetNumParameters(), 1);
    EXPECT_EQ(unit->GetDescription().parameters[0].name, "Gain");
    EXPECT_EQ(unit->GetDescription().parameters[0].description, "The level");
    EXPECT_EQ(unit->GetDescription().parameters[0].minimum, -80.0f);
    EXPECT_EQ(unit->SetParameter(0, -6), soundkit::kOk);
    EXPECT_EQ(g_Seen.parameterIndex, 0);
    EXPECT_EQ(g_Seen.parameterValue, -6.0f);
    // The definition has one parameter, so index 1 is out of range. The code comes from the kit
    // itself: the host's callbacks translate a definition's failure to kErrUnsupported.
    EXPECT_EQ(unit->SetParameter(1, 1), soundkit::kErrInvalidParam);
    EXPECT_EQ(unit->Reset(), soundkit::kOk);
    EXPECT_EQ(g_Seen.resets, 1);
    EXPECT_EQ(unit->SetPosition(777), soundkit::kOk);
    EXPECT_EQ(g_Seen.position, 777u);
    float value = 0;
    EXPECT_EQ(unit->GetParameter(0, value), soundkit::kOk) << "a missing getter answers success";
}

// The plugins the tests register, each answering its own definitions.
NativeEffectDefinition g_FirstGain = Definition("Gain", &Halve);
// Has the first one's name but another process function, which shows whose definition the list
// kept.
NativeEffectDefinition g_SecondGain = Definition("Gain", &Refuse);
NativeEffectDefinition g_Space = Definition("Space", &Halve, kNativeEffectSpatializer);
// Its record size of 100 differs from the 136 bytes the host expects.
NativeEffectDefinition g_WrongSize = [] {
    NativeEffectDefinition definition = Definition("Old", &Halve);
    definition.recordSize = 100;
    return definition;
}();
// Counts two parameters without a table, so copying them would read through null.
NativeEffectDefinition g_NoTable = [] {
    NativeEffectDefinition definition = Definition("Tableless", &Halve);
    definition.parameterCount = 2;
    definition.parameters = nullptr;
    return definition;
}();
// The order here is the order of the list after the first refresh: "Gain", then "Space".
NativeEffectDefinition* g_FirstPlugin[] = {&g_FirstGain, &g_Space};
NativeEffectDefinition* g_SecondPlugin[] = {&g_SecondGain};
NativeEffectDefinition* g_BrokenPlugin[] = {&g_WrongSize, &g_NoTable};

// The count answered has to match the length of the array handed out.
int32_t FirstPlugin(NativeEffectDefinition*** definitions)
{
    *definitions = g_FirstPlugin;
    return 2;
}
int32_t SecondPlugin(NativeEffectDefinition*** definitions)
{
    *definitions = g_SecondPlugin;
    return 1;
}
int32_t BrokenPlugin(NativeEffectDefinition*** definitions)
{
    *definitions = g_BrokenPlugin;
    return 2;
}

// Plugin registration is global to the process, so the destructor removes the plugins again,
// including those the test never registered or has already removed. Otherwise the next test would
// not start from an empty plugin list.
class PluginListTest : public NativeEffectTest
{
public:
    ~PluginListTest() override
    {
        for (auto plugin : {&FirstPlugin, &SecondPlugin, &BrokenPlugin})
            UnregisterStaticPlugin(plugin);
    }
};

TEST_F(PluginListTest, ThePlayerHasNoPluginsAndTwoOfOneNameGiveOneEntry)
{
    int32_t count = -1;
    EXPECT_EQ(GetStaticPluginCount(), 0);
    EXPECT_EQ(RefreshEffectDefinitions(count), nullptr);
    EXPECT_EQ(count, 0);
    RegisterStaticPlugin(&FirstPlugin);
    RegisterStaticPlugin(&SecondPlugin);
    // Three definitions with two names between them give two entries.
    NativeEffectHandle* handles = RefreshEffectDefinitions(count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(handles[0].GetDefinition()->name, "Gain");
    EXPECT_EQ(handles[0].GetDefinition()->process, &Halve) << "the first plugin's";
    EXPECT_STREQ(handles[1].GetDefinition()->name, "Space");
    // Nothing was added, so the vector did not move and the same pointer comes back.
    EXPECT_EQ(RefreshEffectDefinitions(count), handles) << "a refresh keeps what it found";
    EXPECT_EQ(count, 2);
    std::vector<NativeEffectHandle> spatializers;
    // The copies in this vector borrow the list's references, so the test does not release them.
    GetSpatializerDefinitions(spatializers);
    ASSERT_EQ(spatializers.size(), 1u);
    EXPECT_STREQ(spatializers[0].GetDefinition()->name, "Space");

    // "Space" is gone; "Gain" is still defined (by the second plugin), so its entry stays as it was.
    UnregisterStaticPlugin(&FirstPlugin);
    handles = RefreshEffectDefinitions(count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(handles[0].GetDefinition()->name, "Gain");
    EXPECT_EQ(handles[0].GetDefinition()->process, &Halve);
    UnregisterStaticPlugin(&SecondPlugin);
    // Losing the last plugin that defines "Gain" empties the list, and an empty list is answered
    // with null.
    EXPECT_EQ(RefreshEffectDefinitions(count), nullptr);
    EXPECT_EQ(count, 0);
}

// The host remembers the definitions it has warned about for the life of the process, so no
// earlier test may refresh with this plugin registered.
TEST_F(PluginListTest, FaultyDefinitionsAreSkippedWithOneWarningEach)
{
    RegisterStaticPlugin(&BrokenPlugin);
    int32_t count = -1;
    EXPECT_EQ(RefreshEffectDefinitions(count), nullptr);
    EXPECT_EQ(count, 0);
    // The second refresh meets the same two definitions; the counts below stay at 1 only if it
    // does not warn again.
    RefreshEffectDefinitions(count);
    EXPECT_EQ(Logged("The audio effect \"Old\" of a plugin is skipped: its record size is not that of this host."), 1u);
    EXPECT_EQ(Logged("The audio effect \"Tableless\" of a plugin is skipped: it counts parameters but has no parameter table."),
              1u);
}

// Well formed, so it gets into the list; it fails later, when its unit is made. That is what
// separates the "not made" warning from the "not found" one.
NativeEffectDefinition g_RefusingSpace = [] {
    NativeEffectDefinition definition = Definition("Refusing space", &Halve, kNativeEffectSpatializer);
    definition.create = &RefuseCreate;
    return definition;
}();
NativeEffectDefinition* g_RefusingPlugin[] = {&g_RefusingSpace};
int32_t RefusingPlugin(NativeEffectDefinition*** definitions)
{
    *definitions = g_RefusingPlugin;
    return 1;
}

// Spatializers with their own distance attenuation: one answering 0.5, one declining to answer.
int32_t HalfAttenuation(NativeEffectState*, float, float, float* attenuation)
{
    *attenuation = 0.5f;
    return 0;
}
// Writes 0.9 but answers 1, so the value must be ignored and the source's own rolloff gain used.
int32_t DeclinedAttenuation(NativeEffectState*, float, float, float* attenuation)
{
    *attenuation = 0.9f;
    return 1;
}
// A create callback receives nothing but the state, so the attenuation function is passed as a
// template argument. It depends on the host allocating the spatializer data before it calls
// create.
template <NativeEffectDistanceAttenuationCallback Attenuation>
int32_t SetAttenuation(NativeEffectState* state)
{
    state->spatializerData->distanceAttenuation = Attenuation;
    return 0;
}
// Replaces the counting create, so these definitions do not show up in g_Seen.creates.
NativeEffectDefinition SpatializerWith(const char* name, NativeEffectCallback create)
{
    NativeEffectDefinition definition = Definition(name, &Halve, kNativeEffectSpatializer);
    definition.create = create;
    return definition;
}
NativeEffectDefinition g_HalvingSpace = SpatializerWith("Halving space", &SetAttenuation<&HalfAttenuation>);
NativeEffectDefinition g_DecliningSpace = SpatializerWith("Declining space", &SetAttenuation<&DeclinedAttenuation>);
NativeEffectDefinition* g_AttenuatingPlugin[] = {&g_HalvingSpace, &g_DecliningSpace};
int32_t AttenuatingPlugin(NativeEffectDefinition*** definitions)
{
    *definitions = g_AttenuatingPlugin;
    return 2;
}

// These texts have to match the logged messages exactly, since the test counts whole messages.
constexpr const char* kSpatializerNotFound =
    "Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio project "
    "settings, but the associated plugin was not found or initialized properly. Please make sure that the selected "
    "spatializer is compatible with the target.";
constexpr const char* kSpatializerNotMade =
    "Audio source failed to initialize audio spatializer. Please check that the project audio settings and make sure "
    "that the selected spatializer is compatible with the target.";

class SpatializerTest : public PluginListTest
{
public:
    ~SpatializerTest() override
    {
        // The base destructor removes the other plugins afterwards.
        UnregisterStaticPlugin(&RefusingPlugin);
        UnregisterStaticPlugin(&AttenuatingPlugin);
    }
    // A fully 3D source 5 units in front of a listener at the origin, playing a looping clip.
    ::AudioSource& PlayingSource(bool spatialize)
    {
        CreateGameObject("Ears", {"Transform", "AudioListener"});
        Kolvi::GameObject& object = CreateGameObject("Speaker", {"Transform", "AudioSource"});
        object.QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 0.0f, 4.0f));
        ::AudioClip* clip = CreateObject<::AudioClip>(kMemBaseObject);
        clip->CreateUserSound("tone", 44100, 1, 44100, false);
        ::AudioSource& source = *object.QueryComponent<::AudioSource>();
        source.SetSpatialBlend(1.0f);
        source.SetSpatialize(spatialize);
        source.SetAudioClip(clip);
        source.SetLoop(true);
        source.Play(0);
        Advance(0.01);
        return source;
    }
};

TEST_F(SpatializerTest, ASpatializedSourceHasItsUnitOnTheDryGroupOrTheWarningThatExplainsWhyNot)
{
    RegisterStaticPlugin(&FirstPlugin);
    RegisterStaticPlugin(&RefusingPlugin);
    struct Case
    {
        const char* plugin;
        bool spatialize;
        bool made;
        const char* warning;
    };
    // In order: no spatializer chosen, one chosen but not wanted by the source, an unknown name,
    // one whose create refuses, and one that works. The first two must stay silent, since nothing
    // failed.
    for (const Case& c : {Case{"", true, false, nullptr}, Case{"Space", false, false, nullptr},
                          Case{"Missing", true, false, kSpatializerNotFound},
                          Case{"Refusing space", true, false, kSpatializerNotMade}, Case{"Space", true, true, nullptr}})
    {
        m_Manager->SetSpatializerPlugin(c.plugin);
        // Cleared per case, so the counts below belong to this case alone.
        m_Log.Clear();
        ::AudioSource& source = PlayingSource(c.spatialize);
        EXPECT_EQ(source.HasSpatializer(), c.made) << c.plugin;
        EXPECT_EQ(m_Log.CountMessage(kSpatializerNotFound), c.warning == kSpatializerNotFound ? 1u : 0u) << c.plugin;
        EXPECT_EQ(m_Log.CountMessage(kSpatializerNotMade), c.warning == kSpatializerNotMade ? 1u : 0u) << c.plugin;
        if (c.made)
        {
            ASSERT_NE(source.GetSpatializerDSP()->GetGroup(), nullptr);
            EXPECT_EQ(source.GetSpatializerDSP()->GetGroup()->GetName(), "ASrcDryGroup");
        }
        // Removes the listener and the source, so the next case starts with its own pair.
        DestroyRootHierarchies();
    }
}

TEST_F(SpatializerTest, ASpatializerGetsTheMatricesAndLevelsAndTheAttenuationMovesIntoTheChannelVolume)
{
    RegisterStaticPlugin(&FirstPlugin);
    RegisterStaticPlugin(&AttenuatingPlugin);
    struct Case
    {
        const char* plugin;
        // The expected gain moved into the channel volume: the declining spatializer falls back to
        // 0.2, not to the 0.9 it wrote.
        float attenuation;
    };
    // The logarithmic rolloff at 5 (min 1) is 0.2, unless the spatializer answers its own.
    for (const Case& c : {Case{"Space", 0.2f}, Case{"Halving space", 0.5f}, Case{"Declining space", 0.2f}})
    {
        m_Manager->SetSpatializerPlugin(c.plugin);
        ::AudioSource& source = PlayingSource(true);
        ASSERT_TRUE(source.HasSpatializer()) << c.plugin;
        const NativeEffectSpatializerData& data = *source.GetSpatializerData();
        // Elements 12 to 14 hold the translation, here the source's position (3, 0, 4); the
        // listener's stays at the origin.
        EXPECT_EQ(data.sourceMatrix[12], 3.0f);
        EXPECT_EQ(data.sourceMatrix[14], 4.0f);
        EXPECT_EQ(data.listenerMatrix[12], 0.0f);
        EXPECT_EQ(data.listenerMatrix[15], 1.0f);
        EXPECT_EQ(data.spatialBlend, 1.0f);
        EXPECT_EQ(data.reverbZoneMix, 1.0f);
        soundkit::Channel& kitChannel = *source.GetMainChannel()->GetKitChannel();
        // A gain of 1 here keeps the distance from being applied twice, once by the kit and once
        // through the volume.
        EXPECT_EQ(AudioSourceRolloffCallback(kitChannel, 5.0f), 1.0f) << "the kit's rolloff is left out";
        // Setting the volume again makes the source work out its channel volume before it is read.
        source.SetVolume(1.0f);
        const float spatialized = kitChannel.GetVolume();
        source.SetSpatialize(false);
        EXPECT_FALSE(source.HasSpatializer());
        // Without the spatializer the kit applies the rolloff again: 1 / 5 = 0.2.
        EXPECT_NEAR(AudioSourceRolloffCallback(kitChannel, 5.0f), 0.2f, 1e-6f);
        source.SetVolume(1.0f);
        // The plain volume holds no distance gain, so the quotient is the attenuation alone; for
        // "Halving space" it is 0.5.
        EXPECT_NEAR(spatialized / kitChannel.GetVolume(), c.attenuation, 1e-5f) << c.plugin;
        DestroyRootHierarchies();
    }
}

TEST_F(SpatializerTest, TheThreeDUpdateCarriesTheSpatializersDistanceAttenuationIntoTheVolume)
{
    RegisterStaticPlugin(&FirstPlugin);
    m_Manager->SetSpatializerPlugin("Space");
    ::AudioSource& source = PlayingSource(true);
    ASSERT_TRUE(source.HasSpatializer());
    // A second channel on the same source, to show that the attenuation reaches one-shots and not
    // just the main channel.
    source.PlayOneShot(*source.GetAudioClip(), 0.5f);
    Advance(0.01);
    const soundkit::Channel& main = *source.GetMainChannel()->GetKitChannel();
    const soundkit::Channel& oneShot = *source.GetOneShotChannel(0)->GetKitChannel();
    // Copied as numbers, because the channels change their volume once the source moves.
    const float atFive[] = {main.GetVolume(), oneShot.GetVolume()};
    EXPECT_NEAR(atFive[1] / atFive[0], 0.5f, 1e-6f) << "the one-shot's own scale";

    // From 5 to 2 (logarithmic, min 1): the attenuation goes from 0.2 to 0.5, by the update alone.
    source.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
    Advance(0.01);
    // The volumes are compared as old over new: 0.2 / 0.5 = 0.4. Both channels move by the same
    // factor, so the one-shot keeps its own scale.
    EXPECT_NEAR(atFive[0] / main.GetVolume(), 0.4f, 1e-5f);
    EXPECT_NEAR(atFive[1] / oneShot.GetVolume(), 0.4f, 1e-5f);
}

TEST_F(PluginListTest, WithAudioDisabledTheListIsEmpty)
{
    // Registered so that an empty result can come only from the disabled audio, not from a lack of
    // plugins.
    RegisterStaticPlugin(&FirstPlugin);
    m_Manager->SetDisableAudio(true);
    // Starts at -1 to show that the refresh writes the count even when it returns early.
    int32_t count = -1;
    EXPECT_EQ(RefreshEffectDefinitions(count), nullptr);
    EXPECT_EQ(count, 0);
}

} // namespace

/*
 * Checks variant selection, pass applies, stage parameter buffers and shader time values against a
 * recording device whose call log and last applied values the tests read back. The fixture brings
 * up property names, shader keywords, tags and the device before each test, and takes them down in
 * the opposite order. Its helpers build programs, passes and whole shaders from short code
 * strings, which the device compiles when a variant is first selected. A fake asset supplies the
 * error shader and records which shaders were queued. Test bodies own their shaders, states and
 * programs, so these are gone before the device is destroyed.
 */
#include "Runtime/Shaders/ShaderLang/Program.h"

#include <gtest/gtest.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Turns on the counter that also sees blocks freed again at once; other builds only compare the
// memory manager's live totals.
#define KOLVI_TESTS_ON_SANITIZER_ALLOCATOR 1
// The sanitizer runtimes' allocation hook (the compiler here ships no header declaring it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                        void (*freeHook)(const volatile void*));
#endif

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderLang/TimeValues.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace ShaderLang
{
namespace
{
// GLSL type the OpenGL ES 3 device builds.
constexpr int32_t kGlslType = 5;

ShaderKeywordSet Keywords(std::initializer_list<int32_t> indices)
{
    ShaderKeywordSet set;
    for (int32_t index : indices)
        set.Enable(index);
    return set;
}
// Matching only counts shared and extra keywords, so these need to be distinct and nothing more.
constexpr int32_t A = 40, B = 41, C = 42;

// Live blocks of every allocator the memory manager routes labels to: engine-labelled memory
// that an apply keeps shows here in every build.
int64_t CountLiveEngineAllocations()
{
    // A sum of live blocks, so a block made and freed between two readings does not show; only
    // memory that is kept changes the result.
    MemoryManager& manager = GetMemoryManager();
    int64_t count = 0;
    for (int index = 0; index < manager.GetRegisteredAllocatorCount(); ++index)
        count += manager.GetRegisteredAllocator(index)->GetNumberOfAllocations();
    return count;
}

#ifdef KOLVI_TESTS_ON_SANITIZER_ALLOCATOR
// Sanitizer builds leave the global new and delete to the sanitizer, so standard containers
// bypass the memory manager; the sanitizer's allocation hook counts each of their blocks (and
// each block the manager's heaps take from the C library). Hooks cannot be removed, so one is
// installed for the process and read before and after.
std::atomic<uint64_t> g_SanitizerAllocations{0};

// Runs inside each allocation, on whichever thread makes it, so it must not allocate itself and
// the counter has to be atomic. Relaxed order is enough because only the total is read.
void CountSanitizerAllocation(const volatile void*, size_t)
{
    g_SanitizerAllocations.fetch_add(1, std::memory_order_relaxed);
}

// The runtime takes a pair of hooks or none.
void IgnoreSanitizerFree(const volatile void*) {}

uint64_t CountSanitizerAllocations()
{
    // The function-local static installs the hooks on the first call alone. Blocks made before
    // that call are not counted, so a reading means something only as the difference of two calls.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(&CountSanitizerAllocation, &IgnoreSanitizerFree);
    EXPECT_NE(installed, 0) << "the sanitizer took no allocation hook";
    return g_SanitizerAllocations.load(std::memory_order_relaxed);
}
#endif

// The shader asset's side, as the tests need it: one error shader and the queues.
class FakeShaderAsset final : public ShaderAssetHooks
{
public:
    RuntimeShader* GetErrorShader() override { return errorShader; }
    // Both queues only note the pointer, in order and with repeats, so comparing the whole vector
    // also checks that a shader was queued exactly once.
    void QueueForRevalidation(RuntimeShader& shader) override { revalidated.push_back(&shader); }
    void QueueForReplacement(RuntimeShader& shader) override { replaced.push_back(&shader); }
    // The return value says whether the name is known; the pointer says whether it has a runtime
    // shader. A name mapped to null gives true with a null pointer, a case
    // RuntimeShader::ApplyFallback reports separately.
    bool FindShaderForParse(const std::string& name, RuntimeShader*& runtimeShader) override
    {
        const auto found = shaders.find(name);
        runtimeShader = found == shaders.end() ? nullptr : found->second;
        return found != shaders.end();
    }

    // Not owned: the test keeps the shader alive for as long as selections may fall back to it.
    // While null, there is no error shader to offer.
    RuntimeShader* errorShader = nullptr;
    std::vector<RuntimeShader*> revalidated, replaced;
    std::map<std::string, RuntimeShader*> shaders;
};

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeFastPropertyNames();
        InitializeShaderLang();
        // The platform table is filled before the device is made and reset only after the device
        // is destroyed.
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
        // A failed assertion here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown, so the teardown also has to cope with a setup that stopped halfway.
        ASSERT_TRUE(InitializeGfxDevice(0));
        SetShaderAssetHooks(&asset);
    }
    void TearDown() override
    {
        // The hooks point at a member of the fixture, so they are withdrawn before that member
        // goes away.
        SetShaderAssetHooks(nullptr);
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    // The unchecked cast relies on the factory member, which is constructed with the fixture and
    // so is in place before SetUp makes the device.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }

    // A program of the stage with one variant per (keywords, code).
    static Program* MakeProgram(int32_t stage, std::initializer_list<std::pair<ShaderKeywordSet, const char*>> variants)
    {
        // The caller receives the creator's reference and must give it up, either through Install
        // or with a Release of its own.
        Program* program = KV_NEW(Program, kMemShader, variants.size(), stage);
        for (const auto& [keywords, code] : variants)
        {
            // No GPU program is made here, so AddSubProgram cannot yet tell that a variant will
            // not run. Code such as "unsupported" therefore enters the list and fails only when it
            // is selected.
            auto subProgram = std::make_unique<SubProgram>(kGlslType, code, nullptr);
            subProgram->SetKeywords(keywords);
            program->AddSubProgram(std::move(subProgram));
        }
        return program;
    }
    // Installs the program in the state, which keeps its own reference.
    static void Install(PassState& state, int32_t stage, Program* program)
    {
        // The state takes its reference before the creator's is released; the other way round the
        // count would reach zero and the program would be destroyed before the state had it.
        state.SetProgram(stage, program);
        program->Release(kMemShader);
    }
    // A shader of one sub-shader with one pass whose state holds a vertex and a combined half.
    static std::unique_ptr<RuntimeShader> MakeShader(const char* vertexCode)
    {
        auto shader = std::make_unique<RuntimeShader>();
        auto subShader = std::make_unique<SubShader>();
        // AddPass takes over the reference the pass is born with and adds none, so nothing is
        // released here; the sub-shader's destructor does it.
        Pass* pass = new Pass(Pass::kNormal);
        Install(pass->GetState(), kStageVertex, MakeProgram(kStageVertex, {{{}, vertexCode}}));
        Install(pass->GetState(), kStageFragment, MakeProgram(kStageFragment, {{{}, ""}}));
        subShader->AddPass(pass);
        shader->AddSubShader(std::move(subShader));
        // Chooses the active sub-shader. With a single one the index is 0 whatever the LOD limit,
        // because PostLoad falls back to 0 when none is eligible.
        shader->PostLoad();
        return shader;
    }
    static PassState& FirstPassState(RuntimeShader& shader) { return shader.GetSubShader(0).GetPass(0).GetState(); }

    FakeShaderAsset asset;
    ScopedRecordingGfxDeviceFactory factory;
    PassApplyContext context;
};

TEST_F(ProgramTest, TheBestMatchPrefersSharedKeywordsAndAvoidsUnrequestedOnes)
{
    struct Case
    {
        std::vector<ShaderKeywordSet> candidates;
        ShaderKeywordSet requested;
        std::vector<ShaderKeywordSet> excluded;
        int32_t expected;
    };
    // Scores by row: for {A, B, C} the candidates get 1, 2 and 0, so index 1 wins. For {A}, {A, C}
    // gets 1 - 16 = -15 and {B} gets 0 - 16 = -16, so index 0 wins although its score is negative.
    // The last two rows leave no candidate, and only that gives -1.
    const Case cases[] = {
        {{Keywords({A}), Keywords({A, B}), Keywords({})}, Keywords({A, B, C}), {}, 1},
        {{Keywords({A, C}), Keywords({B})}, Keywords({A}), {}, 0},
        {{Keywords({A}), Keywords({B})}, Keywords({C}), {Keywords({A}), Keywords({B})}, -1},
        {{}, Keywords({A}), {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Program::FindBestMatch(c.requested, c.candidates, c.excluded), c.expected);
}

TEST_F(ProgramTest, ASelectionIsCachedAndItsGpuProgramMadeOnce)
{
    // For the request {A, B, C} these score 1, 2 and 0, so {A, B} is chosen without an exact
    // match.
    Program* program = MakeProgram(kStageVertex, {{Keywords({A}), "a"}, {Keywords({A, B}), "ab"}, {{}, "none"}});
    ShaderKeywordSet chosen;
    SelectionStatus status;
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        SubProgram* selected = program->GetMatchingSubProgram(Keywords({A, B, C}), chosen, status);
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(chosen, Keywords({A, B}));
        EXPECT_EQ(status, SelectionStatus::Ordinary);
        EXPECT_TRUE(selected->GetCode().empty()) << "code is dropped once compiled";
    }
    // The second round is answered from the cache under the same requested set. A single create
    // call also shows that the two variants not chosen were never compiled.
    EXPECT_EQ(program->GetCacheSize(), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateGlslGpuProgram), 1u);
    // Every variant excluded: nothing is selected, and the miss is remembered.
    for (const ShaderKeywordSet& set : program->GetKeywordSets())
        program->AddFailedKeywordSet(set);
    // {C} has not been requested before, so the cached answer for {A, B, C} cannot hide the
    // exclusions. That older entry stays, which makes the size 2 with the remembered miss.
    EXPECT_EQ(program->GetMatchingSubProgram(Keywords({C}), chosen, status), nullptr);
    EXPECT_EQ(program->GetCacheSize(), 2u);
    // No state took this program, so the creator's reference is the last one.
    program->Release(kMemShader);
}

TEST_F(ProgramTest, AnUnsupportedVariantIsExcludedOnEveryStage)
{
    PassState state;
    Install(state, kStageVertex, MakeProgram(kStageVertex, {{Keywords({A}), "unsupported"}, {{}, "v"}}));
    // The geometry code for {A} would run. It is dropped only because the vertex stage failed with
    // that set, as all stages of a pass have to agree on the excluded sets.
    Install(state, kStageGeometry, MakeProgram(kStageGeometry, {{Keywords({A}), "g"}, {{}, "g"}}));
    context.keywords = Keywords({A});
    SelectedSubPrograms selected;
    state.SelectSubPrograms(nullptr, context, selected);
    ASSERT_NE(selected[kStageVertex], nullptr);
    ASSERT_NE(selected[kStageGeometry], nullptr);
    EXPECT_EQ(selected[kStageVertex]->GetKeywords(), ShaderKeywordSet{});
    EXPECT_EQ(selected[kStageGeometry]->GetKeywords(), ShaderKeywordSet{});
    // The requested set and the failed variant's set are both {A} here, and the set is listed
    // once.
    EXPECT_EQ(state.GetAvoidedKeywordSets(), std::vector<ShaderKeywordSet>{Keywords({A})});
    // The failed variant is gone from both stages; the state stays valid.
    EXPECT_EQ(state.GetProgram(kStageGeometry)->GetSubProgramCount(), 1u);
    EXPECT_EQ(state.GetProgram(kStageVertex)->GetSubProgramCount(), 1u);
    // One failure with a working variant left is an ordinary outcome: the pass stays usable and no
    // shader is queued.
    EXPECT_FALSE(state.invalid);
    EXPECT_TRUE(asset.revalidated.empty());
}

TEST_F(ProgramTest, TenFailuresBindTheErrorShaderAndQueueTheShaderForRevalidation)
{
    std::unique_ptr<RuntimeShader> errorShader = MakeShader("error");
    asset.errorShader = errorShader.get();
    std::unique_ptr<RuntimeShader> shader = MakeShader("unused");
    PassState& state = FirstPassState(*shader);
    // Twelve variants with one keyword each, 50 to 61, and none without keywords. The request is
    // empty, so each scores 0 - 16 = -16 and the tie goes to the first one not excluded: they are
    // tried in list order.
    Program* failing = KV_NEW(Program, kMemShader, 12, kStageVertex);
    for (int32_t keyword = 0; keyword < 12; ++keyword)
    {
        auto subProgram = std::make_unique<SubProgram>(kGlslType, "unsupported", nullptr);
        subProgram->SetKeywords(Keywords({50 + keyword}));
        failing->AddSubProgram(std::move(subProgram));
    }
    // Replaces the vertex program MakeShader put there, whose variant without keywords would have
    // matched the empty request exactly.
    Install(state, kStageVertex, failing);

    SelectedSubPrograms selected;
    state.SelectSubPrograms(shader.get(), context, selected);
    // Both stages come from the error shader. Comparing addresses shows that its variants are used
    // directly and that no stage of the failing shader is mixed in.
    EXPECT_EQ(selected[kStageVertex], &FirstPassState(*errorShader).GetProgram(kStageVertex)->GetSubProgram(0));
    EXPECT_EQ(selected[kStageFragment], &FirstPassState(*errorShader).GetProgram(kStageFragment)->GetSubProgram(0));
    EXPECT_EQ(asset.revalidated, std::vector<RuntimeShader*>{shader.get()});
    // Ten variants were tried; the requested set and each tried one are excluded.
    EXPECT_EQ(state.GetAvoidedKeywordSets().size(), 11u);
}

TEST_F(ProgramTest, ACombinedHalfNeverFailsButNeedsItsVertexHalf)
{
    std::unique_ptr<RuntimeShader> errorShader = MakeShader("error");
    asset.errorShader = errorShader.get();
    std::unique_ptr<RuntimeShader> shader = MakeShader("vertex");
    SelectedSubPrograms selected;
    // With a vertex variant that runs beside it, the half is an acceptable selection even though
    // it has no GPU program.
    FirstPassState(*shader).SelectSubPrograms(shader.get(), context, selected);
    ASSERT_NE(selected[kStageFragment], nullptr);
    EXPECT_TRUE(selected[kStageFragment]->IsCombinedHalf());
    EXPECT_EQ(selected[kStageFragment]->GetGpuProgram(), nullptr);
    EXPECT_TRUE(asset.revalidated.empty() && asset.replaced.empty());

    // Only the half: the error shader draws and the shader is to be replaced.
    PassState halfOnly;
    Install(halfOnly, kStageFragment, MakeProgram(kStageFragment, {{{}, ""}}));
    // The state does not belong to this shader; the shader is passed as the one to queue when the
    // selection cannot draw.
    halfOnly.SelectSubPrograms(shader.get(), context, selected);
    EXPECT_EQ(selected[kStageVertex], &FirstPassState(*errorShader).GetProgram(kStageVertex)->GetSubProgram(0));
    // A missing vertex half puts the shader in the replacement queue, while repeated variant
    // failures use the revalidation queue.
    EXPECT_EQ(asset.replaced, std::vector<RuntimeShader*>{shader.get()});
}

TEST_F(ProgramTest, ApplyingBindsTheColourFromTheMaterialOrTheGlobalSheet)
{
    std::unique_ptr<RuntimeShader> shader = MakeShader("color");
    PassState& state = FirstPassState(*shader);
    const int32_t color = PropertyNameToId("_Color");
    SubProgram& vertex = state.GetProgram(kStageVertex)->GetSubProgram(0);
    vertex.GetParameters().AddVectorParam(0, 1, 4, "_Color", -1, nullptr);
    // Each state value pairs a constant with the id of the property that may supply it; -1 means
    // no property, so the constant holds.
    state.srcColor = state.srcAlpha = {float(kBlendSrcAlpha), -1};
    state.dstColor = state.dstAlpha = {float(kBlendOneMinusSrcAlpha), -1};
    state.colorWriteMask = {15.0f, -1};
    // Made for key 0, the key the applies below use, so they find the blend state. No material is
    // needed because these values name no property.
    state.CreateStateObjects(Device(), 0, nullptr, &context.globalSheet);

    ShaderPropertySheet material(kMemShader);
    // A second property, so that finding the colour depends on its name and not on it being the
    // only entry.
    material.SetFloat(PropertyNameToId("_Unrelated"), 1.0f);
    material.SetVector(color, {1.0f, 0.0f, 0.0f, 0.5f});
    // The null sheet leaves the global sheet as the only source of the colour, and the same value
    // is expected.
    const ShaderPropertySheet* sheets[] = {&material, nullptr};
    context.globalSheet.SetVector(color, {1.0f, 0.0f, 0.0f, 0.5f});
    for (const ShaderPropertySheet* sheet : sheets)
    {
        // Clearing the log each round makes the counts below those of a single apply.
        Device().ClearCalls();
        EXPECT_EQ(state.Apply(Device(), 0, sheet, context, shader.get()), &vertex.GetChannels());
        ASSERT_EQ(Device().GetLastAppliedValues().size(), 1u);
        EXPECT_EQ(Device().GetLastAppliedValues()[0].name, color);
        EXPECT_EQ(Device().GetLastAppliedValues()[0].value, (Vector4Values{1.0f, 0.0f, 0.0f, 0.5f}));
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::ApplyGpuProgram), 1u);
        // The pair sets the alpha factors too; the state exists, so nothing is created.
        const GfxBlendState& blend = Device().GetCurrentBlendState()->sourceState;
        EXPECT_EQ(blend.srcBlendAlpha, kBlendSrcAlpha);
        EXPECT_EQ(blend.dstBlendAlpha, kBlendOneMinusSrcAlpha);
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateBlendState), 0u);
    }
}

TEST_F(ProgramTest, ParameterBuffersOfThreeStagesPointEachStageAtItsOwnValuesAfterTheBufferGrew)
{
    const int32_t stages[] = {kStageVertex, kStageFragment, kStageGeometry};
    const char* names[] = {"_VertexTint", "_FragmentTint", "_GeometryTint"};
    ShaderPropertySheet material(kMemShader);
    std::vector<std::unique_ptr<SubProgram>> owned;
    // Stages that are not filled in stay null, which the writer must accept.
    SelectedSubPrograms selected = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        owned.push_back(std::make_unique<SubProgram>(kGlslType, "stage", nullptr));
        SubProgram& subProgram = *owned.back();
        subProgram.CreateGpuProgramIfNeeded();
        ASSERT_NE(subProgram.GetGpuProgram(), nullptr);
        subProgram.GetParameters().AddVectorParam(0, 1, 4, names[i], -1, nullptr);
        // The parameters are not ready yet, so the write has to prepare them before it can use
        // them; the same state is checked again afterwards.
        ASSERT_NE(subProgram.GetParameters().GetState(), GpuProgramParameters::kStateReady);
        // The first component is 1, 2 or 3 by stage, so values read from another stage's block
        // would show.
        material.SetVector(PropertyNameToId(names[i]), {float(i + 1), 0.0f, 0.0f, 1.0f});
        selected[stages[i]] = &subProgram;
    }
    // A combined half has no GPU program of its own and reports none.
    SubProgram half(kGlslType, "", nullptr);
    selected[kStageHull] = &half;

    // Not initialised: the writer must fill every entry, also for stages with nothing to report,
    // as the last loop checks.
    GpuProgram* programs[kStageCount];
    const GpuProgramParameters* parameters[kStageCount];
    const uint8_t* values[kStageCount];
    const PropertySheetValues materialValues(Device(), &material);
    const PropertySheetValues globalValues(Device(), &context.globalSheet);
    // The buffer has room for the first stage alone, so the second stage's values move it.
    SelectedSubPrograms firstOnly = {};
    firstOnly[kStageVertex] = selected[kStageVertex];
    // Written once with the vertex stage alone to learn how many bytes that stage takes.
    std::vector<uint8_t> first;
    WriteShaderParameterBuffers(first, programs, parameters, values, firstOnly, Device(), materialValues,
                                globalValues);
    std::vector<uint8_t> buffer;
    buffer.reserve(first.size());
    WriteShaderParameterBuffers(buffer, programs, parameters, values, selected, Device(), materialValues,
                                globalValues);
    // Without a reallocation the pointer checks below would prove nothing, so a buffer that did
    // not grow stops the test.
    ASSERT_GT(buffer.capacity(), first.size());

    // Compared with the buffer's final address: a pointer taken before the growth would still
    // refer to the freed block.
    EXPECT_EQ(values[kStageVertex], buffer.data()) << "the first stage starts the buffer";
    EXPECT_LT(values[kStageVertex], values[kStageFragment]);
    EXPECT_LT(values[kStageFragment], values[kStageGeometry]);
    EXPECT_LT(values[kStageGeometry], buffer.data() + buffer.size());
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        const int32_t stage = stages[i];
        ASSERT_EQ(programs[stage], owned[size_t(i)]->GetGpuProgram());
        ASSERT_EQ(parameters[stage], &owned[size_t(i)]->GetParameters());
        EXPECT_EQ(parameters[stage]->GetState(), GpuProgramParameters::kStateReady) << "made ready on the way";
        // The program reads its own values through the reported pointer.
        programs[stage]->ApplyGpuProgram(*parameters[stage], values[stage]);
        ASSERT_FALSE(Device().GetLastAppliedValues().empty());
        EXPECT_EQ(Device().GetLastAppliedValues()[0].name, PropertyNameToId(names[i]));
        EXPECT_EQ(Device().GetLastAppliedValues()[0].value, (Vector4Values{float(i + 1), 0.0f, 0.0f, 1.0f}));
    }
    // Index 0 holds no program, the hull stage holds a combined half and the domain stage was not
    // selected; all three must report null.
    for (const int32_t stage : {int32_t(kStageNone), int32_t(kStageHull), int32_t(kStageDomain)})
    {
        EXPECT_EQ(programs[stage], nullptr) << stage;
        EXPECT_EQ(parameters[stage], nullptr) << stage;
        EXPECT_EQ(values[stage], nullptr) << stage;
    }
}

TEST_F(ProgramTest, ApplyingAPassWhoseStateExistsAllocatesNothing)
{
    std::unique_ptr<RuntimeShader> shader = MakeShader("color");
    PassState& state = FirstPassState(*shader);
    const int32_t color = PropertyNameToId("_Color");
    state.GetProgram(kStageVertex)->GetSubProgram(0).GetParameters().AddVectorParam(0, 1, 4, "_Color", -1, nullptr);
    state.GetProgram(kStageVertex)->GetSubProgram(0).GetParameters().AddMatrixParam(16, 1, "_Transform", 4, 4, -1, nullptr);
    state.srcColor = {float(kBlendSrcAlpha), -1};
    state.dstColor = {float(kBlendOneMinusSrcAlpha), -1};
    state.colorWriteMask = {15.0f, -1};
    // The reference comes from the material, so state creation and the applies have to resolve a
    // property and not just a constant.
    state.stencilReference = {0.0f, PropertyNameToId("_StencilRef")};
    ShaderPropertySheet material(kMemShader);
    material.SetVector(color, {1.0f, 0.0f, 0.0f, 0.5f});
    material.SetFloat(PropertyNameToId("_StencilRef"), 3.0f);
    // The matrix exists only in the global sheet, so each apply reads values from both sheets.
    context.globalSheet.SetMatrix(PropertyNameToId("_Transform"), Matrix4x4f().SetIdentity());
    state.CreateStateObjects(Device(), 0, &material, &context.globalSheet);

    // The first apply makes the selection, the GPU program and the values buffer.
    state.Apply(Device(), 0, &material, context, shader.get());
    constexpr int kApplies = 100;
    Device().ClearCalls();
    // The device's own log is not the apply's: its room is made before counting.
    Device().ReserveCalls(kApplies * 16);
    // Read before the sanitizer counter, whose first call installs the hooks, so that nothing but
    // the applies lies between the two sanitizer readings.
    const int64_t liveBefore = CountLiveEngineAllocations();
#ifdef KOLVI_TESTS_ON_SANITIZER_ALLOCATOR
    const uint64_t madeBefore = CountSanitizerAllocations();
#endif
    for (int apply = 0; apply < kApplies; ++apply)
        state.Apply(Device(), 0, &material, context, shader.get());
#ifdef KOLVI_TESTS_ON_SANITIZER_ALLOCATOR
    // Read first after the loop, before other checks have a chance to allocate. It catches
    // temporary blocks that the live count below cannot see.
    EXPECT_EQ(CountSanitizerAllocations(), madeBefore);
#endif
    EXPECT_EQ(CountLiveEngineAllocations(), liveBefore);
    // Every apply did its work.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::ApplyGpuProgram), size_t(kApplies));
    // One blend state call per apply shows that repeated applies of the same pass are carried out,
    // so the zero allocations do not come from skipped work.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetBlendState), size_t(kApplies));
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateBlendState), 0u);
    ASSERT_EQ(Device().GetLastAppliedValues().size(), 2u);
    EXPECT_EQ(Device().GetLastAppliedValues()[0].value, (Vector4Values{1.0f, 0.0f, 0.0f, 0.5f}));
}

TEST_F(ProgramTest, TimeValuesFollowTheTimeAndClampTheDeltas)
{
    // The first delta, 0.001, lies below the lower bound and the second, 1.0, above the upper one,
    // so one update exercises both clamps.
    SetShaderTimeQuery([] { return ShaderTimeValues{4.0, 0.001f, 1.0f}; });
    const Vector4Values* vectors = Device().GetBuiltinValues().vectors;
    auto builtin = [&](const char* name) {
        // A property id carries its kind in some of its bits; masking these off leaves the index
        // into the built-in vectors. The table is read through a pointer, so each call sees the
        // latest update.
        return vectors[uint32_t(PropertyNameToId(name)) & ~kShaderPropertyKindMask];
    };
    UpdateTimeValues(Device(), 2.0f);
    // For time 2 the components are 2 / 20 = 0.1, 2, 2 * 2 = 4 and 3 * 2 = 6.
    EXPECT_EQ(builtin("_Time"), (Vector4Values{0.1f, 2.0f, 4.0f, 6.0f}));
    EXPECT_FLOAT_EQ(builtin("_SinTime").w, std::sin(2.0f));
    const Vector4Values delta = builtin("kolvi_DeltaTime");
    // 0.001 is raised to 0.005, whose reciprocal is 200; the other delta, 1.0, is lowered to 0.2.
    EXPECT_FLOAT_EQ(delta.x, 0.005f);
    EXPECT_FLOAT_EQ(delta.y, 200.0f);
    EXPECT_FLOAT_EQ(delta.z, 0.2f);
    EXPECT_EQ(builtin("kolvi_ColorSpaceGrey"), (Vector4Values{0.5f, 0.5f, 0.5f, 0.5f}));
    // A negative time reads the current time.
    UpdateTimeValues(Device(), -1.0f);
    // The query reports time 4, and 4 - 3.141593 = 0.858407: the time wrapped at pi.
    EXPECT_NEAR(builtin("_PiTime").x, 0.858407f, 1e-5f);
    // TearDown does not clear the query, so it is removed here to keep it out of later tests.
    SetShaderTimeQuery(nullptr);
}
} // namespace
} // namespace ShaderLang

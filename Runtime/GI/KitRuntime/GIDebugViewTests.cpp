// The GI debug view on the recording device: the state as the engine makes it, the selection
// over the scene's GI renderers, the overlay's placement and what is drawn without its shaders.
#include "Runtime/GI/KitRuntime/GIDebugView.h"

#include <gtest/gtest.h>

#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"
#include "Runtime/GI/KitRuntime/Testing/GISceneContent.h"

namespace
{
// The cast is unchecked, so this may be called only while the recording device is the current one.
RecordingGfxDevice& Recording()
{
    return static_cast<RecordingGfxDevice&>(GetGfxDevice());
}

TEST_F(GILightingTest, TheStateAsTheEngineMakesItDrawsNothing)
{
    // No state may be left from an earlier test, or the defaults checked below could be its
    // leftovers.
    EXPECT_FALSE(HasGIDebugViewState());
    InstallLightmapSettings();
    InitializeGIKitModule();
    ASSERT_TRUE(HasGIDebugViewState());
    GIDebugViewState& state = *GetGIDebugViewState();
    EXPECT_EQ(state.renderer, 0);
    EXPECT_EQ(state.textureType, 3);
    EXPECT_EQ(state.texture, nullptr);
    EXPECT_EQ(state.filterMode, 0);
    EXPECT_FALSE(state.autoCycle);
    EXPECT_EQ(state.interval, 2.0f);
    // Counted after initialisation, so that only calls made by DrawDebugView itself can change the
    // number. With renderer 0 it must record none.
    const size_t calls = Recording().GetCalls().size();
    GetGIKitRuntimeManager()->DrawDebugView(1024, 768);
    EXPECT_EQ(Recording().GetCalls().size(), calls);
    EXPECT_EQ(state.texture, nullptr);
    CleanupGIKitModule();
    EXPECT_FALSE(HasGIDebugViewState());
}

TEST(GIDebugViewSelection, StepsWrapAroundTheList)
{
    const struct
    {
        // Steps may be negative or longer than the list: with three entries 1 + 4 = 5 wraps to 2
        // and 1 - 4 = -3 wraps to 0. A plain C++ remainder would leave 0 - 1 at -1 instead of 2.
        int32_t index, step, expected;
    } cases[] = {{2, 1, 0}, {0, -1, 2}, {1, 4, 2}, {1, -4, 0}, {0, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StepGIDebugSelection(c.index, c.step, 3), c.expected) << c.index << " + " << c.step;
}

TEST_F(GILightingTest, SelectingTakesTheEntrysRendererAndSystem)
{
    LightmapSettings& settings = InstallLightmapSettings();
    RealtimeGISceneMapping& mapping = settings.m_RealtimeGISceneMapping;
    // Entry k pairs system hash 40 + k with renderer 700 + k, so either value alone shows which
    // entry was taken.
    for (int32_t k = 0; k < 3; ++k)
    {
        RealtimeGISystemInformation system;
        system.inputSystemHash = GITestHash(40 + uint64_t(k), 1);
        system.rendererIndex = uint32_t(k);
        system.rendererSize = 1;
        mapping.m_Systems.push_back(system);
        mapping.m_Renderers.push_back({700 + k, {1.0f, 1.0f, 0.0f, 0.0f}, k, GITestHash(70, 1)});
    }
    mapping.RebuildRendererMap();
    GIDebugViewState state;
    state.index = 2;
    // From the last entry, 2 + 1 = 3 wraps to 0, which gives renderer 700 and hash 40; the step
    // back below wraps from 0 to 2.
    SelectGIDebugSystem(state, 1);
    EXPECT_EQ(state.index, 0);
    EXPECT_EQ(state.renderer, 700);
    EXPECT_EQ(state.systemHash, GITestHash(40, 1));
    SelectGIDebugSystem(state, -1);
    EXPECT_EQ(state.renderer, 702);
    EXPECT_EQ(state.systemHash, GITestHash(42, 1));
}

TEST(GIDebugViewPlacement, TheTextureIsFittedIntoTheScreenInsideItsFrame)
{
    const GIDebugOverlayRects fitted = ComputeGIDebugOverlayRects(1024, 768, 256, 128, 1.0f);
    // The margins leave 1014 x 758. The width ratio 1014 / 256 = 3.96 is below the height ratio
    // 758 / 128 = 5.92 and wins, so the height is 128 x 3.96 = 507.
    EXPECT_EQ(fitted.texture, (GfxRect{5, 5, 1014, 507}));
    EXPECT_EQ(fitted.frame, (GfxRect{4, 4, 1016, 509}));
    // A tall texture is bound by the screen's height.
    EXPECT_EQ(ComputeGIDebugOverlayRects(1024, 768, 64, 128, 1.0f).texture, (GfxRect{5, 5, 379, 758}));
    // At scale 0 the texture's own size.
    const GIDebugOverlayRects own = ComputeGIDebugOverlayRects(1024, 768, 32, 16, 0.0f);
    EXPECT_EQ(own.texture, (GfxRect{5, 5, 32, 16}));
    // One texel on each side adds 2 to both sizes: 32 + 2 and 16 + 2.
    EXPECT_EQ(own.frame, (GfxRect{4, 4, 34, 18}));
}

// Without "Unlit/Color" neither the box nor any part of the overlay is drawn, and the world
// matrix is put back.
TEST_F(GILightingTest, WithoutTheColourShaderNothingIsDrawn)
{
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
    Matrix4x4f world;
    // Not the identity, so a matrix merely reset instead of put back would fail the check at the
    // end.
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    GetGfxDevice().SetWorldMatrix(world);
    const GfxRect viewport = GetGfxDevice().GetViewport();
    const size_t calls = Recording().GetCalls().size();
    DrawGIDebugBounds(AABB{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)});
    DrawGIDebugTexture(texture, GIDebugLayout::kDynamic, nullptr, 3, 1.0f, 1024, 768);
    size_t drawn = 0;
    // State changes are allowed, so only draw calls recorded since the count was taken are added
    // up.
    for (size_t i = calls; i < Recording().GetCalls().size(); ++i)
    {
        const GfxDeviceCall call = Recording().GetCalls()[i].call;
        drawn += call == GfxDeviceCall::BeforeDrawCall || call == GfxDeviceCall::DrawBuffers;
    }
    EXPECT_EQ(drawn, 0u);
    EXPECT_EQ(GetGfxDevice().GetWorldMatrix(), world);
    EXPECT_EQ(GetGfxDevice().GetViewport(), viewport);
}
} // namespace

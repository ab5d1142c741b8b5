// Stencil masks: the variants a mask and the graphics below it render with at each depth, their
// sharing and release through the cache, and the refusals (too deep, a base without the
// properties).
#include <gtest/gtest.h>

#include "UI/Graphics/Mask.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kMaskTestAssembly = "MaskTests.dll";

// The stencil settings a variant was made with, as its material holds them.
struct StencilSettings
{
    // SettingsOf fills these by position, so their order has to match the order of the properties
    // listed there.
    int id, operation, compare, readMask, writeMask, colorMask;
    bool operator==(const StencilSettings&) const = default;
};

// Lets a failed EXPECT_EQ print both settings field by field; it sits in the namespace of
// StencilSettings so that gtest's printer finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const StencilSettings& s)
{
    return out << "id " << s.id << " op " << s.operation << " compare " << s.compare << " read " << s.readMask
               << " write " << s.writeMask << " colours " << s.colorMask;
}

class MaskTest : public Testing::GraphicTest
{
protected:
    MaskTest() : Testing::GraphicTest(kMaskTestAssembly) {}

    static StencilSettings SettingsOf(Material* material)
    {
        // The material holds the settings as floats, so each is read by property name and cast
        // back to int before it is compared with the integer codes.
        const auto value = [material](const char* name) {
            return int(material->GetFloat(sr::String::FromUtf8(name).Get()));
        };
        using namespace UIShaderProperties;
        return {value(kStencilRef),      value(kStencilOp),         value(kStencilComp),
                value(kStencilReadMask), value(kStencilWriteMask), value(kColorMask)};
    }
    // A masking object (a graphic and a mask) under the parent.
    sr::Ref<Mask> NewMask(const char* name, GameObject* parent)
    {
        const sr::Ref<MaskedGraphic> graphic = NewGraphic(name, parent);
        graphic->SetMaterial(m_Base.Get());
        // The mask goes on the graphic's own object, the only place MaskedGraphic::HasMask looks
        // when it decides to leave the material to the mask.
        return graphic->get_gameObject()->AddComponent<Mask>();
    }
    sr::Ref<MaskedGraphic> NewMaskedGraphic(const char* name, GameObject* parent)
    {
        const sr::Ref<MaskedGraphic> graphic = NewGraphic(name, parent);
        graphic->SetMaterial(m_Base.Get());
        return graphic;
    }
    GameObject* m_Canvas = NewCanvas("canvas");
    // One base per test, given to each graphic the helpers make, so graphics with equal stencil
    // settings can end up on one shared variant.
    sr::Ref<Material> m_Base = NewStencilMaterial();
};

TEST_F(MaskTest, EachDepthWritesItsOwnBitAndTestsTheBitsAbove)
{
    // Outer is at depth 0 and owns the bit of value 1. Inner and the plain graphic are both one
    // level down: inner owns the bit of value 2, the graphic owns none.
    const sr::Ref<Mask> outer = NewMask("outer", m_Canvas);
    const sr::Ref<Mask> inner = NewMask("inner", outer->get_gameObject().Get());
    const sr::Ref<MaskedGraphic> underOuter = NewMaskedGraphic("under outer", outer->get_gameObject().Get());

    // The mask sets up its pop variant while it modifies the render material, so the render
    // material is asked for before UnmaskMaterial is read.
    const sr::Ref<Material> outerMaterial = outer->get_graphic()->GetRenderMaterial();
    EXPECT_EQ(SettingsOf(outerMaterial.Get()),
              (StencilSettings{1, kStencilOpReplace, kStencilCompareAlways, 255, 255, kColorMaskAll}));
    EXPECT_EQ(SettingsOf(outer->UnmaskMaterial().Get()),
              (StencilSettings{1, kStencilOpZero, kStencilCompareAlways, 255, 255, kColorMaskNone}));

    const sr::Ref<Material> innerMaterial = inner->get_graphic()->GetRenderMaterial();
    // Reference 3 is inner's own bit 2 plus outer's bit 1. Read mask 1 limits the test to outer's
    // bit, since inner's is not drawn yet, and write mask 3 lets Replace store both.
    EXPECT_EQ(SettingsOf(innerMaterial.Get()),
              (StencilSettings{3, kStencilOpReplace, kStencilCompareEqual, 1, 3, kColorMaskAll}));
    // The pop tests outer's bit and replaces the two bits under write mask 3 with 1: a stencil
    // value of 3 becomes 1, so inner's bit is cleared and outer's stays for what is drawn next.
    // Outer's own pop has no level above it to preserve, so it can zero everything.
    EXPECT_EQ(SettingsOf(inner->UnmaskMaterial().Get()),
              (StencilSettings{1, kStencilOpReplace, kStencilCompareEqual, 1, 3, kColorMaskNone}));
    const ::CanvasRenderer& innerRenderer = EngineOf<::CanvasRenderer>(inner->get_graphic()->GetCanvasRenderer().Get());
    EXPECT_TRUE(innerRenderer.GetHasPopInstruction());
    EXPECT_EQ(innerRenderer.GetPopMaterialCount(), 1);

    const sr::Ref<Material> graphicMaterial = underOuter->GetRenderMaterial();
    EXPECT_EQ(underOuter->StencilDepth(), 1);
    // At depth 1 the reference is (1 << 1) - 1 = 1; write mask 0 keeps the graphic from changing
    // bits that its siblings still test.
    EXPECT_EQ(SettingsOf(graphicMaterial.Get()),
              (StencilSettings{1, kStencilOpKeep, kStencilCompareEqual, 1, 0, kColorMaskAll}));
    EXPECT_TRUE(StencilMaterialCache::FindEntry(outerMaterial.Get())->useAlphaClip) << "the mask writes";
    EXPECT_FALSE(StencilMaterialCache::FindEntry(graphicMaterial.Get())->useAlphaClip) << "the graphic only tests";

    outer->set_showMaskGraphic(false);
    EXPECT_EQ(SettingsOf(outer->get_graphic()->GetRenderMaterial().Get()).colorMask, kColorMaskNone);
}

TEST_F(MaskTest, GraphicsOfOneBaseAndDepthShareOneVariantUntilBothAreDisabled)
{
    const sr::Ref<Mask> mask = NewMask("mask", m_Canvas);
    const sr::Ref<MaskedGraphic> first = NewMaskedGraphic("first", mask->get_gameObject().Get());
    const sr::Ref<MaskedGraphic> second = NewMaskedGraphic("second", mask->get_gameObject().Get());
    // The frame renders both graphics once, so each already holds a count before the direct
    // requests below.
    Frame();

    const sr::Ref<Material> shared = first->GetRenderMaterial();
    EXPECT_EQ(second->GetRenderMaterial().Get(), shared.Get());
    const sr::Ref<StencilMaterialEntry> entry = StencilMaterialCache::FindEntry(shared.Get());
    ASSERT_TRUE(entry);
    // A request adds a count before it gives back the graphic's earlier one, so the count goes 2,
    // 3, 2 for each graphic in turn.
    EXPECT_EQ(entry->count, 2) << "each asked again, each gave its earlier count back";

    first->set_enabled(false);
    EXPECT_EQ(entry->count, 1);
    EXPECT_TRUE(StencilMaterialCache::FindEntry(shared.Get()));
    // Taken as a difference, so destroys made earlier do not enter the result.
    const int destroysBefore = ScriptApiTesting::g_DestroyCalls;
    second->set_enabled(false);
    EXPECT_FALSE(StencilMaterialCache::FindEntry(shared.Get())) << "the last holder let go";
    EXPECT_EQ(ScriptApiTesting::g_DestroyCalls - destroysBefore, 1);
}

TEST_F(MaskTest, AMaskWithADisabledGraphicDoesNotCountTowardsTheDepth)
{
    const sr::Ref<Mask> outer = NewMask("outer", m_Canvas);
    const sr::Ref<Mask> inner = NewMask("inner", outer->get_gameObject().Get());
    const sr::Ref<MaskedGraphic> graphic = NewMaskedGraphic("graphic", inner->get_gameObject().Get());
    graphic->GetRenderMaterial();
    EXPECT_EQ(graphic->StencilDepth(), 2);

    inner->get_graphic()->set_enabled(false);
    // The depth is counted again only when a material is requested after the stencil was marked
    // dirty, so both calls come before the check.
    graphic->RefreshStencil();
    graphic->GetRenderMaterial();
    EXPECT_EQ(graphic->StencilDepth(), 1);

    graphic->set_maskable(false);
    EXPECT_EQ(graphic->GetRenderMaterial().Get(), m_Base.Get()) << "a graphic that masks do not affect";
}

TEST_F(MaskTest, TheNinthNestedMaskLogsAnErrorAndKeepsTheBaseMaterial)
{
    GameObject* parent = m_Canvas;
    sr::Ref<Mask> masks[9];
    for (int depth = 0; depth < 9; ++depth)
    {
        // Each mask becomes the parent of the next, so masks[i] has i masks above it.
        masks[depth] = NewMask("mask", parent);
        parent = masks[depth]->get_gameObject().Get();
    }
    m_Log.Clear();
    // The mask's own bit, 1 << 7 = 128, plus the 127 of the seven levels above it gives 255, which
    // uses up the eight bits of kMaxStencilDepth; masks[8] would need a ninth.
    EXPECT_EQ(SettingsOf(masks[7]->get_graphic()->GetRenderMaterial().Get()).id, 255) << "depth 7: every bit";
    EXPECT_TRUE(m_Log.GetMessages().empty());
    EXPECT_EQ(masks[8]->get_graphic()->GetRenderMaterial().Get(), m_Base.Get());
    const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, kLogTypeError);
}

TEST_F(MaskTest, ABaseLackingOnlyTheWriteMaskIsReturnedWithAWarning)
{
    const sr::Ref<Material> lacking = NewStencilMaterial(UIShaderProperties::kStencilWriteMask);
    m_Log.Clear();
    EXPECT_EQ(StencilMaterialCache::Add(lacking.Get(), 1, kStencilOpKeep, kStencilCompareEqual, kColorMaskAll, 1, 0).Get(),
              lacking.Get());
    const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, kLogTypeWarning);
    EXPECT_NE(messages[0].message.find(UIShaderProperties::kStencilWriteMask), std::string::npos) << messages[0].message;
    EXPECT_EQ(StencilMaterialCache::EntryCount(), 0);

    EXPECT_EQ(StencilMaterialCache::Add(m_Base.Get(), 0, kStencilOpKeep, kStencilCompareAlways, kColorMaskAll).Get(),
              m_Base.Get())
        << "id 0 writing every colour needs no variant";
    // MaskedGraphic stores whatever Add returned, which can be the base itself, and later hands it
    // to Remove, so Remove has to accept a material that has no entry.
    StencilMaterialCache::Remove(m_Base.Get());
    EXPECT_EQ(StencilMaterialCache::EntryCount(), 0) << "a material the cache does not hold is passed over";
}

} // namespace KolviEngine::UI

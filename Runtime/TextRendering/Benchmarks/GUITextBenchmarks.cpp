// 1,000 screen texts drawn through one GUI layer render on the OpenGL ES device beside the same
// cached layout meshes drawn straight with the same matrices and material (the peer): what the
// layer, the font and material resolution and the cache lookup add per text. Each text is distinct
// ("T0" to "T999"), so every lookup walks the cache. Each iteration waits for the device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Benchmarks/BuiltinShadersBenchmarkSetup.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;

constexpr int32_t kTextCount = 1000;
constexpr int32_t kTargetSize = 256;
// The vertex streams the peer hands to the draw call: position, colour and one set of texture
// coordinates.
constexpr uint32_t kTextChannels =
    ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);

// Frame 1 throughout: the cached layouts stay.
class FixedFrame final : public ITimeClocks
{
public:
    double GetFixedStepTime() const override { return 0; }
    double GetFrameClockTime() const override { return 0; }
    double GetCurTime() const override { return 0; }
    int32_t GetFrameCount() const override { return 1; }
};

void RegisterGUITextBenchmarkClasses(ClassRegistry& registry)
{
    RegisterBuiltinShaderBenchmarkClasses(registry);
    RegisterTextRenderingClasses(registry);
}

// The scene both benchmarks run on. When the setup isn't ready the constructor returns early and
// leaves the layer null, which each benchmark tests before it goes on.
struct TextScene
{
    BuiltinShadersBenchmarkSetup setup{&RegisterGUITextBenchmarkClasses};
    FixedFrame frames;
    RenderTexture* target = nullptr;
    GUILayer* layer = nullptr;
    Font* font = nullptr;
    Material* material = nullptr;
    std::vector<GUIText*> texts;

    TextScene()
    {
        if (!setup.IsReady())
            return;
        // The clock is installed before anything is laid out, so all cached layouts belong to the
        // same frame.
        SetTimeClocks(&frames);
        target = CreateObject<RenderTexture>(kMemBaseObject);
        target->Reset();
        target->SetWidth(kTargetSize);
        target->SetHeight(kTargetSize);
        target->SetDepthFormat(RenderTexture::kDepthFormatNone);
        target->AwakeFromLoad(kDefaultAwakeFromLoad);
        target->Create();
        font = &texttest::MakeGridFont();
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        texture.InitTexture(4, 4, kTexFormatRGBA32, 0);
        // A 4 by 4 texture has 16 texels, all opaque white.
        const std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
        texture.SetPixels32(0, texels.data(), 16);
        texture.Apply(false, false);
        auto* shader = dynamic_cast<Shader*>(GetBuiltinResources()->GetResource(kClassID_Shader, "Font.shader"));
        material = Material::CreateMaterial(shader, 0);
        material->SetTexture(PropertyNameToId("_MainTex"), &texture);
        // The texts get a font but no material of their own, so this one is found through the
        // font.
        font->m_DefaultMaterial = PPtr<Material>(material);
        Kolvi::GameObject& eye = CreateGameObject("Eye", {"Transform", "Camera", "GUILayer"});
        eye.QueryComponent<Camera>()->SetTargetTexture(PPtr<RenderTexture>(target->GetInstanceID()));
        layer = eye.QueryComponent<GUILayer>();
        for (int32_t index = 0; index < kTextCount; ++index)
        {
            Kolvi::GameObject& owner = CreateGameObject("Label", {"Transform", "GUIText"});
            // Spreads the labels over a grid of 32 columns in the 0 to 1 range. Label 33 sits at
            // (1/32, 1/32) and the last, 999, at (7/32, 31/32); 1,000 texts fit the 1,024 cells,
            // so no two share a place.
            owner.QueryTransform()->SetLocalPosition(
                Vector3f(float(index % 32) / 32.0f, float(index / 32 % 32) / 32.0f, 0.0f));
            GUIText& text = *owner.QueryComponent<GUIText>();
            text.SetFont(font);
            text.SetText("T" + std::to_string(index));
            texts.push_back(&text);
        }
        RenderTexture::SetActive(target);
        // One render outside the timing fills the layout cache, so the measured loops meet texts
        // that are already laid out.
        layer->RenderGUILayer();
    }
    ~TextScene()
    {
        // This runs before the members are destroyed, so the cached meshes go while the object
        // model still stands. The clock is taken back because it points at the frames member,
        // which is about to go.
        TextRenderingPrivate::ClearTextMeshGenerators();
        SetTimeClocks(nullptr);
    }
};

void BM_GUITextLayerRender(benchmark::State& state)
{
    TextScene scene;
    if (!scene.layer)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    for (auto _ : state)
    {
        scene.layer->RenderGUILayer();
        // Waiting inside the loop counts the device's work as well, not just the time to issue the
        // calls.
        scene.setup.Device().FinishRendering();
    }
    // Counted in texts, 1,000 for each iteration, so both benchmarks report comparable rates per
    // text.
    state.SetItemsProcessed(state.iterations() * kTextCount);
}
BENCHMARK(BM_GUITextLayerRender)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: each text's cached mesh drawn with its view matrix, computed beforehand.
void BM_GUITextCachedMeshesDirect(benchmark::State& state)
{
    TextScene scene;
    if (!scene.layer)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    struct Draw
    {
        // Resolved once before the timing starts, so the loop pays for no lookup. The pointer
        // stays good while the cache is kept, which is until the scene is destroyed.
        Mesh* mesh;
        Matrix4x4f view;
    };
    std::vector<Draw> draws;
    for (GUIText* text : scene.texts)
    {
        const std::u16string units = TextRenderingPrivate::TextUnitsOfUTF8(text->GetText());
        TextRenderingPrivate::TextMeshRequest request;
        // The request holds a bare pointer into the string, so the string must outlive the lookup.
        // The length counts UTF-16 units, not bytes.
        request.text = units.data();
        request.length = int32_t(units.size());
        request.font = scene.font;
        request.richText = true;
        request.pixelCorrect = true;
        request.color = ColorRGBA32(255, 255, 255, 255);
        // The fields set above have to match what the layer asks for; otherwise this makes another
        // layout and the two benchmarks no longer draw the same meshes.
        const TextRenderingPrivate::TextMeshGenerator* entry = TextRenderingPrivate::GetTextMeshGenerator(request);
        const Vector3f position = text->GetGameObject().QueryTransform()->GetPosition();
        const Vector2f origin = TextRenderingPrivate::GetBlockOrigin(*entry, true);
        Matrix4x4f view;
        // Adding 0.5 and taking the floor rounds to the nearest whole pixel. Grid steps are 256 /
        // 32 = 8 pixels, so label 999 at (7/32, 31/32) lands on (56, 248).
        view.SetTranslate(Vector3f(std::floor(position.x * kTargetSize + 0.5f), std::floor(position.y * kTargetSize + 0.5f), 0.0f));
        view.Scale(Vector3f(1.0f, -1.0f, 1.0f));
        // The y axis has just been flipped, so the block origin's y goes in negated.
        view.Translate(Vector3f(origin.x, -origin.y, 0.0f));
        draws.push_back({entry->mesh.Dereference(), view});
    }
    GfxDevice& device = scene.setup.Device();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    RenderTexture::SetActive(scene.target);
    // One unit is one pixel of the 256 by 256 target. Projection and world matrix are set once,
    // because only the view changes from text to text.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, float(kTargetSize), float(kTargetSize)), device, true, false);
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    for (auto _ : state)
    {
        for (const Draw& draw : draws)
        {
            device.SetViewMatrix(draw.view);
            // The passes are applied inside the text loop, so the peer also pays for setting up
            // the material 1,000 times an iteration. A pass that yields no channels is skipped, as
            // there is nothing to bind the mesh to.
            ForEachSelectedPass(*scene.material, kAllMaterialPasses, context, [&](const ChannelAssignments* channels) {
                if (channels)
                    DrawMeshWithDynamicBuffer(*channels, *draw.mesh, kTextChannels);
            });
        }
        // The same wait as in the layer's benchmark, so the difference between the two is the
        // layer's own cost.
        device.FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kTextCount);
}
BENCHMARK(BM_GUITextCachedMeshesDirect)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

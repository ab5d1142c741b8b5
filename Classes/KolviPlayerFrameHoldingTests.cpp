// Frame holding in the whole player: the test writes a bundle whose level0 holds a camera at the
// origin looking along +z and clearing to black, a quad at z 5 in a flat red and, beside it at
// z 4, a white 64 x 64 sprite in the default sprite material. The real shell runs it in this
// process with frame holding on, as the player is shipped. Once it stands still the player holds
// its frames; a frame drawn with holding switched off shows the same pixels as the held one. Then
// each kind of change the player notes is made in turn while frames are held: the frame after it
// is drawn and shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/PresentedFrameTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerframeholdingtest
{
constexpr int32_t kSpriteSide = 64;
const Vector3f kQuadCentre(-1.0f, 0.0f, 5.0f);
const Vector3f kSpriteCentre(0.8f, 0.0f, 4.0f);
// The frame whose held image is compared with a drawn one, and the frame of the first change;
// one change every kChangeSpacing frames after it, so that holding starts again between them.
constexpr uint64_t kComparedFrame = 40;
constexpr uint64_t kFirstChangeFrame = 50;
constexpr uint64_t kChangeSpacing = 10;

const std::string kFlatColourShader =
    "Shader \"Kolvi/Test/FlatColour\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
    " SubShader {\n  Pass { Cull Off\n  " +
    ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n}\n"
                "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n"
                "void main() {\n  gl_FragColor = _Color;\n}\n#endif\n") +
    "  }\n }\n}\n";

std::string WriteHoldingBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    PlayerDataDescription description = MinimalPlayerData();
    auto assets = std::make_shared<LevelQuadAndSprite>();
    std::string error =
        AddLevelMaterial(description, "FlatColour", kFlatColourShader, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), assets);
    if (!error.empty())
        return error;
    description.levelObjects.push_back({"Mesh", 3, [assets](Object& object) {
                                            assets->quad = &static_cast<Mesh&>(object);
                                            FillFacingQuad(*assets->quad);
                                        }});
    AddLevelWhiteSprite(description, 4, 5, kSpriteSide, assets->white);
    AddLevelCameraQuadAndSprite(description, assets, kQuadCentre, kSpriteCentre, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    return WriteTestBundle(description, bundle);
}

template <class T>
T* FirstOfClass(int32_t classID)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfClass(classID, found, false);
    return found.empty() ? nullptr : static_cast<T*>(found[0]);
}

Transform* QuadTransform()
{
    MeshRenderer* renderer = FirstOfClass<MeshRenderer>(kClassID_MeshRenderer);
    return renderer ? renderer->GetGameObject().QueryTransform() : nullptr;
}

// One kind of change: made after one frame, the frame after it must be drawn and show `expected`
// at `where` (nothing checked there when `where` is null: the change shows nothing by itself).
struct ChangeCase
{
    const char* name;
    std::function<bool()> make;
    const Vector3f* where;
    PresentedPixel expected;
};

std::vector<ChangeCase> ChangeCases()
{
    static const Vector3f kCorner(-100.0f, 57.0f, 100.0f);
    return {
        {"a shader value",
         [] {
             MeshRenderer* renderer = FirstOfClass<MeshRenderer>(kClassID_MeshRenderer);
             Material* material = renderer ? renderer->GetMaterial(0).Dereference() : nullptr;
             if (material)
                 material->SetColor(PropertyNameToId("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
             return material != nullptr;
         },
         &kQuadCentre, {0, 255, 0, 255}},
        {"a transform moved away",
         [] {
             Transform* transform = QuadTransform();
             if (transform)
                 transform->SetPosition(kQuadCentre + Vector3f(0.0f, 20.0f, 0.0f));
             return transform != nullptr;
         },
         &kQuadCentre, {0, 0, 0, 255}},
        {"a transform moved back",
         [] {
             Transform* transform = QuadTransform();
             if (transform)
                 transform->SetPosition(kQuadCentre);
             return transform != nullptr;
         },
         &kQuadCentre, {0, 255, 0, 255}},
        {"a renderer leaving",
         [] {
             MeshRenderer* renderer = FirstOfClass<MeshRenderer>(kClassID_MeshRenderer);
             if (renderer)
                 renderer->SetEnabled(false);
             return renderer != nullptr;
         },
         &kQuadCentre, {0, 0, 0, 255}},
        {"a renderer entering",
         [] {
             MeshRenderer* renderer = FirstOfClass<MeshRenderer>(kClassID_MeshRenderer);
             if (renderer)
                 renderer->SetEnabled(true);
             return renderer != nullptr;
         },
         &kQuadCentre, {0, 255, 0, 255}},
        {"a sprite renderer's colour",
         [] {
             SpriteRenderer* renderer = FirstOfClass<SpriteRenderer>(kClassID_SpriteRenderer);
             if (renderer)
                 renderer->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
             return renderer != nullptr;
         },
         &kSpriteCentre, {255, 0, 0, 255}},
        {"a texture upload",
         [] {
             SpriteRenderer* renderer = FirstOfClass<SpriteRenderer>(kClassID_SpriteRenderer);
             Sprite* sprite = renderer ? renderer->GetSprite() : nullptr;
             Texture2D* texture = sprite ? sprite->GetRenderData().GetTexture() : nullptr;
             if (!texture)
                 return false;
             std::vector<ColorRGBA32> pixels(size_t(kSpriteSide * kSpriteSide), ColorRGBA32(128, 128, 128, 255));
             texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
             texture->Apply(false, false);
             return true;
         },
         &kSpriteCentre, {128, 0, 0, 255}},
        {"a camera's background",
         [] {
             Camera* camera = FirstOfClass<Camera>(kClassID_Camera);
             if (camera)
                 camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
             return camera != nullptr;
         },
         &kCorner, {0, 0, 255, 255}},
        {"a key pressed",
         [] {
             InputManager* input = GetInputManagerPtr();
             if (input)
                 input->SetKeyState(StringToKey("space"), true);
             return input != nullptr;
         },
         nullptr, {}},
    };
}

bool IsNear(const PresentedPixel& actual, const PresentedPixel& expected)
{
    for (size_t channel = 0; channel < 3; ++channel)
        if (std::abs(int(actual[channel]) - int(expected[channel])) > 1)
            return false;
    return true;
}

// Writes the still level's bundle into the folder; "" when the bundle could not be written or the
// player as shipped does not hold frames (the runs use its default).
std::string HoldingBundleIn(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WriteHoldingBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return "";
    }
    if (!IsFrameHolding())
    {
        std::fprintf(stderr, "frame holding is off by default\n");
        return "";
    }
    return bundle;
}

int RunHoldingInFolder(const std::string& folder)
{
    const std::string bundle = HoldingBundleIn(folder);
    if (bundle.empty())
        return 2;
    const std::vector<ChangeCase> cases = ChangeCases();
    const uint64_t frames = kFirstChangeFrame + kChangeSpacing * cases.size();
    int failure = 0;
    uint64_t heldBefore = 0;
    EAGLPresentedImage held;
    const auto fail = [&failure](int code, const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        if (failure == 0)
            failure = code;
    };
    const auto eachFrame = [&](uint64_t frame) {
        const uint64_t heldFrames = GetPlayerLoopState().heldFrames;
        if (frame == kComparedFrame)
        {
            std::fprintf(stderr, "held %llu of %llu frames\n", (unsigned long long)heldFrames,
                         (unsigned long long)frame);
            if (heldFrames < kComparedFrame / 2)
                fail(4, "the still level was not held");
            held = MainDisplayPresentedImage();
            SetFrameHolding(false);
        }
        else if (frame == kComparedFrame + 1)
        {
            const EAGLPresentedImage drawn = MainDisplayPresentedImage();
            if (heldFrames != heldBefore || drawn.width <= 2 || drawn.rgba != held.rgba)
                fail(5, "the drawn frame differs from the held one");
            SetFrameHolding(true);
        }
        else if (frame >= kFirstChangeFrame && (frame - kFirstChangeFrame) % kChangeSpacing == 0 &&
                 (frame - kFirstChangeFrame) / kChangeSpacing < cases.size())
        {
            const ChangeCase& change = cases[(frame - kFirstChangeFrame) / kChangeSpacing];
            if (heldFrames == heldBefore)
                fail(6, std::string("nothing was held before ") + change.name);
            if (!change.make())
                fail(7, std::string("could not make ") + change.name);
        }
        else if (frame > kFirstChangeFrame && (frame - kFirstChangeFrame) % kChangeSpacing == 1)
        {
            const ChangeCase& change = cases[(frame - kFirstChangeFrame) / kChangeSpacing];
            const EAGLPresentedImage image = MainDisplayPresentedImage();
            bool shown = heldFrames == heldBefore && image.width > 2;
            if (shown && change.where)
            {
                const auto [x, y] = PresentedPixelOfPoint(image, *change.where);
                const PresentedPixel actual = PresentedPixelAt(image, std::clamp(x, 0, image.width - 1),
                                                               std::clamp(y, 0, image.height - 1));
                std::fprintf(stderr, "%s: %d %d %d\n", change.name, actual[0], actual[1], actual[2]);
                shown = IsNear(actual, change.expected);
            }
            if (!shown)
                fail(8, std::string("the frame after ") + change.name + " was not drawn with it");
        }
        heldBefore = heldFrames;
    };
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, frames, eachFrame, last);
    if (!drawn || *drawn != frames)
        return 3;
    if (!IsFrameHolding())
        fail(9, "holding switched itself off");
    if (failure == 0)
        std::fprintf(stderr, "every change drawn\n");
    return failure;
}

// Submits the quad to the camera again after every frame, as a canvas submits its renderers: each
// frame, drawn or held, leaves the camera's list empty, so that the drawn frame after held ones
// does not draw the quad once for every frame held.
int RunSubmittingInFolder(const std::string& folder)
{
    const std::string bundle = HoldingBundleIn(folder);
    if (bundle.empty())
        return 2;
    constexpr uint64_t kFrames = 80;
    size_t mostLeft = 0;
    const auto eachFrame = [&mostLeft](uint64_t) {
        Camera* camera = FirstOfClass<Camera>(kClassID_Camera);
        MeshRenderer* renderer = FirstOfClass<MeshRenderer>(kClassID_MeshRenderer);
        MeshFilter* filter = renderer ? renderer->GetGameObject().QueryComponent<MeshFilter>() : nullptr;
        Transform* transform = QuadTransform();
        if (!camera || !filter || !transform)
            return;
        mostLeft = std::max(mostLeft, camera->GetIntermediateRenderers().GetCount());
        CreateMeshIntermediateRenderer(transform->GetLocalToWorldMatrix(), filter->GetSharedMesh(),
                                       renderer->GetMaterialID(0), 0, 0, false, 0, camera);
    };
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, kFrames, eachFrame, last);
    if (!drawn || *drawn != kFrames)
        return 3;
    const uint64_t held = GetPlayerLoopState().heldFrames;
    std::fprintf(stderr, "held %llu of %llu frames, at most %zu submissions left after a frame\n",
                 (unsigned long long)held, (unsigned long long)kFrames, mostLeft);
    if (held < kFrames / 2)
        return 4;
    if (mostLeft != 0)
        return 5;
    std::fprintf(stderr, "every submission dropped\n");
    return 0;
}

[[noreturn]] void RunHolding(const std::string& folder)
{
    std::_Exit(RunHoldingInFolder(folder));
}

TEST(KolviPlayerFrameHoldingDeathTest, AHeldFrameEqualsADrawnOneAndEachKindOfChangeIsDrawnTheFrameAfter)
{
    TemporaryFolder folder("player-frame-holding");
    EXPECT_EXIT(RunHolding(folder.Path()), testing::ExitedWithCode(0), "every change drawn");
}
TEST(KolviPlayerFrameHoldingDeathTest, AHeldFrameDropsWhatWasSubmittedToTheCameraForItAsADrawnOneDoes)
{
    TemporaryFolder folder("player-frame-holding-submitted");
    EXPECT_EXIT(std::_Exit(RunSubmittingInFolder(folder.Path())), testing::ExitedWithCode(0), "every submission dropped");
}
} // namespace playerframeholdingtest

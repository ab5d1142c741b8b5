#pragma once
// What the whole-player drawing tests share: a bundle (the demo's or one of the test's) run in this
// process until a number of drawn frames, with the layer's last presented image kept, pixels read
// from that image, and the textures' image fixtures.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataFolder.h"
#include "Content/ShaderWriter.h"
#include "Content/Tool/BuiltinFont.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/GoldenImage/GoldenImage.h"

using PresentedPixel = std::array<uint8_t, 4>;

// A test level's shader and the material of it, known once the level has loaded.
struct LevelMaterial
{
    Shader* shader = nullptr;
    Material* material = nullptr;
};

// Adds to the level a shader compiled from its ShaderLang text (local identifier 1) and a material
// of it (2) whose "_Color" is the given colour, filling the record as they load; "" on success,
// else the shader's compile error.
inline std::string AddLevelMaterial(PlayerDataDescription& description, const std::string& shaderName,
                                    const std::string& shaderText, const ColorRGBAf& color,
                                    const std::shared_ptr<LevelMaterial>& loaded)
{
    PlayerDataObject shader;
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    std::string error = MakeShaderObject(shaderName, shaderText, 1, shader);
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
    if (!error.empty())
        return error;
    shader.AddConfigureStep([loaded](Object& object) { loaded->shader = &static_cast<Shader&>(object); });
    description.levelObjects.push_back(shader);
    description.levelObjects.push_back({"Material", 2, [loaded, color](Object& object) {
                                            Material& material = static_cast<Material&>(object);
                                            material.SetShader(loaded->shader);
                                            material.SetSavedColor(PropertyNameToId("_Color"), color);
                                            loaded->material = &material;
                                        }});
    return "";
}

// Identity world, view and projection, so vertices are given in clip space, and the material's
// first pass set; null when the pass does not apply.
inline const ChannelAssignments* SetClipSpacePass(GfxDevice& device, Material& material, PassApplyContext& context)
{
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    return material.SetPass(0, context, 0);
}

// A test level's white texture and the sprite of it, known once the level has loaded.
struct LevelSprite
{
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
};

// Adds to the level a white side x side RGBA texture and a sprite of all of it (centre pivot, 100
// pixels per unit), filling the record as they load.
inline void AddLevelWhiteSprite(PlayerDataDescription& description, int64_t textureIdentifier,
                                int64_t spriteIdentifier, int32_t side, const std::shared_ptr<LevelSprite>& loaded)
{
    description.levelObjects.push_back({"Texture2D", textureIdentifier, [loaded, side](Object& object) {
                                            Texture2D& texture = static_cast<Texture2D&>(object);
                                            texture.InitTexture(side, side, kTexFormatRGBA32, 0);
                                            std::vector<ColorRGBA32> pixels(size_t(side * side),
                                                                            ColorRGBA32(255, 255, 255, 255));
                                            texture.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
                                            loaded->texture = &texture;
                                        }});
    description.levelObjects.push_back({"Sprite", spriteIdentifier, [loaded, side](Object& object) {
                                            Sprite& sprite = static_cast<Sprite&>(object);
                                            sprite.Initialize(loaded->texture, Rectf(0, 0, float(side), float(side)),
                                                              Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                                                              Vector4f(0, 0, 0, 0), false, 100.0f);
                                            loaded->sprite = &sprite;
                                        }});
}

// A 2 x 2 quad around its origin facing -z, towards the camera.
inline bool FillFacingQuad(Mesh& mesh)
{
    const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    return mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
}

// A level's material, its quad mesh and its white sprite, known once the level has loaded.
struct LevelQuadAndSprite : LevelMaterial
{
    Mesh* quad = nullptr;
    std::shared_ptr<LevelSprite> white = std::make_shared<LevelSprite>();
};

// Adds a camera at the origin looking along +z and clearing to black (identifier 10), a quad at
// quadCentre drawing the assets' mesh in their material (20) and a sprite at spriteCentre drawing
// their white sprite tinted spriteColour in the default sprite material (30).
inline void AddLevelCameraQuadAndSprite(PlayerDataDescription& description,
                                        const std::shared_ptr<LevelQuadAndSprite>& assets,
                                 const Vector3f& quadCentre, const Vector3f& spriteCentre,
                                 const ColorRGBAf& spriteColour)
{
    description.levelGameObjects.push_back({10, "Main Camera", {"Transform", "Camera"}, [](Kolvi::GameObject& object) {
                                                object.QueryComponent<Camera>()->SetBackgroundColor(
                                                    ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
                                            }});
    description.levelGameObjects.push_back(
        {20, "Quad", {"Transform", "MeshFilter", "MeshRenderer"}, [assets, quadCentre](Kolvi::GameObject& object) {
             object.QueryTransform()->SetPosition(quadCentre);
             object.QueryComponent<MeshFilter>()->SetSharedMesh(assets->quad);
             MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
             renderer.SetMaterialCount(1);
             renderer.SetMaterialPPtr(0, PPtr<Material>(assets->material));
         }});
    const int32_t spriteMaterial = description.ReferToObjectInFile(
        BuiltinResources::kResourcePath, GetListedResourceIdentifier(kClassID_Material, "Sprites-Default.mat"));
    description.levelGameObjects.push_back(
        {30, "Sprite", {"Transform", "SpriteRenderer"},
         [assets, spriteMaterial, spriteCentre, spriteColour](Kolvi::GameObject& object) {
             object.QueryTransform()->SetPosition(spriteCentre);
             SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
             renderer.SetSprite(assets->white->sprite);
             renderer.SetColor(spriteColour);
             renderer.SetMaterialCount(1);
             renderer.SetMaterialPPtr(0, PPtr<Material>(spriteMaterial));
         }});
}

// The main display's last presented image (empty without one).
inline EAGLPresentedImage MainDisplayPresentedImage()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main && main->surfaceGLES() ? main->surfaceGLES()->layer->GetPresentedImage() : EAGLPresentedImage{};
}

// The pixel a point in front of a camera at the origin looking along +z (60 degree vertical field
// of view) lands on, rows top first.
inline std::pair<int32_t, int32_t> PresentedPixelOfPoint(const EAGLPresentedImage& image, const Vector3f& point)
{
    constexpr float kTanHalfFieldOfView = 0.57735027f;
    const float aspect = float(image.width) / float(image.height);
    const float x = point.x / (point.z * kTanHalfFieldOfView * aspect);
    const float y = point.y / (point.z * kTanHalfFieldOfView);
    return {int32_t((x + 1.0f) * 0.5f * float(image.width)), int32_t((1.0f - y) * 0.5f * float(image.height))};
}

// Adds a white directional light of the given intensity shining along +z (its identity rotation).
inline void AddLevelSun(PlayerDataDescription& description, int64_t identifier, float intensity)
{
    description.levelGameObjects.push_back({identifier, "Sun", {"Transform", "Light"}, [intensity](Kolvi::GameObject& object) {
                                                Light& light = *object.QueryComponent<Light>();
                                                const_cast<SharedLightData&>(light.GetLightData()).m_Type =
                                                    kLightDirectional;
                                                light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
                                                light.SetIntensity(intensity);
                                            }});
}

// Writes the description as a bundle folder with the demo bundle's "Info.plist"; "" on success.
inline std::string WriteTestBundle(const PlayerDataDescription& description, const std::string& bundle)
{
    const std::string error = WriteBundleDataInEnvironment(description, bundle);
    if (!error.empty())
        return error;
    std::error_code failed;
    std::filesystem::copy_file(std::filesystem::path(KOLVI_DEMO_BUNDLE_PATH) / "Info.plist",
                               std::filesystem::path(bundle) / "Info.plist", failed);
    return failed ? "no Info.plist: " + failed.message() : "";
}

// The RGBA pixel of the image at x, y (rows top first).
inline PresentedPixel PresentedPixelAt(const EAGLPresentedImage& image, int32_t x, int32_t y)
{
    const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// Every channel within 1.
inline bool IsPresentedPixelNear(const PresentedPixel& actual, const PresentedPixel& expected)
{
    for (size_t channel = 0; channel < 4; ++channel)
        if (std::abs(int(actual[channel]) - int(expected[channel])) > 1)
            return false;
    return true;
}

// True when the image shows `expected` at the centre of its upper left quarter and not at the
// centre of its lower right one; both pixels go to standard error after `what`.
inline bool ShowsPixelInUpperLeftQuarterOnly(const EAGLPresentedImage& image, const PresentedPixel& expected,
                                             const std::string& what)
{
    const PresentedPixel inside = PresentedPixelAt(image, image.width / 4, image.height / 4);
    const PresentedPixel outside = PresentedPixelAt(image, image.width * 3 / 4, image.height * 3 / 4);
    std::fprintf(stderr, "%s, inside %d %d %d %d, outside %d %d %d %d\n", what.c_str(), inside[0], inside[1],
                 inside[2], inside[3], outside[0], outside[1], outside[2], outside[3]);
    return IsPresentedPixelNear(inside, expected) && !IsPresentedPixelNear(outside, expected);
}

// The bytes of one of the textures' image fixtures (empty when it is missing).
inline std::vector<uint8_t> ReadImageFixture(const char* name)
{
    std::ifstream file(std::string(KOLVI_IMAGE_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the bundle until the drawn frame count reaches frames, calling eachFrame with every drawn
// frame's number (1 first); the frames drawn, or none when the bundle does not open. The last
// image is the main display's presented image of that frame (empty when there is none).
inline std::optional<uint64_t> RunBundleUntilDrawnFrame(const std::string& bundle, uint64_t frames,
                                                        const std::function<void(uint64_t)>& eachFrame,
                                                        EAGLPresentedImage& last)
{
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        ++drawnFrames;
        if (eachFrame)
            eachFrame(drawnFrames);
        if (drawnFrames != frames)
            return;
        if (DisplayConnection* main = DisplayManager::Instance().mainDisplay(); main && main->surfaceGLES())
            last = main->surfaceGLES()->layer->GetPresentedImage();
        uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(bundle))
        return std::nullopt;
    return drawnFrames;
}

// The same on the demo bundle.
inline std::optional<uint64_t> RunDemoUntilDrawnFrame(uint64_t frames, const std::function<void(uint64_t)>& eachFrame,
                                                      EAGLPresentedImage& last)
{
    return RunBundleUntilDrawnFrame(KOLVI_DEMO_BUNDLE_PATH, frames, eachFrame, last);
}

// Writes a bundle into the folder's "Bundle" with writeBundle (which returns "" on success), runs
// it as above and writes the last presented image into the folder as fileName, reporting the
// frames drawn and the image's size to standard error. 0 with the image in last, else what failed
// as an exit code: 2 the bundle, 3 fewer frames drawn, 4 no image, 5 the PNG.
inline int RunBundleAndWritePresentedImage(const std::string& folder,
                                           const std::function<std::string(const std::string&)>& writeBundle,
                                           uint64_t frames, const std::function<void(uint64_t)>& eachFrame,
                                           const std::string& fileName, EAGLPresentedImage& last)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = writeBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, frames, eachFrame, last);
    if (!drawn || *drawn != frames)
        return 3;
    if (last.width <= 2 || last.height <= 2)
        return 4;
    if (!WritePNG(folder + "/" + fileName, GoldenImage{last.width, last.height, last.rgba}).empty())
        return 5;
    std::fprintf(stderr, "frames %llu, %dx%d\n", (unsigned long long)*drawn, last.width, last.height);
    return 0;
}

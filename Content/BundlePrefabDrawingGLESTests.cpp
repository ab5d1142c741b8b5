// A table bundle's drawn prefab over the built-in resources: the bundle writer keeps its mesh
// filter's and renderer's references to the built-in mesh and lit material as the file's
// externals, so the prefab loaded through the bundle loader and instantiated draws them on the
// OpenGL ES device (Mesa's software rasteriser), read back from the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Content/BuiltinResourcesTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Runtime/Serialize/Cloning/CloneObject.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Testing/LogCapture.h"

namespace
{
// Both identifiers lie below kFirstHiddenShaderIdentifier (1000), from which the hidden shaders
// are numbered, so the two added objects cannot take a hidden shader's place.
constexpr int64_t kFeltMesh = 900;
constexpr int64_t kFeltMaterial = 901;
constexpr const char* kBundleName = "games/101/extra";
// Neither the clear colour, the error shader's magenta nor the default white.
const ColorRGBAf kFeltColour(0.0f, 1.0f, 0.0f, 1.0f);
// kFeltColour in bytes, 1.0 becoming 255; change the two together.
const glestest::Pixel kFeltPixel = {0, 255, 0, 255};

void RegisterBundleDrawingClasses(ClassRegistry& registry)
{
    // The drawing classes alone do not suffice here: loading a bundle also has to create an
    // AssetBundle object.
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    AssetBundle::RegisterClass(registry);
}

// A square of half a unit around the origin, facing the camera, with texture coordinates.
void FillSquare(Mesh& mesh)
{
    // The corners run bottom left, top left, top right, bottom right, and the texture coordinates
    // below follow the same order.
    const Vector3f positions[] = {{-0.25f, -0.25f, 0.0f}, {-0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.0f},
                                  {0.25f, -0.25f, 0.0f}};
    mesh.SetVertices(positions, 4);
    const float uvs[] = {0, 0, 0, 1, 1, 1, 1, 0};
    mesh.SetUVs(0, uvs, 2, 4);
    // Two triangles share the diagonal from corner 0 to corner 2. Both run clockwise with x to the
    // right and y up, so neither half faces away from the other.
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
}

// The built-in square and its material of the lit shader, as a table's resources add them.
void AddFeltResources(PlayerDataDescription& description)
{
    // The callback's static_cast relies on the class name given beside it; the two must stay in
    // step.
    description.builtinResources.push_back({"Mesh", kFeltMesh, [](Object& object) {
                                                object.SetName("FeltSquare");
                                                FillSquare(static_cast<Mesh&>(object));
                                            }});
    PlayerDataObject material{"Material", kFeltMaterial, [](Object& object) {
                                  object.SetName("FeltLit");
                                  static_cast<Material&>(object).SetSavedColor(PropertyNameToId("_Color"), kFeltColour);
                              }};
    const int64_t shader = GetBuiltinShaderIdentifier("Legacy Shaders/Diffuse");
    // The shader is set in the link step, which is handed a lookup from file identifier to object.
    // The identifier is captured by value because the lambda runs after this function's locals are
    // gone.
    material.link = [shader](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        static_cast<Material&>(object).SetShader(dynamic_cast<Shader*>(objectOfFile(shader)));
    };
    description.builtinResources.push_back(std::move(material));
}

// The bundle's prefab "Felt": a game object drawing the built-in square with the built-in material.
BundleDescription FeltBundle()
{
    BundleDescription bundle;
    bundle.bundleName = kBundleName;
    // Each 64-bit identifier in the resources file is exchanged for a 32-bit one that the bundle's
    // objects can hold. Both are fetched before the game object is described, since its lambda
    // copies them.
    const int32_t mesh = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, kFeltMesh);
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, kFeltMaterial);
    bundle.widgetFile.gameObjects.push_back(
        {kFirstBundleWidgetIdentifier, "Felt", {"Transform", "MeshFilter", "MeshRenderer"},
         [mesh, material](Kolvi::GameObject& object) {
             // The component is dereferenced without a check, so the class list above must keep
             // naming MeshFilter and MeshRenderer.
             object.QueryComponent<MeshFilter>()->SetInstanceID(mesh);
             MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
             renderer.SetMaterialCount(1);
             renderer.SetMaterialPPtr(0, PPtr<Material>(material));
         }});
    bundle.widgetAssets.push_back({"assets/games/101/extra/felt.prefab", kFirstBundleWidgetIdentifier});
    return bundle;
}

class BundlePrefabDrawingGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    BundlePrefabDrawingGLESTest() : BuiltinShadersGLESTest(&RegisterBundleDrawingClasses) {}

    void SetUp() override
    {
        // Set before the base SetUp runs, so that the felt mesh and material are already asked for
        // when it prepares the built-in resources.
        m_EditPlayerData = &AddFeltResources;
        BuiltinShadersGLESTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return;
        m_PreviousLibrary = GetLibraryFolderPath();
        // The library folder is moved into the test's own folder before the current cache is asked
        // for, and TearDown puts the old one back.
        SetLibraryFolderPath(PathOf("Library"));
        GetCachingManager().GetCurrentCache().WaitForIndex();
        // The requested sleep time is ignored and the thread merely yields, so waiting on a load
        // costs no fixed delay.
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
        // The lit shader's texture is the built-in white one.
        ASSERT_TRUE(BindBuiltinWhiteTexture(Device()));
    }
    void TearDown() override
    {
        // Teardown runs from the users down: the load operations go first, then the bundles, then
        // the preload manager, and the base's own state last.
        for (AssetBundleLoadFromMemoryAsyncOperation* operation : m_Operations)
            operation->Release();
        UnloadAllAssetBundles();
        DestroyPreloadManager();
        SetLibraryFolderPath(m_PreviousLibrary);
        BuiltinShadersGLESTest::TearDown();
    }

    // The bundle archive of these serialized file bytes, loaded; null when the load failed.
    AssetBundleLoadFromMemoryAsyncOperation& LoadArchive(const std::string& nodeName, const std::vector<uint8_t>& file)
    {
        // The number of loads so far keeps the file names apart: bundle-0.kolvi, then
        // bundle-1.kolvi and so on.
        const std::string path = PathOf("bundle-" + std::to_string(m_Operations.size()) + ".kolvi");
        EXPECT_TRUE(PackArchive(path.c_str(), {{nodeName, file}}));
        // The vector holds pointers, so the returned reference stays good when later loads make it
        // grow. The caller must not release the operation, as TearDown does.
        return *m_Operations.emplace_back(RunAssetBundleLoadFromMemory(ReadDiskFile(path)));
    }
    static AssetBundle* BundleOf(const AssetBundleLoadFromMemoryAsyncOperation& operation)
    {
        // A failed load can be passed in too: an identifier with no AssetBundle behind it gives
        // null.
        return dynamic_cast<AssetBundle*>(InstanceIDToObject(operation.GetAssetBundleInstanceID(), kInstanceIDLookupLocked));
    }

    std::string m_PreviousLibrary;
    std::vector<AssetBundleLoadFromMemoryAsyncOperation*> m_Operations;
    PassApplyContext m_Context;
};

TEST_F(BundlePrefabDrawingGLESTest, AnInstanceOfTheBundlesPrefabDrawsTheBuiltinMeshWithTheBuiltinLitMaterial)
{
    const std::string path = PathOf("felt.bundle");
    ASSERT_EQ(WriteBundle(FeltBundle(), path), "");
    m_Operations.push_back(RunAssetBundleLoadFromMemory(ReadDiskFile(path)));
    AssetBundle* bundle = BundleOf(*m_Operations.back());
    ASSERT_NE(bundle, nullptr);
    auto* prefab = dynamic_cast<Kolvi::GameObject*>(LoadAssetSync(*bundle, "Felt", Kolvi::GameObject::kClassID));
    ASSERT_NE(prefab, nullptr);
    auto* felt = dynamic_cast<Kolvi::GameObject*>(InstantiateObject(*prefab));
    ASSERT_NE(felt, nullptr);
    // Only the instance moves. Its square then covers x from -0.75 to -0.25 and y from -0.25 to
    // 0.25, leaving the right half empty for the background check.
    felt->QueryTransform()->SetPosition(Vector3f(-0.5f, 0.0f, 0.0f));

    MeshRenderer& renderer = *felt->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer.GetSharedMesh(), nullptr) << "the mesh filter names the built-in mesh";
    EXPECT_STREQ(renderer.GetSharedMesh()->GetName(), "FeltSquare");
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    Material* material = renderer.GetMaterial(0).Dereference();
    ASSERT_NE(material, nullptr) << "the renderer names the built-in material";
    EXPECT_STREQ(material->GetName(), "FeltLit");
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Legacy Shaders/Diffuse");

    m_Drawing.Clear(1.0f);
    // The pass must be applied before drawing, because Render needs the channel assignments it
    // returns.
    const ChannelAssignments* channels = material->SetPass(0, m_Context, 0);
    ASSERT_NE(channels, nullptr);
    // The matrix carries the shift of -0.5; without it the square would be drawn around the
    // origin.
    Device().SetWorldMatrix(renderer.GetTransformInfo().worldMatrix);
    renderer.Render(0, *channels);
    const int32_t size = fullscreentest::kSize;
    // In a view from -1 to 1, x = -0.5 falls at a quarter of the width, the middle of the square.
    // Lighting may round a channel, hence the tolerance of 1.
    glestest::ExpectPixelNear(glestest::ReadPixel(size / 4, size / 2), kFeltPixel, 1);
    glestest::ExpectPixelNear(glestest::ReadPixel(3 * size / 4, size / 2), fullscreentest::kBlue);
    // Only the square.
    glestest::ExpectPixelNear(glestest::ReadPixel(size / 4, size / 2 + size / 4 + 1), fullscreentest::kBlue);
}

TEST_F(BundlePrefabDrawingGLESTest, ADamagedExternalTableIsALoadErrorAndNoBundle)
{
    const PlayerDataFiles file = BuildBundleFile(FeltBundle());
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.files.size(), 1u);
    // These names refer into the local result, which therefore has to outlive the loop below.
    const auto& [nodeName, bytes] = *file.files.begin();
    // The table is a count, then per entry an empty text, a 16-byte identifier, a 4-byte type and the path.
    const std::string external = BuiltinResources::kResourcePath;
    const auto found = std::search(bytes.begin(), bytes.end(), external.begin(), external.end());
    ASSERT_NE(found, bytes.end()) << "the built-in resources are the file's external";
    // Steps back over the type, the identifier, the empty text's single terminator and the 4-byte
    // count, 25 bytes in all. With the path at offset 1000, the count starts at 975.
    const size_t count = size_t(found - bytes.begin()) - 1 - 16 - 4 - 4;
    ASSERT_EQ(bytes[count], 1) << "one external";
    struct Damage
    {
        const char* what;
        size_t at;
        std::vector<uint8_t> written;
    };
    // The counts are written low byte first: FF FF FF 7F is 2147483647 and F0 FF FF FF is -16. The
    // third case overwrites everything from the path to the last byte with 'x', so no terminator
    // is left to end the path.
    const Damage damages[] = {
        {"a count past the file's end", count, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"a negative count", count, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"a path running past the file's end", size_t(found - bytes.begin()),
         std::vector<uint8_t>(bytes.size() - size_t(found - bytes.begin()), 'x')},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        // Each case starts from a fresh copy, so one damage never hides behind another. The bytes
        // are overwritten in place and the file keeps its length.
        std::vector<uint8_t> damaged = bytes;
        std::copy(damage.written.begin(), damage.written.end(), damaged.begin() + std::ptrdiff_t(damage.at));
        LogCapture log;
        AssetBundleLoadFromMemoryAsyncOperation& operation = LoadArchive(nodeName, damaged);
        // A refused file must show in three ways: no bundle object, a result other than
        // kAssetBundleLoadNone, and a message.
        EXPECT_EQ(BundleOf(operation), nullptr);
        EXPECT_NE(operation.GetResult(), kAssetBundleLoadNone);
        EXPECT_FALSE(operation.GetResultMessage().empty());
    }
    // The undamaged file still loads.
    EXPECT_NE(BundleOf(LoadArchive(nodeName, bytes)), nullptr);
}
} // namespace

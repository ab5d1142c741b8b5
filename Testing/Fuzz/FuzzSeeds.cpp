// Writes the seed corpora of the fuzz targets, one folder a target, with the project's own
// writers: player data built from the demo's description and 2D physics objects by the content
// writer (in several file versions, with and without type trees), archives and bundles packed by
// the archive writer, type trees, JSON, preferences files, pictures, shader programs and code page 936 text written
// by their writers.
//
//   kolvi_fuzz_seeds <corpus folder> <demo description> <demo Info.plist>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <variant>

#include "Content/BuiltinShaderSet.h"
#include "Content/GIDataWriter.h"
#include "Content/NavMeshTileWriter.h"
#include "Content/OcclusionDataWriter.h"
#include "Content/PlayerDataDescriptionFile.h"
#include "Content/PlayerDataFolder.h"
#include "Content/ShaderWriter.h"
#include "Content/TerrainDataWriter.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Bridge/JsonCodec.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Text/Gbk936Encoding.h"
#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Content/AnimationWriter.h"
#include "Content/AudioMixerWriter.h"
#include "Runtime/Animation/Constant/MuscleClipTestSupport.h"
#include "Runtime/Animation/Controller/ControllerConstantTestSupport.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Host/SoundKit/SoundEncoder.h"
#include "Host/SoundKit/WaveFile.h"
#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialCacheFormat.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Content/Tool/PlayerFields.h"
#include "Runtime/Files/Archive/ArchiveFuzzSupport.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"
#include "Runtime/Player/Preferences/UserDefaults.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Runtime/Serialize/Json/JsonValue.h"
#include "Runtime/Serialize/Json/JsonWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeStorage.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/Fuzz/PackedStreamsLayout.h"
#include "Testing/Fuzz/ScriptFieldsFuzzScript.h"
#include "Testing/Fuzz/TypeTreeFuzzLayouts.h"
#include "Host/PhysicsKit/Cooking.h"
#include "Host/NetKit/DatabaseClient.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Testing/Fuzz/FuzzKitPhysics.h"
#include "Tools/ProjectFiles/PlistTextCodec.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace
{
// Each object owns one target's folder. Constructing it empties that folder, and Add then writes
// one file a seed, so a target must have a single CorpusFolder for the whole run: a second one for
// the same name would delete what the first had written. That is why folders fed by several
// sections, such as the one for serialized files, are declared in main's outer scope and not
// beside their first use.
class CorpusFolder
{
public:
    CorpusFolder(const std::filesystem::path& root, const char* target) : m_Folder(root / target)
    {
        // The old folder goes first because files are numbered from zero. If a run made fewer
        // seeds than the one before, the surplus files of the earlier run would stay in the
        // corpus. A folder that does not exist yet is no error here.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    void Add(const std::vector<uint8_t>& bytes)
    {
        // The count gives the name and then moves on, so seeds are called seed-0, seed-1 and so on
        // in the order main adds them. An input that stays at the same place in main keeps its
        // name from run to run, while one inserted earlier shifts the names after it.
        const std::filesystem::path path = m_Folder / ("seed-" + std::to_string(m_Count++));
        // The stream is a temporary that is flushed and closed at the end of the statement. Binary
        // mode keeps the bytes as they are on platforms that would translate line ends.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Copies by the string's size and not up to a terminator, so zero bytes inside a text survive.
    // The web replies and rich texts below depend on this, as some of them start with a selector
    // byte of value 0.
    void Add(const std::string& text) { Add(std::vector<uint8_t>(text.begin(), text.end())); }

private:
    std::filesystem::path m_Folder;
    int m_Count = 0;
};

// Reads a whole file unchanged, text or binary; the font files pass through here too. A file that
// cannot be opened gives an empty string, the same as an empty file, so a caller that must tell
// the two apart has to check for itself.
std::string ReadText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The archive at a scratch path packed from the files, as bytes.
Bytes Pack(const std::vector<ArchivePackFile>& files, const ArchivePackOptions& options)
{
    // Calls share this one scratch path, so the packed bytes are read back before returning and
    // nothing may rely on the file afterwards. A pack that fails gives empty bytes and does not
    // stop the run.
    const std::string path = GetFuzzScratchFolder() + "/packed.kolvi3d";
    return PackArchive(path.c_str(), files, options) ? ReadDiskFile(path) : Bytes();
}

// Every pack layout: LZ4 chunks with the block info after or before the header, one chunk for
// the whole data, and no compression.
std::vector<ArchivePackOptions> PackLayouts()
{
    // Each of the three named option sets changes one field from the defaults, and the plain
    // defaults come first in the list. Main walks the list for the demo's files and again for each
    // bundle file, so a layout added here reaches the archive, conversion and bundle corpora
    // together.
    ArchivePackOptions infoFirst;
    infoFirst.blockInfoFirst = true;
    ArchivePackOptions smallChunks;
    // With blocks of 1024 bytes even a short player file spreads over several of them, so reads
    // that cross a block boundary are covered by small inputs.
    smallChunks.blockSize = 1024;
    ArchivePackOptions stored;
    stored.compression = kCompressionNone;
    return {ArchivePackOptions(), infoFirst, smallChunks, stored};
}

std::string ToJsonText(const JsonValue& root)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    root.Accept(writer);
    return text.GetString();
}
// A font collection of whole font files: its header ('ttcf', version 1, the count, each font's
// start), then each file at a four-byte boundary with its table records' offsets moved to count
// from the collection's start, as a collection's are (a file too short for its records goes in
// unchanged).
std::vector<uint8_t> WriteFontCollection(const std::vector<std::string>& fonts)
{
    // Writes the highest byte first, as font files store their numbers: 0x00010000 becomes 0, 1,
    // 0, 0. It overwrites four bytes that must already exist and does not grow the vector, so
    // callers size the vector before calling it.
    const auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i)
            bytes[at + i] = uint8_t(value >> shift);
    };
    // The counterpart of put32. The bytes are widened to unsigned before shifting, because a byte
    // of 128 or more moved up by 24 would not fit a signed int.
    const auto get32 = [](const std::vector<uint8_t>& bytes, size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    // Room for the fixed twelve bytes and one start offset a font, so the header of a two-font
    // collection takes 20 bytes. The offsets stay zero until the loop knows where each font lands.
    std::vector<uint8_t> collection(12 + 4 * fonts.size(), 0);
    put32(collection, 0, 0x74746366);
    put32(collection, 4, 0x00010000);
    put32(collection, 8, uint32_t(fonts.size()));
    for (size_t font = 0; font < fonts.size(); ++font)
    {
        // Pads to the next multiple of four before the start is measured. After a 20-byte header
        // the first font starts at 20 without padding; if it is 1001 bytes long it ends at 1021
        // and the next one starts at 1024. Measuring before padding would make the stored offset
        // point into the filler.
        collection.resize((collection.size() + 3) & ~size_t(3), 0);
        const size_t start = collection.size();
        put32(collection, 12 + 4 * font, uint32_t(start));
        collection.insert(collection.end(), fonts[font].begin(), fonts[font].end());
        // Without a full twelve-byte font header there is no table count to read, and for the last
        // font the bytes at 4 and 5 could lie past the vector's end. The font keeps its place and
        // its offset in the header.
        if (fonts[font].size() < 12)
            continue;
        // The table count is the big-endian 16-bit number at byte 4 of the font's own header.
        // Bytes 0 and 17 mean 17 tables, whose records need 12 + 16 * 17 = 284 bytes.
        const size_t tableCount = size_t(collection[start + 4]) << 8 | collection[start + 5];
        // The count comes from the file, so the whole record list must fit in this font before any
        // record is touched. Otherwise the patching below would change bytes that are not records,
        // or write past the end.
        if (12 + 16 * tableCount > fonts[font].size())
            continue;
        for (size_t table = 0; table < tableCount; ++table)
        {
            // A record has sixteen bytes: tag, checksum, offset and length, four bytes each, which
            // puts the offset at byte 8. With the font at 20, a table at 284 in its own file is
            // moved to 304. The table contents stay as they were, so their checksums still hold.
            const size_t record = start + 12 + 16 * table;
            put32(collection, record + 8, get32(collection, record + 8) + uint32_t(start));
        }
    }
    return collection;
}

// Gives sixteen files: four descriptions, each in two byte orders with and without type trees. The
// three damaged descriptions are copies of the first with one area changed, so whatever a reader
// does differently with them comes from that change. Copies are taken after the first is complete;
// a part added later would be missing from them.
std::vector<std::vector<uint8_t>> WriteTerrainDataSeeds()
{
    TerrainDataDescription sound;
    sound.name = "Valley";
    // The remainder keeps heights between 0 and 32766 for non-negative coordinates, so the cast to
    // 16 bits does not change them. At x = 33, z = 0 the product 32901 becomes 134, which makes
    // the surface jump instead of rising evenly.
    SetTerrainHeights(sound, 1, [](int32_t x, int32_t z) { return int16_t((x * 997 + z * 131) % 32767); });
    sound.splats.resize(2);
    sound.detailPrototypes.resize(2);
    sound.patchCount = 1;
    sound.patchSamples = 2;
    // One patch naming both detail layers. Its eight values are two layers of 2 x 2 samples, so
    // layer count, sample side and value count agree; they have to be changed together for this
    // description to stay the sound one.
    sound.patches = {{{}, {0, 1}, {1, 2, 3, 4, 5, 6, 7, 8}}};
    sound.treePrototypes.resize(1);
    sound.treeInstances = {{{0.5f, 0.0f, 0.5f}}};
    sound.randomRotations = {{0.0f, 1.0f, 0.0f}};
    TerrainDataDescription deep = sound;
    deep.levels = 30;
    TerrainDataDescription unfilled = sound;
    // The grid now claims far more patches than the single one it holds, and that patch names
    // layer 9 although there are just two prototypes.
    unfilled.patchCount = 40000;
    unfilled.patches[0].layerIndices = {0, 9};
    TerrainDataDescription strayTrees = sound;
    // There is one tree prototype, so 0 is the sole index that names one. The two trees use 7 and
    // -3, which covers an index past the end and a negative one.
    strayTrees.treeInstances = {{{-1.0f, 2.0f, 0.5f}, 1, 1, 0, {}, {}, 7}, {{}, 1, 1, 0, {}, {}, -3}};
    std::vector<std::vector<uint8_t>> files;
    for (const TerrainDataDescription* description : {&sound, &deep, &unfilled, &strayTrees})
    {
        // The description is not written into the file directly. It is encoded, read into a live
        // asset by the ordinary reader, and the files are then built from that asset, so they hold
        // what the asset kept after the read.
        const std::vector<uint8_t> encoded = EncodeTerrainData(*description);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(encoded.begin(), encoded.end());
        TerrainData* asset = CreateObject<TerrainData>(kMemTerrain);
        ReadObjectFromMemory(*asset, bytes, 0);
        for (const bool bigEndian : {false, true})
            for (const bool typeTrees : {true, false})
            {
                SerializedFileLayout layout;
                layout.bigEndian = bigEndian;
                layout.typeTrees = typeTrees;
                files.push_back(BuildFileOfLiveObjects(layout, {{1, asset}}));
            }
        // The file builder works on the live object, so the asset may go only after its four files
        // are made.
        Object::DestroySingle(asset);
    }
    return files;
}
} // namespace

// Writes the corpora one section after another. Most sections stand alone, but some values travel
// on: the demo's files and the bundle files are packed again in the archive section, and the
// shader text and the JSON folders are used by several. Exit code 2 means wrong arguments; 1 means
// that the demo description did not build or the preferences file could not be saved.
int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: kolvi_fuzz_seeds <corpus folder> <demo description> <demo Info.plist>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Must come before the first object is created: it registers the classes, makes the graphics
    // device and creates the scratch folder that later sections write to and read back from.
    EnsureFuzzEnvironment();

    // Player data in several layouts: the description's statements apply in line order, so a
    // statement appended last picks the layout.
    const std::string description = ReadText(argv[2]);
    // These three folders outlive their first section, since scripts, terrain, navigation, bundles
    // and physics add to some of them further down.
    CorpusFolder descriptions(root, "player_data_description");
    CorpusFolder serializedFiles(root, "serialized_file");
    CorpusFolder persistentLoads(root, "persistent_load");
    std::vector<ArchivePackFile> demoFiles;
    // Each appended statement starts with a line break, so it stands on its own line even if the
    // description file does not end with one. The empty variant is the description exactly as
    // given.
    for (const char* variant : {"", "\nno-type-trees\n", "\nversion 9\n", "\nversion 14\n"})
    {
        descriptions.Add(description + variant);
        PlayerDataDescription parsed;
        const std::string error = ParsePlayerDataDescription(description + variant, parsed, GetPlayerDataFields());
        const PlayerDataFiles built = BuildPlayerDataFiles(parsed);
        // Both errors are looked at together, after the build has also run on whatever the parser
        // left. The message prints the two side by side, so one of them may be empty.
        if (!error.empty() || !built.error.empty())
        {
            std::cerr << "kolvi_fuzz_seeds: the demo description does not build: " << error << built.error << "\n";
            return 1;
        }
        for (const auto& [name, bytes] : built.files)
        {
            serializedFiles.Add(bytes);
            persistentLoads.Add(bytes);
            // Keeps one copy of each file for the archive section, taken from the first variant.
            // With n files a variant, the first pass fills the list to n and the later passes find
            // it full. This relies on the variants building the same number of files: a variant
            // with more would add its last ones to the first variant's.
            if (demoFiles.size() < built.files.size())
                demoFiles.push_back({name, bytes});
        }
    }

    // Script behaviours with a field of every shape, in both byte orders.
    for (const std::vector<uint8_t>& file : ScriptFieldsFuzz::WriteScriptFieldsSeeds())
    {
        serializedFiles.Add(file);
        persistentLoads.Add(file);
    }

    // Terrain data: a small asset with every part, and damaged ones (levels beyond the limit, a
    // detail grid its patches do not fill, trees naming no prototype), in both byte orders. Read
    // only: waking a mutated asset builds its base map and alpha maps at up to 4096 x 4096, which
    // outlasts the whole-load target's time limit.
    for (const std::vector<uint8_t>& file : WriteTerrainDataSeeds())
        serializedFiles.Add(file);

    // Navigation data: a tile, a height mesh with a node tree, a heightmap and a baked link, in
    // both byte orders with and without type trees.
    {
        auto& navigation = *CreateObject<NavMeshData>(kMemBaseObject);
        navigation.SetName("Level navigation");
        navigation.m_NavMeshParams = {16.0f, 2.0f, 0.5f, 0.4f, 0.25f};
        NavTileGridDescription grid;
        grid.cellsX = 3;
        grid.cellsZ = 2;
        grid.boxTree = true;
        // The tile is stored in the asset as the tile writer's finished blob. The same writer
        // feeds the corpora for tiles and carving below, so a change to its format reaches all
        // three.
        const std::vector<uint8_t> blob = WriteNavMeshTile(grid);
        NavMeshTileData tile;
        tile.m_MeshData.assign(blob.begin(), blob.end());
        navigation.m_NavMeshTiles.push_back(tile);
        HeightMeshData heights;
        for (const Vector3f& v : {Vector3f(0, 0.1f, 0), Vector3f(3, 0.1f, 0), Vector3f(3, 0.2f, 2), Vector3f(0, 0.2f, 2)})
            heights.m_Vertices.push_back(v);
        // Two triangles over the four points above share the edge from 0 to 2. The points rise
        // from a height of 0.1 at z = 0 to 0.2 at z = 2.
        for (int32_t index : {0, 1, 2, 0, 2, 3})
            heights.m_Indices.push_back(index);
        heights.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.1f, 0), Vector3f(3, 0.2f, 2), -3, 0});
        heights.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.1f, 0), Vector3f(3, 0.2f, 2), 0, 1});
        heights.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.1f, 0), Vector3f(3, 0.2f, 2), 1, 1});
        // This box is given as centre and half size, while the nodes above give lowest and highest
        // corners. Both describe the same space: 1.5 - 1.5 = 0 and 1.5 + 1.5 = 3 along x, 0.1 to
        // 0.2 in height, 0 to 2 along z. Moving a point means updating the bounds and the three
        // nodes.
        heights.m_Bounds = AABB{Vector3f(1.5f, 0.15f, 1), Vector3f(1.5f, 0.05f, 1)};
        navigation.m_HeightMeshes.push_back(heights);
        HeightmapData heightmap;
        heightmap.position = Vector3f(0, -1, 0);
        navigation.m_Heightmaps.push_back(heightmap);
        navigation.m_OffMeshLinks.push_back(AutoOffMeshLinkData{Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 1.5f), 0.5f, 0, 2, 1});
        for (const bool bigEndian : {false, true})
            for (const bool typeTrees : {true, false})
            {
                SerializedFileLayout layout;
                layout.bigEndian = bigEndian;
                layout.typeTrees = typeTrees;
                // These files go to the serialized file corpus and not to the persistent load one.
                // The object gets identifier 1 in each.
                serializedFiles.Add(BuildFileOfLiveObjects(layout, {{1, &navigation}}));
            }
        Object::DestroySingle(&navigation);
    }

    // Bundles: a bundle's serialized file with text assets, with and without type trees.
    TestBundleDescription bundle;
    // The description lives on after this section. The archive section reads its node name again,
    // to store each bundle file under the name the bundle expects.
    bundle.bundleName = "ui";
    bundle.assets = {{"assets/ui/icon.png", 2, "icon pixels"}, {"assets/ui/names.txt", 3, "a\nb\nc"}};
    bundle.dependencies = {"shared"};
    std::vector<std::vector<uint8_t>> bundleFiles;
    for (const bool typeTrees : {true, false})
    {
        // The same description is changed for the second pass, so it is left with type trees off.
        // The archives made later are unaffected, because they pack the finished files and take
        // just the node name from it.
        bundle.typeTrees = typeTrees;
        bundleFiles.push_back(MakeTestBundleFile(bundle));
        serializedFiles.Add(bundleFiles.back());
        persistentLoads.Add(bundleFiles.back());
    }

    // 2D physics: settings naming a material, a crate body with a box of that material, a ball
    // body with a trigger circle, ground with an edge, a swing body holding every joint (most tied
    // to the crate) and a constant force, a polygon with a hole, and one box a force effector, in
    // both byte orders with and without type trees.
    {
        // The material comes first because the settings and the crate's box refer to it. For the
        // same reason it is destroyed last, once nothing in the scene points at it.
        auto& material = *CreateObject<PhysicsMaterial2D>(kMemBaseObject);
        material.Reset();
        material.SetFriction(0.8f);
        material.SetBounciness(0.25f);
        auto& settings = *CreateObject<Physics2DSettings>(kMemManager);
        settings.Reset();
        settings.SetDefaultMaterial(&material);
        // The crate is made before the swing because the swing's joints are tied to the crate's
        // body.
        Kolvi::GameObject& crate = CreateGameObject("Crate", {"Transform", "Rigidbody2D", "BoxCollider2D"});
        auto& crateBody = *crate.QueryComponent<Rigidbody2D>();
        crateBody.SetMass(3.0f);
        crateBody.SetGravityScale(0.5f);
        crateBody.SetConstraints(kFreezeRotation | kFreezePositionX);
        crateBody.SetInterpolation(1);
        auto& box = *crate.QueryComponent<BoxCollider2D>();
        box.SetSize(Vector2f(2.0f, 0.5f));
        box.SetOffset(Vector2f(0.25f, -0.125f));
        box.SetMaterial(&material);
        Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform", "Rigidbody2D", "CircleCollider2D"});
        ball.QueryComponent<Rigidbody2D>()->SetUseAutoMass(true);
        auto& circle = *ball.QueryComponent<CircleCollider2D>();
        circle.SetRadius(0.75f);
        circle.SetDensity(2.0f);
        circle.SetIsTrigger(true);
        Kolvi::GameObject& ground = CreateGameObject("Ground", {"Transform", "EdgeCollider2D"});
        const Vector2f path[] = {{-4.0f, 0.0f}, {0.0f, -1.0f}, {4.0f, 0.0f}};
        ground.QueryComponent<EdgeCollider2D>()->SetPoints(path, 3);

        Kolvi::GameObject& swing = CreateGameObject("Swing", {"Transform", "Rigidbody2D", "HingeJoint2D", "DistanceJoint2D",
                                                               "SpringJoint2D", "SliderJoint2D", "WheelJoint2D", "FixedJoint2D",
                                                               "FrictionJoint2D", "RelativeJoint2D", "TargetJoint2D", "ConstantForce2D"});
        // Goes through the components by index and lets the cast pick the joints; the transform,
        // the body and the constant force give null and are passed over. A joint class added to
        // the swing's list is therefore tied to the crate without further code.
        for (int32_t i = 0; i < swing.GetComponentCount(); ++i)
            if (auto* joint = dynamic_cast<Joint2D*>(&swing.GetComponentAtIndex(i)))
            {
                joint->SetConnectedBody(&crateBody);
                joint->SetBreakForce(150.0f);
            }
        auto& hinge = *swing.QueryComponent<HingeJoint2D>();
        hinge.SetAnchor(Vector2f(0.0f, 0.5f));
        hinge.SetConnectedAnchor(Vector2f(1.0f, -0.25f));
        hinge.SetUseLimits(true);
        hinge.SetLimits(JointAngleLimits2D{-30.0f, 45.0f});
        hinge.SetUseMotor(true);
        hinge.SetMotor(JointMotor2D{90.0f, 500.0f});
        hinge.SetBreakTorque(80.0f);
        auto& distance = *swing.QueryComponent<DistanceJoint2D>();
        // The automatic value is switched off before the explicit one is set. The slider's angle
        // and the target's position below follow the same order.
        distance.SetAutoConfigureDistance(false);
        distance.SetDistance(2.5f);
        distance.SetMaxDistanceOnly(true);
        auto& spring = *swing.QueryComponent<SpringJoint2D>();
        spring.SetFrequency(3.0f);
        spring.SetDampingRatio(0.4f);
        auto& slider = *swing.QueryComponent<SliderJoint2D>();
        slider.SetAutoConfigureAngle(false);
        slider.SetAngle(30.0f);
        slider.SetUseLimits(true);
        slider.SetLimits(JointTranslationLimits2D{-1.0f, 2.0f});
        JointSuspension2D suspension;
        suspension.m_Frequency = 4.0f;
        swing.QueryComponent<WheelJoint2D>()->SetSuspension(suspension);
        swing.QueryComponent<FixedJoint2D>()->SetFrequency(1.5f);
        swing.QueryComponent<FrictionJoint2D>()->SetMaxTorque(25.0f);
        swing.QueryComponent<RelativeJoint2D>()->SetAutoConfigureOffset(false);
        auto& target = *swing.QueryComponent<TargetJoint2D>();
        // Undoes for this joint what the loop above did for every joint, so it has to stay after
        // that loop. It also puts a joint without a connected body in the file, beside those that
        // have one.
        target.SetConnectedBody(nullptr);
        target.SetAutoConfigureTarget(false);
        target.SetTarget(Vector2f(3.0f, 4.0f));
        auto& force = *swing.QueryComponent<ConstantForce2D>();
        force.SetForce(Vector2f(1.0f, 2.0f));
        force.SetRelativeForce(Vector2f(-0.5f, 0.0f));
        force.SetTorque(15.0f);

        Kolvi::GameObject& rock = CreateGameObject("Rock", {"Transform", "PolygonCollider2D"});
        // This is a reference to the collider's own paths, so the edits below change the collider
        // directly. The clear removes whatever outline a new collider starts with.
        SpriteOutlinePaths& outline = rock.QueryComponent<PolygonCollider2D>()->GetPaths();
        outline.clear();
        // The outer square runs clockwise and the triangle inside it counter-clockwise. The
        // triangle lies wholly within the square, which is what makes it a hole and not a second
        // piece.
        for (const std::initializer_list<Vector2f> corners :
             {std::initializer_list<Vector2f>{{-2, -2}, {-2, 2}, {2, 2}, {2, -2}}, std::initializer_list<Vector2f>{{-1, -1}, {1, -1}, {0, 1}}})
        {
            outline.emplace_back(kMemTempAlloc);
            for (const Vector2f& corner : corners)
                outline.back().push_back(corner);
        }

        std::vector<Kolvi::GameObject*> effectorObjects;
        // The order of these names fixes the positions used below: 0 area, 1 point, 2 buoyancy, 3
        // platform, 4 surface. The queries there ask by type and use the answer at once, so a
        // reordered list would make them look for a component the object does not have. Each name
        // serves both as the object's name and as the class to add.
        for (const char* effectorClass : {"AreaEffector2D", "PointEffector2D", "BuoyancyEffector2D", "PlatformEffector2D", "SurfaceEffector2D"})
        {
            Kolvi::GameObject& zone = CreateGameObject(effectorClass, {"Transform", "BoxCollider2D", effectorClass});
            auto& zoneBox = *zone.QueryComponent<BoxCollider2D>();
            zoneBox.SetUsedByEffector(true);
            // The platform and surface zones are solid and the other three are triggers. The names
            // are compared through a string view, since comparing the plain pointers would compare
            // addresses and not text.
            zoneBox.SetIsTrigger(std::string_view(effectorClass) != "PlatformEffector2D" && std::string_view(effectorClass) != "SurfaceEffector2D");
            // Asking for the base class finds whichever effector this object was made with, so the
            // shared settings are written once for the five kinds. The mask 0x5 has bits 0 and 2
            // set.
            auto& effector = *zone.QueryComponent<Effector2D>();
            effector.SetUseColliderMask(true);
            effector.SetColliderMask(0x5u);
            effectorObjects.push_back(&zone);
        }
        auto& area = *effectorObjects[0]->QueryComponent<AreaEffector2D>();
        area.SetForceAngle(135.0f);
        area.SetForceMagnitude(12.0f);
        area.SetDrag(0.5f);
        auto& point = *effectorObjects[1]->QueryComponent<PointEffector2D>();
        point.SetForceMagnitude(-20.0f);
        point.SetDistanceScale(2.0f);
        point.SetForceMode(1);
        auto& buoyancy = *effectorObjects[2]->QueryComponent<BuoyancyEffector2D>();
        buoyancy.SetSurfaceLevel(0.25f);
        buoyancy.SetDensity(2.0f);
        buoyancy.SetFlowAngle(90.0f);
        buoyancy.SetFlowMagnitude(3.0f);
        auto& platform = *effectorObjects[3]->QueryComponent<PlatformEffector2D>();
        platform.SetUseOneWay(true);
        platform.SetSurfaceArc(120.0f);
        platform.SetSideArc(10.0f);
        auto& surface = *effectorObjects[4]->QueryComponent<SurfaceEffector2D>();
        surface.SetSpeed(3.0f);
        surface.SetSpeedVariation(0.5f);
        surface.SetUseContactForce(true);

        std::vector<Kolvi::GameObject*> gameObjects = {&crate, &ball, &ground, &swing, &rock};
        gameObjects.insert(gameObjects.end(), effectorObjects.begin(), effectorObjects.end());
        // Identifiers follow from the list's length before each push. Settings and material take 1
        // and 2, so the crate gets 3, and its components follow from 4 before the next object has
        // its turn. Identifiers are thus distinct and start at 1, and adding an object in the
        // middle renumbers those after it.
        std::vector<std::pair<int64_t, Object*>> objects = {{1, &settings}, {2, &material}};
        for (Kolvi::GameObject* gameObject : gameObjects)
        {
            objects.push_back({int64_t(objects.size() + 1), gameObject});
            for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.push_back({int64_t(objects.size() + 1), &gameObject->GetComponentAtIndex(i)});
        }
        for (const bool bigEndian : {false, true})
            for (const bool typeTrees : {true, false})
            {
                SerializedFileLayout layout;
                layout.bigEndian = bigEndian;
                layout.typeTrees = typeTrees;
                const std::vector<uint8_t> file = BuildFileOfLiveObjects(layout, objects);
                serializedFiles.Add(file);
                persistentLoads.Add(file);
            }
        // Happens after the four files are built from the live objects. The game objects go first,
        // since their colliders still refer to the material.
        for (Kolvi::GameObject* gameObject : gameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        Object::DestroySingle(&settings);
        Object::DestroySingle(&material);
    }

    // Archives of every format, the demo's files packed in every layout, and bundle archives.
    CorpusFolder archives(root, "archive_reader");
    CorpusFolder conversions(root, "archive_converter");
    CorpusFolder bundles(root, "bundle_from_memory");
    for (const Bytes& archive : MakeArchiveReaderCorpus(GetFuzzScratchFolder()))
    {
        archives.Add(archive);
        conversions.Add(archive);
    }
    for (const ArchivePackOptions& options : PackLayouts())
    {
        // The demo's files go together into one archive a layout, and that archive is given to the
        // reader target alone. The bundle files below are packed one to an archive, and go to the
        // converter and to the bundle loader.
        archives.Add(Pack(demoFiles, options));
        for (const std::vector<uint8_t>& file : bundleFiles)
        {
            const Bytes packed = Pack({{bundle.nodeName, file}}, options);
            conversions.Add(packed);
            bundles.Add(packed);
        }
    }
    for (const std::vector<uint8_t>& file : bundleFiles)
    {
        // Adds the LZMA stream form, which the layouts above do not cover. With two bundle files
        // and four layouts, the bundle corpus gets eight packed archives and these two streamed
        // ones.
        const Bytes streamed = MakeStreamedLzmaArchive({{bundle.nodeName, Bytes(file.begin(), file.end())}});
        conversions.Add(streamed);
        bundles.Add(streamed);
    }

    // Type trees and JSON of a new object of every class, the trees in the current and an older
    // flat layout and in the recursive one, in both byte orders.
    CorpusFolder typeTrees(root, "type_tree");
    CorpusFolder json(root, "json_read");
    CorpusFolder lenientJson(root, "json_lenient");
    CorpusFolder codecJson(root, "json_codec");
    for (const int32_t classID : GetProducibleClassIDs())
    {
        // One object a class is enough for four corpora: its type tree is written in several
        // layouts, and its JSON text goes to three readers. Both are finished before the object is
        // destroyed at the end of the pass.
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        const TypeTree tree = MakeTypeTree(*object);
        for (uint8_t selector = 0; selector < kTypeTreeFuzzLayoutCount; ++selector)
        {
            // The selector is turned into a layout by the shared helper and is also stored as the
            // seed's first byte, so the target can find the layout the tree was written in. Three
            // file versions are kept out of those the selectors cover, which holds the corpus down
            // with so many classes.
            const TypeTreeFuzzLayout layout = TypeTreeFuzzLayoutOf(selector);
            if (layout.fileVersion != 9 && layout.fileVersion != 12 && layout.fileVersion != 15)
                continue;
            std::vector<uint8_t> blob = {selector};
            AppendTypeTree(tree, blob, layout.fileVersion, layout.swap);
            typeTrees.Add(blob);
        }
        JsonValue document(rapidjson::kObjectType);
        {
            // The writer has a block of its own, so it is gone before the document is turned into
            // text.
            JsonWriteTransfer writer(document);
            object->TransferJsonWriteVirtual(writer);
        }
        const std::string text = ToJsonText(document);
        json.Add(text);
        lenientJson.Add(text);
        codecJson.Add(text);
        Object::DestroySingle(object);
    }

    CorpusFolder propertyLists(root, "property_list");
    // The demo's own property list goes in byte for byte and is this corpus's one seed.
    propertyLists.Add(ReadText(argv[3]));

    // Project files by the project-file writer, in both layouts: nested dictionaries and arrays,
    // identifiers, integers, and texts bare, quoted and empty.
    // Cooked collision meshes: a cube cooked as a triangle mesh and as a convex hull.
    CorpusFolder collisionMeshes(root, "collision_mesh");
    {
        const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        // Twelve triangles, two for each face of the cube, with indices from 0 to 7 into the
        // corners above. The collision-mesh target aborts on an index at or beyond the vertex
        // count, so sound seeds have to keep within it.
        const uint32_t faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                       {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        physicskit::Cooking* cooking = physicskit::CreateCooking(
            physicskit::kKitVersion, FuzzKitFoundation(), physicskit::CookingParams(physicskit::TolerancesScale()));
        // Count, distance from one point to the next, and the address. Three floats a point give a
        // step of 12 bytes. The description points at the local array, so the array has to live
        // until cooking is done.
        const physicskit::BoundedData points{8, sizeof(cube[0]), cube};
        physicskit::TriangleMeshDesc triangles;
        triangles.points = points;
        triangles.triangles = {12, sizeof(faces[0]), faces};
        physicskit::ConvexMeshDesc convex;
        convex.points = points;
        for (const bool asHull : {false, true})
        {
            // A new stream each pass keeps the hull's bytes from following the triangle mesh's. It
            // starts without a buffer, and the seed takes just the written length. Cooking that
            // fails adds no seed.
            MemoryStream cooked(nullptr, 0);
            if (asHull ? cooking->cookConvexMesh(convex, cooked) : cooking->cookTriangleMesh(triangles, cooked))
                collisionMeshes.Add(std::vector<uint8_t>(cooked.GetData(), cooked.GetData() + cooked.GetWrittenLength()));
        }
        cooking->release();
    }

    CorpusFolder projectFiles(root, "project_file");
    {
        using KolviProjectFiles::PlistArray;
        using KolviProjectFiles::PlistDict;
        const auto text = [](const char* utf8) { return sr::String::FromUtf8(utf8); };
        const sr::Ref<PlistDict> file = sr::New<PlistDict>();
        file->Add(text("0123456789ABCDEF01234567"), text("path/main.c"));
        // The stored text contains real backslashes before its quotes, so the writer has to escape
        // both characters. The entry after it has an empty key and an empty value, which must be
        // quoted to be visible at all.
        file->Add(text("quoted"), text("a \\\"b\\\""));
        file->Add(text(""), text(""));
        const sr::Ref<PlistArray> children = sr::New<PlistArray>(text("0123456789ABCDEF01234567"));
        children->Add(sr::BoxValue(int32_t(-12)));
        children->Add(sr::New<PlistArray>());
        const sr::Ref<PlistDict> top = sr::New<PlistDict>();
        top->Add(text("format"), sr::BoxValue(int32_t(1)));
        top->Add(text("items"), file);
        top->Add(text("children"), children);
        // The same tree is encoded in both layouts, so the two seeds differ in form and not in
        // content.
        for (const bool readable : {true, false})
            projectFiles.Add(KolviProjectFiles::PlistTextCodec().Encode(top.Get(), readable)->ToUtf8());
        // A project with its object table: the writer names objects in comments and sections.
        namespace pf = KolviProjectFiles;
        const auto key = [](std::u16string_view k) { return sr::String::New(k); };
        const char* ids[] = {"000000000000000000000001", "000000000000000000000002", "000000000000000000000003",
                             "000000000000000000000004", "000000000000000000000005"};
        // Builds one entry of the object table. The kind goes in first and the other entries
        // follow in the order given, so the dictionaries differ just in what the caller lists.
        const auto object = [&](const char* kind,
                                std::initializer_list<std::pair<std::u16string_view, sr::Ref<sr::Object>>> entries) {
            const sr::Ref<PlistDict> dictionary = sr::New<PlistDict>();
            dictionary->Add(key(pf::kKindKey), text(kind));
            for (const auto& [name, value] : entries)
                dictionary->Add(key(name), value);
            return dictionary;
        };
        // The references between these objects all lead to entries in this table: the root names
        // the group, the group names the file, the file use names the same file, and the resource
        // list names the file use. Nothing refers to the resource list itself, so it is an object
        // that can be met only by going through the table.
        const sr::Ref<PlistDict> objects = sr::New<PlistDict>();
        objects->Add(text(ids[0]), object("ProjectRootObject", {{pf::kTopGroupKey, text(ids[1])}}));
        objects->Add(text(ids[1]), object("FileGroup", {{pf::kNameKey, text("Top")},
                                                        {pf::kChildrenKey, sr::New<PlistArray>(text(ids[2]))}}));
        objects->Add(text(ids[2]), object("FileReference", {{pf::kNameKey, text("a b.png")}, {pf::kPathKey, text("Art/a b.png")}}));
        objects->Add(text(ids[3]), object("FileUse", {{pf::kFileKey, text(ids[2])}}));
        objects->Add(text(ids[4]), object("ResourceUseList", {{pf::kFileUsesKey, sr::New<PlistArray>(text(ids[3]))}}));
        const sr::Ref<PlistDict> project = sr::New<PlistDict>();
        project->Add(key(pf::kFirstHeaderKey), sr::BoxValue(int32_t(1)));
        project->Add(key(pf::kObjectsKey), objects);
        project->Add(key(pf::kRootObjectKey), text(ids[0]));
        for (const bool readable : {true, false})
            projectFiles.Add(KolviProjectFiles::PlistTextCodec().Encode(project.Get(), readable)->ToUtf8());
    }

    // A preferences file with an entry of every kind.
    CorpusFolder preferences(root, "preferences");
    {
        const std::string path = GetFuzzScratchFolder() + "/seed.kvprefs";
        UserDefaults store(path);
        store.SetInteger("Level", 12);
        // The value is 1099511627776, which does not fit in 32 bits. The cast comes before the
        // shift, since shifting a plain int by 40 places is undefined.
        store.SetInteger("Coins", int64_t(1) << 40, 'q');
        store.SetReal("Volume", 0.75, 'f');
        // A third has no finite binary or decimal form, unlike the 0.75 above, so it shows whether
        // digits are lost when the file is written and read.
        store.SetReal("Ratio", 1.0 / 3.0);
        store.SetString("Name", "player one");
        store.SetString("", "");
        // The entries reach the disk here, and the seed is the file read back afterwards. Without
        // a saved file there would be nothing to read, so a failure ends the run.
        if (!store.Synchronize())
            return 1;
        preferences.Add(ReadDiskFile(path));
    }
    // Received streams: a chunk-size byte, then a header-only message, a message with a payload
    // and a message cut short.
    CorpusFolder receivedStreams(root, "receive_path");
    {
        using GamePlatform::MessageHeader;
        // Eight bytes that read as the 32-bit numbers 7 and 9, lowest byte first.
        const std::vector<uint8_t> payload{7, 0, 0, 0, 9, 0, 0, 0};
        // The leading 5 makes the target deliver the stream five bytes at a time. An eight-byte
        // payload then cannot arrive in one piece, so the message has to be put together from
        // parts.
        std::vector<uint8_t> stream{5};
        for (const auto& message : {GamePlatform::NetMessage(MessageHeader{0, 1, 1, 0, 0}, {}),
                                    GamePlatform::NetMessage(MessageHeader{0, 180, 200, 0, 3}, payload)})
            stream.insert(stream.end(), message.Buffer().begin(), message.Buffer().end());
        receivedStreams.Add(stream);
        // The complete stream has already been added, so the same vector can be shortened for the
        // second seed. Three bytes less leaves the first message whole and the second with five of
        // its eight payload bytes.
        stream.resize(stream.size() - 3);
        receivedStreams.Add(stream);
    }
    // A shader text with properties, state commands, a program block and a texture stage.
    CorpusFolder shaderTexts(root, "shaderlang_parser");
    // The text is kept in a variable because it is used twice: here for the parser and further
    // down as the first of the runtime shader seeds.
    const std::string shaderText =
        "Shader \"Seed/All\" {\n"
        "Properties { [HDR] _Color (\"Colour\", Color) = (1, 0.5, 0, 1) _MainTex (\"Tex\", 2D) = \"white\" { }\n"
        "_Cut (\"Cut\", Range(0, 1)) = 0.5 }\n"
        "Category { Tags { \"Queue\"=\"Transparent\" } Cull Off /* a /* nested */ comment */\n"
        "SubShader { LOD 100 Blend SrcAlpha OneMinusSrcAlpha, One Zero ColorMask RGB\n"
        "Pass { Name \"Base\" ZTest LEqual AlphaTest Greater [_Cut] Stencil { Ref 1 Comp Always Pass Replace }\n"
        "BindChannels { Bind \"vertex\", Vertex }\n"
        "Program \"vp\" { SubProgram { GpuProgramIndex 0 Keywords { \"SPOT\" } Vector 0 [_Color]\n"
        "SetTexture 0 [_MainTex] 2D } }\n"
        "SetTexture [_MainTex] { Combine texture * primary Double } }\n"
        "GrabPass { \"_Grab\" } UsePass \"Other/BASE\" } }\n"
        "#line 40\nFallback \"Diffuse\" }\n";
    shaderTexts.Add(shaderText);
    // The codec's own texts: a table of every kind of value it writes.
    {
        sr::PoolScope pool;
        const sr::Ref<sr::Hashtable> table = sr::New<sr::Hashtable>();
        const sr::Ref<sr::ArrayList> list = sr::New<sr::ArrayList>();
        // Infinity has no number form in JSON, and 1e300 is far beyond what a float can hold. The
        // text therefore goes to the lenient reader and to the codec's own reader, and not to the
        // corpus of the plain JSON reader.
        for (const double number : {0.0, -2.5, 1e300, std::numeric_limits<double>::infinity()})
            list->Add(sr::BoxValue(number));
        list->Add(sr::BoxValue(true));
        list->Add(nullptr);
        table->set_Item(sr::String::FromUtf8("numbers"), list);
        table->set_Item(sr::String::FromUtf8("text"), sr::String::New(u"line\n\"quoted\" \u4e2d\u6587"));
        table->set_Item(sr::String::FromUtf8("nested"), sr::New<sr::Hashtable>());
        const std::string text = GamePlatform::JsonCodec::Encode(table.Get())->ToUtf8();
        lenientJson.Add(text);
        codecJson.Add(text);
    }
    // Code page 936 text: a split byte, then names and messages as the servers send them.
    CorpusFolder codePageTexts(root, "code_page_936");
    {
        const GamePlatform::Gbk936Encoding encoding;
        for (const std::u16string_view text : {std::u16string_view(u"\u73a9\u5bb6\u4e00\u53f7"), std::u16string_view(u"Room 12 \u623f\u95f4"),
                                               std::u16string_view(u"\u20ac\u3000\uff01ASCII")})
        {
            // The target splits at this byte modulo the byte count plus one. The first text has 4
            // characters in 8 bytes, so 4 % 9 = 4 and the pieces meet between its second and third
            // characters. Splits inside a character come from changing this byte.
            std::vector<uint8_t> bytes{uint8_t(text.size())};
            const std::vector<uint8_t> encoded = encoding.GetBytes(text);
            bytes.insert(bytes.end(), encoded.begin(), encoded.end());
            codePageTexts.Add(bytes);
        }
    }
    // Pictures by the engine's encoders: PNG with and without alpha, JPEG.
    CorpusFolder pictures(root, "load_image");
    {
        // Sixteen by nine pixels of four bytes each, 576 in all. Since 37 is odd, the pattern
        // below takes every byte value once in each 256 bytes, the alpha bytes included.
        std::vector<uint8_t> pixels(16 * 9 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 37);
        for (const int32_t format : {kTexFormatRGBA32, kTexFormatRGB24})
        {
            std::vector<uint8_t> png;
            // The row length follows the format, 64 bytes with alpha and 48 without. Both pictures
            // are read from the same buffer, so the one without alpha uses its first 432 bytes. An
            // encoder that fails adds no seed.
            if (EncodePNG(pixels.data(), 16, 9, 16 * GetBytesFromTextureFormat(format), format, &png, &AppendToByteVector))
                pictures.Add(png);
        }
        std::vector<uint8_t> jpeg;
        if (EncodeJPG(pixels.data(), 16, 9, 16 * 3, 75, &jpeg, &AppendToByteVector))
            pictures.Add(jpeg);
    }
    // GI data files of every kind by the content writer, each after its kind byte.
    CorpusFolder giFiles(root, "gi_data_files");
    {
        GISystemContent system;
        system.guid = Hash128{{1, 2}};
        system.width = 2;
        system.height = 2;
        system.points = {{{0, 0, 0}, {0, 1, 0}, 0.5f, 0.5f}};
        // One entry for each of the 2 x 2 texels. The first and last name the single point above
        // by its index 0 and the two between have none, so both cases are present. A further point
        // index needs a further point in the list.
        system.texelPoints = {0, gikit::kNoPoint, gikit::kNoPoint, 0};
        system.visibility = {255};
        system.materials = {Hash128{{3, 4}}};
        system.rgbTexels = {1, 2, 3, 4};
        system.chartIdentifiers = {1, 1, 2, 2};
        const GIProbeSetContent probeSet{Hash128{{5, 6}}, {{1, 2, 3, 0}}};
        for (uint8_t kind = 0; kind < 8; ++kind)
        {
            const auto fileKind = GIDataFileKind(kind);
            std::vector<uint8_t> bytes{kind};
            // Two of the eight kinds are written from the probe set and the rest from the system.
            // The kind byte in front tells the target which reader to use, so it must be the same
            // value that chose the encoder.
            const std::vector<uint8_t> file = fileKind == GIDataFileKind::kProbeSetCore || fileKind == GIDataFileKind::kProbeSetPositions
                                                  ? EncodeGIProbeSetFile(probeSet, fileKind)
                                                  : EncodeGISystemFile(system, fileKind);
            bytes.insert(bytes.end(), file.begin(), file.end());
            giFiles.Add(bytes);
        }
    }
    // Occlusion data: two rooms with a door, and a block without portals.
    CorpusFolder occlusionData(root, "occlusion_data");
    {
        // Boxes are given as centre and half size. The rooms reach from z = 0 to 10 and from 10 to
        // 20, so they meet at 10, and the portal's box, from 9.5 to 10.5, covers that shared wall.
        // Moving a room means moving the portal with it.
        OcclusionDataWriter rooms;
        rooms.AddCell(AABB{Vector3f(0, 0, 5), Vector3f(5, 5, 5)});
        rooms.AddCell(AABB{Vector3f(0, 0, 15), Vector3f(5, 5, 5)});
        rooms.AddStaticObject(0, 0, AABB{Vector3f(0, 0, 5), Vector3f(1, 1, 1)});
        rooms.AddStaticObject(1, 1, AABB{Vector3f(0, 0, 15), Vector3f(1, 1, 1)});
        rooms.AddPortal(2, 0, 1, AABB{Vector3f(0, 0, 10), Vector3f(1, 2, 0.5f)});
        occlusionData.Add(rooms.Write());
        OcclusionDataWriter single;
        single.AddCell(AABB{Vector3f(0, 0, 0), Vector3f(1, 1, 1)});
        occlusionData.Add(single.Write());
    }
    // Navigation tiles (mode byte: bit 0 the other byte order): a sloped grid with a hole, detail
    // vertices, portals and a box tree in each order, and triangle and hexagon cells.
    CorpusFolder navTiles(root, "nav_tile");
    for (const NavGridCellShape shape : {NavGridCellShape::Quad, NavGridCellShape::TrianglePair, NavGridCellShape::Hexagon})
        for (const NavTileByteOrder order : {NavTileByteOrder::LittleEndian, NavTileByteOrder::BigEndian})
        {
            NavTileGridDescription grid;
            grid.cellsX = 3;
            grid.cellsZ = 3;
            grid.cellSize = 0.5f;
            // A grid of 3 x 3 cells has 4 x 4 corners, hence the sixteen heights. The remainder by
            // four is the corner's place in its row, so each row climbs from 0 to 0.3 and the tile
            // slopes one way.
            grid.cornerHeights.assign(16, 0.0f);
            for (size_t i = 0; i < grid.cornerHeights.size(); ++i)
                grid.cornerHeights[i] = 0.1f * float(i % 4);
            // One height for each of the nine cells. The hole at cell 4 is the middle of the grid,
            // so it is surrounded by cells that remain.
            grid.centreHeights.assign(9, 0.3f);
            grid.removedCells = {4};
            grid.portalSides[0] = grid.portalSides[2] = true;
            grid.boxTree = shape == NavGridCellShape::Quad;
            grid.shape = shape;
            grid.byteOrder = order;
            // The byte must agree with the order the blob was written in, because it tells the
            // target how to read the rest. Three shapes in two orders give six seeds.
            std::vector<uint8_t> seed = {uint8_t(order == NavTileByteOrder::BigEndian ? 1 : 0)};
            const std::vector<uint8_t> blob = WriteNavMeshTile(grid);
            seed.insert(seed.end(), blob.begin(), blob.end());
            navTiles.Add(seed);
        }
    // Carving (shape count byte, per shape a kind byte and fifteen floats, then a native blob):
    // the three cell shapes of a 6 x 6 tile with a hole, under one to four boxes and capsules.
    CorpusFolder navCarves(root, "nav_carve");
    for (const NavGridCellShape shape : {NavGridCellShape::Quad, NavGridCellShape::TrianglePair, NavGridCellShape::Hexagon})
        for (uint8_t shapeCount = 1; shapeCount <= 4; ++shapeCount)
        {
            NavTileGridDescription grid;
            grid.cellsX = 6;
            grid.cellsZ = 6;
            grid.centreHeights.assign(36, 0.1f);
            // In a grid six cells wide, cell 14 is the third cell of the third row, 2 * 6 + 2. It
            // lies inside the tile, so the hole has neighbours on every side.
            grid.removedCells = {14};
            for (int side : {0, 2, 4, 6})
                grid.portalSides[side] = true;
            grid.boxTree = true;
            grid.shape = shape;
            // The first byte tells how many shapes come before the blob. A shape takes one byte
            // for its kind and fifteen floats, 61 bytes, so with four shapes the blob starts at
            // byte 245. The target needs the count to find that place.
            std::vector<uint8_t> seed = {shapeCount};
            // Copies the floats as they lie in memory, so they are in this machine's byte order,
            // like the blob that follows them.
            const auto putFloats = [&seed](std::initializer_list<float> values) {
                for (float value : values)
                {
                    uint8_t bytes[sizeof value];
                    std::memcpy(bytes, &value, sizeof value);
                    seed.insert(seed.end(), bytes, bytes + sizeof value);
                }
            };
            for (uint8_t s = 0; s < shapeCount; ++s)
            {
                // The shapes step diagonally over the tile: the first stands at (1.0, 3.0) and the
                // fourth at (4.9, 0.9). Carving thus has several separate places to cut, and
                // neighbouring shapes may still touch.
                const float x = 1.0f + 1.3f * float(s), z = 3.0f - 0.7f * float(s);
                seed.push_back(uint8_t(s % 2)); // capsule, box, capsule, box
                putFloats({x, 0.5f, z, 0.4f, 0.5f, 0.3f + 0.1f * float(s)});
                const float lean = 0.2f * float(s);
                // These nine floats are a rotation about the third axis by the lean. The first
                // shape has a lean of 0, the identity, and the fourth one of 0.6 radians. Together
                // with the six floats above they make the fifteen the target reads for a shape.
                putFloats({std::cos(lean), std::sin(lean), 0.0f, -std::sin(lean), std::cos(lean), 0.0f, 0.0f, 0.0f, 1.0f});
            }
            const std::vector<uint8_t> blob = WriteNavMeshTile(grid);
            seed.insert(seed.end(), blob.begin(), blob.end());
            navCarves.Add(seed);
        }
    // Procedural cache files of an RGBA32 output (format byte 0): a full chain and one level.
    CorpusFolder proceduralCaches(root, "procedural_cache_file");
    for (const uint8_t levels : {uint8_t(0), uint8_t(1)})
    {
        ProceduralCacheHeader header{8, 4, 0, 0, levels, 0, 0};
        // The two size fields cannot be known when the header is made. This one is computed from
        // the header's other fields, so it has to be set after them and before the pixel buffer is
        // made from it.
        header.uncompressedSize = uint32_t(GetProceduralCachePixelSize(header, kTexFormatRGBA32));
        std::vector<uint8_t> pixels(header.uncompressedSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 13);
        Lz4Compressor compressor;
        // The file is built in one buffer: the format byte, the header, then the compressed
        // pixels. Space is taken for the worst case, since compressed data can be longer than its
        // source.
        std::vector<uint8_t> bytes(1 + kProceduralCacheHeaderSize + compressor.GetMaxCompressedSize(header.uncompressedSize));
        // Goes in as the room left after the format byte and the header, and comes out as the
        // number of bytes used.
        uint64_t compressed = bytes.size() - 1 - kProceduralCacheHeaderSize;
        if (!compressor.Compress(pixels.data(), pixels.size(), bytes.data() + 1 + kProceduralCacheHeaderSize, &compressed, 0))
            continue;
        // The header is written after compression because it stores the compressed size. The
        // buffer is then cut to that size, so the worst-case space does not end up in the seed.
        header.compressedSize = uint32_t(compressed);
        bytes[0] = 0;
        WriteProceduralCacheHeader(header, bytes.data() + 1);
        bytes.resize(1 + kProceduralCacheHeaderSize + compressed);
        proceduralCaches.Add(bytes);
    }
    // The built-in shaders' texts, and their programs' blobs as the content writer compiles them
    // (their variants name keywords, which the parser registers).
    EnsureShaderLangRegistries();
    CorpusFolder runtimeShaders(root, "shaderlang_runtime");
    CorpusFolder shaderBlobs(root, "shader_blob");
    runtimeShaders.Add(shaderText);
    for (const BuiltinShaderSource& shader : GetBuiltinShaderSources())
    {
        runtimeShaders.Add(shader.text);
        CompiledShader compiled;
        // An answer with text in it is an error message, and some shaders have no programs. Both
        // are left out of the blob corpus, though the text itself has already been added to the
        // runtime shaders.
        if (!CompileShaderText(shader.text, compiled).empty() || compiled.programsSize == 0)
            continue;
        // The programs are stored compressed in the shader, and the target takes the plain blob,
        // so they are unpacked here. The buffer has the size the compiler recorded for the
        // unpacked programs.
        std::vector<uint8_t> blob(compiled.programsSize);
        IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
        uint64_t sourceSize = compiled.compressedPrograms.size();
        uint64_t blobSize = blob.size();
        if (decompressor->Decompress(compiled.compressedPrograms.data(), &sourceSize, blob.data(), &blobSize))
            shaderBlobs.Add(blob);
        // Runs whether or not unpacking worked, and names the same memory label the decompressor
        // was created with.
        DestroyDecompressor(decompressor, kMemTempAlloc);
    }
    // Version manifests: the server's form written by hand, and the device copy our writer makes.
    CorpusFolder manifests(root, "version_manifest");
    EnsureEngineInternalCalls();
    {
        GameCore::ManifestText published;
        published.games = {{2001, true, 1.5, 2}, {3002, false, 1, 0}};
        manifests.Add(published.Text());
        // The second seed is the first one after a round trip: loaded, indexed and written again
        // by the device's own writer. The two hold the same games in the two forms a reader can
        // meet.
        GameCore::VersionManager stored;
        stored.LoadXml(published.Text());
        stored.BuildIndex();
        manifests.Add(stored.ToXml());
    }
    // Settings as the store writes them, each with its check and salt index entries.
    CorpusFolder settings(root, "settings_store");
    {
        using GamePlatform::SettingsStore;
        std::vector<uint8_t> entries;
        // The tag, then the value with its lowest byte first: 1234 is 0x04D2 and gives D2 04 00
        // 00. The value becomes unsigned before the shift, so a negative number is stored by its
        // bit pattern.
        const auto number = [&](uint8_t tag, int32_t value) {
            entries.push_back(tag);
            for (int shift = 0; shift < 32; shift += 8)
                entries.push_back(uint8_t(uint32_t(value) >> shift));
        };
        // The length is one byte, so a text here can have at most 255 bytes; a longer one would
        // make the target read the rest of the text as new entries.
        const auto text = [&](uint8_t tag, const std::string& value) {
            entries.push_back(tag);
            entries.push_back(uint8_t(value.size()));
            entries.insert(entries.end(), value.begin(), value.end());
        };
        // Setting 0 an int, 1 a text, 2 a list; entry 0 the value, 1 the check, 2 the salt index.
        number(0x00, 1234);
        // The low two bits of a tag are the setting, the next two the entry, and 0x20 marks a
        // text. So 0x24 is the check text of setting 0, 0x08 its salt index and 0x0a the salt
        // index of setting 2. The check is made from the value's decimal text and the index stored
        // beside it, so the three entries have to be changed together.
        text(0x24, SettingsStore::CheckValue(SettingsStore::kIntKind, 7, "1234"));
        number(0x08, 7);
        // The stored value has its space and, in the list below, its commas in percent form, while
        // the check is computed over the plain text. A check made from the escaped form would not
        // match.
        text(0x21, "player%20one");
        text(0x25, SettingsStore::CheckValue(SettingsStore::kStringKind, 39, "player one"));
        number(0x09, 39);
        text(0x22, "3%2C-1%2Cx");
        text(0x26, SettingsStore::CheckValue(SettingsStore::kStringKind, 0, "3,-1,x"));
        number(0x0a, 0);
        settings.Add(entries);
    }
    // Hall and room messages: a logon reply, a room count, a seat change, a ready state, a game's
    // status and scene, two fish.
    CorpusFolder hallMessages(root, "hall_messages");
    {
        std::vector<uint8_t> run;
        // Six header bytes, then the payload. The payload's length takes the last two, lowest byte
        // first, so 152 bytes are written as 0x98, 0x00. The length comes from the vector itself
        // and cannot disagree with what follows.
        const auto message = [&](uint8_t client, uint8_t main, uint8_t sub, uint8_t param, std::vector<uint8_t> payload) {
            run.insert(run.end(), {client, main, sub, param, uint8_t(payload.size()), uint8_t(payload.size() >> 8)});
            run.insert(run.end(), payload.begin(), payload.end());
        };
        message(0, 100, 5, 1, std::vector<uint8_t>(sizeof(GameCore::LoginReplyRecord)));
        message(0, 101, 4, 0, GamePlatform::MessageSerializer::StructToBytes(GameHall::MSG_GP_S_ROOM_COUNT{}));
        GameHall::MSG_GP_S_SEAT_CHANGE seat{};
        seat.UserId = 4242;
        seat.Table = 1;
        seat.Chair = 2;
        seat.Status = 2;
        message(1, 102, 1, 51, GamePlatform::MessageSerializer::StructToBytes(seat));
        message(1, 103, 3, 0, GamePlatform::MessageSerializer::StructToBytes(GameHall::MSG_GP_S_READY_STATE{1, 2, 1}));
        message(1, 180, 1, 0, {20});
        message(1, 180, 2, 0, std::vector<uint8_t>(64, 3));
        // Two records of 76 bytes each, filled with one value. The size has to stay a multiple of
        // the record's for the target to see whole fish.
        message(1, 180, 101, 0, std::vector<uint8_t>(76 * 2, 9));
        message(2, 100, 1, 0, {});
        // The same run at each game: the game base and the two fishing tables.
        for (const uint8_t gameKind : {0, 1, 2})
        {
            // The run is built once and put behind a different game byte each time, which gives
            // three seeds that differ in their first byte.
            std::vector<uint8_t> input{gameKind};
            input.insert(input.end(), run.begin(), run.end());
            hallMessages.Add(input);
        }
    }
    CorpusFolder gameTables(root, "game_tables");
    {
        // Rounds of each game: every table status with a scene of each of its catalogue's record
        // sizes, then game messages of its record sizes (bytes near the amounts' limits) for a
        // run of ten sub ids, and a bank answer; every other run without a chair.
        const char* const catalogues[] = {"Fishing", "Fishing", "FishingThird", "Baccarat", "Landlord", "GemBoard",
                                          "SlotMachine", "Roulette", "Bet15", "BankerAreas", "AnimalWheel"};
        // The 160 sub ids are cut into sixteen runs of ten, so each game gets sixteen seeds and
        // the eleven games 176. Short runs keep one input from growing with every sub id at every
        // record size.
        constexpr int kFirstSub = 50, kLastSub = 209, kSubsARun = 10;
        // Applies to the game messages alone. Scenes above are sent at each record size of the
        // catalogue, however large.
        constexpr size_t kLargestMessage = 160;
        for (uint8_t game = 0; game < std::size(catalogues); ++game)
        {
            // The position in the list of names is the game byte the target receives, so the order
            // matters and the repeated first name stands for two games that share one catalogue.
            // The record sizes are read from that catalogue's file when the seeds are written.
            const auto sizes = GameTables::Testing::CatalogueRecordSizes(std::string(KOLVI_GAME_TABLES_FOLDER "/") + catalogues[game] +
                                                                          "/Testing/records.json");
            for (int first = kFirstSub; first <= kLastSub; first += kSubsARun)
            {
                // The runs take turns: the one from 50 has a chair, the one from 60 does not. The
                // missing chair is the top bit of the first byte, so game 3 gives 0x03 and then
                // 0x83.
                const bool seated = (first - kFirstSub) / kSubsARun % 2 == 0;
                std::vector<uint8_t> input{uint8_t(game | (seated ? 0 : 0x80))};
                const auto message = [&input](uint8_t kind, uint8_t sub, size_t size, uint8_t fill) {
                    input.insert(input.end(), {kind, sub, uint8_t(size), uint8_t(size >> 8)});
                    input.insert(input.end(), size, fill);
                };
                for (const uint8_t status : {0, 1, 20, 21, 22, 23})
                {
                    // A payload of one byte, where the fill is the status itself. It comes before
                    // the scenes so that the table has taken the status when they arrive.
                    message(0, 0, 1, status);
                    for (const auto& [name, size] : sizes)
                        message(1, 0, size, 0x11);
                }
                // Filled with 0x7F, a 32-bit field holds 2139062143, close under the largest
                // signed value 2147483647. Sums of two such amounts no longer fit in 32 bits. The
                // last sub id, 209, still fits in the message's byte.
                for (int sub = first; sub < first + kSubsARun; ++sub)
                    for (const auto& [name, size] : sizes)
                        if (size <= kLargestMessage)
                            message(2, uint8_t(sub), size, 0x7F);
                message(3, 9, 16, 0x22);
                gameTables.Add(input);
            }
        }
    }
    // Mixer constants by the mixer writer: groups under a master with a send, a receive, a duck
    // volume, an embedded fader, a built-in low-pass and a plugin name, two snapshots with their
    // own transitions and an exposed level; read plainly, swapped and checked.
    CorpusFolder mixerConstants(root, "mixer_constant");
    {
        pelvaro::memory::PelvaroAllocator allocator(kMemAudio);
        MixerDescription mixer;
        // The groups, effects and exposed names refer to values by index, and each snapshot below
        // lists those values. The highest index in use is 8, the cutoff, so both snapshots have
        // nine entries. A new value needs an entry in both.
        mixer.groups = {{"Master", -1, 0, 1, false, false, false, GUID{{1, 0, 0, 0}}},
                        {"Music", 0, 2, 3, false, true, false, GUID{{2, 0, 0, 0}}},
                        {"Voice", 0, 4, 5, true, false, true, GUID{{3, 0, 0, 0}}}};
        mixer.effects = {{kMixerEffectSend, 1, 2, 6},
                         {kMixerEffectReceive, 2},
                         {kMixerEffectDuckVolume, 2, kMixerNoIndex, kMixerNoIndex, 1, false, {7, 7, 7, 7, 7, 7, 7}},
                         {kMixerEffectEmbeddedFader, 1},
                         {3, 2, kMixerNoIndex, 6, kMixerNoIndex, false, {8}},
                         {1000, 0}};
        mixer.pluginNames = {"Plugin"};
        mixer.snapshots = {{"Snapshot", {0, 1, -6, 1, -80, 1, 0, -10, 5000}, {4, 5}, {2, 8}},
                           {"Quiet", {-20, 1, -80, 0.5f, 0, 2, -80, 0, 800}, {1}, {0}}};
        mixer.exposed = {{"MusicVolume", 2}, {"Cutoff", 8}};
        AudioMixerConstant* constant = BuildAudioMixerConstant(mixer, allocator);
        for (const uint8_t read : {0, 1, 2})
        {
            std::vector<uint8_t> input{read};
            // One constant gives three seeds. It is written swapped for read 1, while reads 0 and
            // 2 get the same plain bytes and differ in the first byte, which tells the target how
            // to take them.
            const std::vector<uint8_t> stored = WriteAudioMixerConstant(*constant, read == 1);
            input.insert(input.end(), stored.begin(), stored.end());
            mixerConstants.Add(input);
        }
        // Given back to the allocator it was built with, after the last seed is written.
        DestroyAudioMixerConstant(constant, allocator);
    }
    // Avatar constants by the blob writer: a generic chain with a root motion bone, read plainly
    // and through each upgrade.
    CorpusFolder avatarConstants(root, "avatar_constant");
    {
        using namespace pelvaro;
        // The skeleton, its poses and the constant come from this allocator, so they last until
        // the block ends and are not destroyed one by one.
        memory::ChainedAllocator allocator;
        skeleton::Skeleton* avatarSkeleton = skeleton::CreateSkeleton(6, 1, allocator);
        for (uint32_t i = 0; i < 6; ++i)
        {
            // Each node's parent is the one before it, and node 0 gets -1, which marks the root.
            // The cast to a signed type comes first, since 0 - 1 would wrap in an unsigned one.
            // Parents thus precede their children.
            avatarSkeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            avatarSkeleton->m_ID[i] = 1000 + i;
        }
        animation::AvatarConstant* constant = animation::CreateAvatarConstant(
            avatarSkeleton, skeleton::CreateSkeletonPose(*avatarSkeleton, allocator),
            skeleton::CreateSkeletonPose(*avatarSkeleton, allocator), nullptr, nullptr, 2, math::xform(), allocator);
        BlobTransferContext context{&allocator};
        const std::vector<uint8_t> bytes = blobtesting::WriteBlob(*constant, context);
        // The target takes this byte modulo four: 0 reads plainly, 2 and 3 mark the layout as
        // version 1 and 2. The value 1 would read the bytes swapped, and is left out because the
        // writer puts them down in this machine's order.
        for (const uint8_t read : {0, 2, 3})
        {
            std::vector<uint8_t> input{read};
            input.insert(input.end(), bytes.begin(), bytes.end());
            avatarConstants.Add(input);
        }
    }
    // Muscle clip constants by the animation writer: streamed, dense and constant curves with a
    // binding, read plainly and as both versions.
    CorpusFolder muscleClips(root, "muscle_clip_constant");
    {
        using namespace pelvaro::animation;
        pelvaro::animation::testing::MuscleClipOwner owner;
        animationwriter::ClipCurves curves;
        // The counts have to add up with the bindings below: two streamed curves, one dense curve
        // and one constant make four, and the loop adds four bindings and four deltas. The dense
        // curve has three samples for its three frames, which at four a second reach 0.5, the time
        // of the last streamed key.
        curves.streamedCurveCount = 2;
        curves.streamedFrames = {{0.f, {StreamedKey{0, {0, 0, 1, 0}}, StreamedKey{1, {0, 1, 0, 2}}}},
                                 {0.5f, {StreamedKey{1, {0, 0, 0, 3}}}}};
        curves.denseCurveCount = 1;
        curves.denseFrameCount = 3;
        curves.denseSampleRate = 4;
        curves.denseSamples = {0, 1, 2};
        curves.constants = {7};
        for (uint32_t i = 0; i < 4; ++i)
        {
            curves.binding.push_back({10 + i, 20 + i, pelvaro::kFloatType, i});
            curves.deltas.push_back({0, float(i)});
        }
        curves.humanoidCurves = {{13, 3}};
        owner.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, owner.allocator);
        // The size field stored ahead of the constant. It is a set number and is not measured from
        // the constant.
        owner.m_MuscleClipSize = 4096;
        pelvaro::BlobTransferContext context;
        const std::vector<uint8_t> bytes = pelvaro::blobtesting::WriteBlob(owner, context);
        for (const uint8_t read : {0, 2, 3})
        {
            std::vector<uint8_t> input{read};
            input.insert(input.end(), bytes.begin(), bytes.end());
            muscleClips.Add(input);
        }
    }
    // Controller constants by the animation writer: two layers, a synced one with a skeleton
    // mask, states with transitions and blend trees, parameters of each kind, read plainly and as
    // both old versions.
    CorpusFolder controllers(root, "controller_constant");
    {
        using namespace pelvaro::animation;
        pelvaro::animation::testing::ControllerConstantOwner owner;
        animationwriter::ControllerDescription description;
        description.layers.resize(2);
        // The second layer shares the one state machine with the first and uses its own motion
        // set. Its mask gives one path full weight and the other none, so both ends of the weight
        // range are stored.
        description.layers[1].motionSet = 1;
        description.layers[1].blendingMode = kLayerBlendAdditive;
        description.layers[1].skeletonMask = {{0x10, 1.0f}, {0x20, 0.0f}};
        animationwriter::StateDescription idle;
        idle.nameID = 1;
        idle.clips = {0};
        animationwriter::StateDescription move;
        move.nameID = 2;
        // With the idle state's clip 0 these make four clips, numbered 0 to 3. The played seeds
        // below announce that same number, so a clip added here has to be counted there too.
        move.clips = {1, 2, 3};
        move.blendParameterID = 0xC1;
        animationwriter::TransitionDescription start;
        // The destination is a position in the state list given to the machine below, where 1 is
        // the moving state. The conditions name their parameters by the identifiers used in the
        // parameter list; a parameter renamed in one place has to be renamed in the others.
        start.destinationState = 1;
        start.conditions = {{kConditionGreater, 0xC1, 0.1f}, {kConditionIf, 0xD1, 0}};
        // The transition is put into the idle state before the state is copied into the machine.
        // Added afterwards, it would change the local copy and be missing from the controller.
        idle.transitions = {start};
        description.stateMachines = {{idle, move}};
        description.parameters = {{0xC1, pelvaro::kFloatType, 0}, {0xD1, pelvaro::kBoolType, 1},
                                  {0xE1, pelvaro::kIntType, 3}};
        owner.m_Controller = animationwriter::CreateControllerConstant(description, owner.allocator);
        owner.m_ControllerSize = 4096;
        pelvaro::BlobTransferContext context;
        const std::vector<uint8_t> bytes = pelvaro::blobtesting::WriteBlob(owner, context);
        for (const uint8_t read : {0, 2, 3})
        {
            std::vector<uint8_t> input{read};
            input.insert(input.end(), bytes.begin(), bytes.end());
            controllers.Add(input);
        }
        // Played: the four clips it lists, read plainly, steps of one to seven sixtieths with
        // parameter writes, go-to-state requests and an image byte to damage.
        CorpusFolder played(root, "controller_playable");
        // The target uses the first four bytes to damage the recorded image. The first row changes
        // nothing and cuts nothing. In the second, 0xF3 is odd, so the image loses 0xF3 >> 1 = 121
        // bytes. The third picks byte 1 * 256 + 8 = 264, modulo the image's size, and flips bit
        // 0x20; its even 0x02 leaves the length alone.
        const std::vector<std::vector<uint8_t>> drives = {
            {0, 0, 0, 1, 1, 1, 1, 1}, {0, 40, 0, 0xF3, 0x19, 0x2A, 0x07, 0x3F}, {1, 8, 0x20, 0x02, 0x9D, 0x11, 0xFF, 0x44}};
        for (const std::vector<uint8_t>& drive : drives)
        {
            // The value is 16. Its low bit is clear, so the constant is read plainly, and (16 >>
            // 2) % 8 = 4 gives the four clips that the controller's states use.
            std::vector<uint8_t> input{uint8_t(4 << 2)};
            input.insert(input.end(), drive.begin(), drive.end());
            input.insert(input.end(), bytes.begin(), bytes.end());
            played.Add(input);
        }
    }
    {
        // Sound files: 16-bit PCM as the content writer stores it, the kit's other sample widths,
        // and Ogg Vorbis.
        CorpusFolder waves(root, "sound_wave");
        CorpusFolder oggs(root, "sound_ogg");
        // A sawtooth that repeats every 40 samples and runs from -0.5 to 0.475, which is 200
        // cycles a second at a rate of 8000. It stays inside full scale, so the encoders have
        // nothing to clip.
        std::vector<float> tone(800);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(i % 40) / 40.0f - 0.5f;
        waves.Add(soundkit::EncodeWave16(1, 8000, tone));
        waves.Add(soundkit::EncodeWave16(2, 22050, tone));
        for (const auto& [tag, bits] : {std::pair<uint16_t, int32_t>{soundkit::kWavePCM, 8}, {soundkit::kWavePCM, 24},
                                        {soundkit::kWaveFloat, 32}})
        {
            // Sixty-four samples at each width: 64, 192 and 256 bytes. Four bytes of 0x41 read as
            // a float are about 12.08, so the float file holds samples well outside the usual
            // range of -1 to 1.
            const std::vector<uint8_t> data(size_t(bits / 8) * 64, 0x41);
            const auto header = soundkit::WaveHeader(tag, 1, 11025, bits, uint32_t(data.size()));
            std::vector<uint8_t> file(header.begin(), header.end());
            file.insert(file.end(), data.begin(), data.end());
            waves.Add(file);
        }
        oggs.Add(soundkit::EncodeOggVorbis(1, 8000, tone));
        oggs.Add(soundkit::EncodeOggVorbis(2, 22050, tone));
    }
    // Compressed meshes by the mesh compressor at each level (a skinned quad of every channel,
    // and positions alone) with a rotation curve of three keys beside them.
    CorpusFolder compressedMeshes(root, "compressed_mesh");
    {
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};
        const Vector3f normals[] = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}, {0.6f, 0, 0.8f}};
        const Vector4f tangents[] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {1, 0, 0, -1}, {0, 0, 1, 1}};
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const ColorRGBA32 colors[] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {9, 99, 199, 255}};
        const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
        // The weights of each vertex add up to 1, with one, two or four bones taking part. The
        // bone numbers go up to 7.
        const BoneInfluence skin[] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                      {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                                      {{0.25f, 0.25f, 0.25f, 0.25f}, {3, 5, 6, 7}},
                                      {{0.75f, 0.25f, 0, 0}, {2, 1, 0, 0}}};
        AnimationCurveQuat rotations;
        rotations.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf()));
        // Both turned keys have unit length, as 0.6 squared and 0.8 squared make 1. The times are
        // unevenly spaced, so the compressed times cannot be a constant step.
        rotations.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)));
        rotations.AddKey(KeyframeTpl<Quaternionf>(1.25f, Quaternionf(0.6f, 0.0f, 0.0f, 0.8f)));
        CompressedAnimationCurve curve;
        // Compressed once and stored beside each of the six meshes, since the target reads a mesh
        // and a curve from the same input.
        curve.CompressQuaternionCurve("Root", rotations);
        for (const bool everyChannel : {true, false})
            for (const int32_t level : {1, 2, 3})
            {
                Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
                mesh->SetVertices(positions, 4);
                if (everyChannel)
                {
                    mesh->SetNormals(normals, 4);
                    mesh->SetTangents(tangents, 4);
                    mesh->SetUVs(0, uvs, 2, 4);
                    mesh->SetColors32(colors, 4);
                }
                mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0);
                MeshCompressionBits bits;
                GetMeshCompressionBits(level, bits);
                CompressedMesh compressed;
                CompressMesh(compressed, *mesh, bits);
                // Skin weights are not set on the mesh. They are compressed straight into the
                // record, and after the mesh, so that the mesh's own compression is already done
                // when they are added.
                if (everyChannel)
                    CompressSkinWeights(compressed, skin, 4);
                // Writes the layout that the target reads back. Four vertices mean twelve position
                // items, and the target checks that number divided by three against the mesh it
                // gets.
                compressedMeshes.Add(packedstreams::Write(compressed, curve));
                Object::DestroySingle(mesh);
            }
    }
    // Compressed levels of every decoder's format at a few sizes and chain lengths, sampled inside
    // and outside, the blocks' bytes from a fixed stream (every block layout is some bit pattern),
    // and a PVRTC image of one colour.
    CorpusFolder textureLevels(root, "texture_decoders");
    {
        // The standard fixes this generator's output for a given start value, so the corpus is the
        // same on every run. It is made once outside the loops, so each seed continues the stream
        // and gets different bytes.
        std::mt19937 random(5);
        for (uint8_t format = 0; format < 24; ++format)
            for (const auto& [side, levels] : {std::pair<uint8_t, uint8_t>{7, 0}, {15, 2}, {5, 1}})
            {
                // The sample byte: clamped for odd formats, the column and row stepping with the format.
                std::vector<uint8_t> seed{format, side, uint8_t(side * 2 + 1), levels, uint8_t(format * 37 + side)};
                // The same 2048 bytes of block data go behind the five header bytes whatever the
                // format and size.
                for (int i = 0; i < 2048; ++i)
                    seed.push_back(uint8_t(random()));
                textureLevels.Add(seed);
            }
        std::vector<uint8_t> uniform{8, 7, 7, 0, 0};
        // Four equal blocks of two words, each word with its lowest byte first, make 32 bytes. As
        // the blocks are the same, decoding has no differences between neighbours to blend, and
        // the picture comes out even.
        for (int block = 0; block < 4; ++block)
            for (const uint32_t word : {0x55555555u, 0x7A94D28Bu})
                for (int shift = 0; shift < 32; shift += 8)
                    uniform.push_back(uint8_t(word >> shift));
        textureLevels.Add(uniform);
    }
    // Sprite alpha: a disc, a ring with its hole, and two touching squares, at each option set.
    CorpusFolder spriteOutlines(root, "sprite_outline");
    {
        constexpr int32_t kSide = 32;
        for (const uint8_t options : {uint8_t(0x01), uint8_t(0x0B), uint8_t(0x84)})
            for (int shape = 0; shape < 3; ++shape)
            {
                // The sides are stored less one, so a byte can stand for sides from 1 to 256. Five
                // header bytes are followed by 32 * 32 = 1024 alpha values.
                std::vector<uint8_t> seed{kSide - 1, kSide - 1, options, 0, 255};
                for (int32_t y = 0; y < kSide; ++y)
                    for (int32_t x = 0; x < kSide; ++x)
                    {
                        // Distances are taken from pixel centres, so the first column is at -15.5
                        // and the last at 15.5, and the shapes are symmetric about the middle.
                        const float dx = x + 0.5f - kSide / 2.0f, dy = y + 0.5f - kSide / 2.0f;
                        const float distance = std::sqrt(dx * dx + dy * dy);
                        // The ring keeps the pixels between 6 and 14 from the middle. The two
                        // squares fill opposite quarters and meet only at the middle point, so an
                        // outline has to decide there whether they are one piece or two.
                        const bool in = shape == 0   ? distance < 12.0f
                                        : shape == 1 ? distance < 14.0f && distance > 6.0f
                                                     : (x < 16 && y < 16) || (x >= 16 && y >= 16);
                        seed.push_back(in ? 255 : 0);
                    }
                spriteOutlines.Add(seed);
            }
    }
    // Rich text: every tag in its forms, nested and not, with hanzi, tabs and lines.
    CorpusFolder richTexts(root, "rich_text");
    for (const char* text : {"<b>Bold</b> and <i>italic <b>both</b></i>\n\tnext line",
                             "<color=#ff0000ff>red</color> <color=red>named</color> <color=#0f0>short</color>",
                             "<size=30>big</size><size=0>none</size><material=1>m</material>",
                             "<quad material=1 size=20 x=0.1 y=0.1 width=0.5 height=0.5> after the quad",
                             "欢迎光临 <b>大厅</b> 0123 <b>unclosed", "</b>closing first<i></b></i>"})
        for (const uint8_t options : {uint8_t(0x00), uint8_t(0x35), uint8_t(0x82)})
        {
            // The three bytes go in as characters of a list, so an options byte of 0 is a real
            // first byte and does not end the string. Six texts with three option sets give
            // eighteen seeds.
            std::string seed{char(options), char(40), char(16)};
            seed += text;
            richTexts.Add(seed);
        }
    // Font faces: the platform's smallest families as their files hold them, and a collection of
    // both.
    CorpusFolder fontFaces(root, "font_face");
    {
        std::vector<std::string> files;
        for (const char* family : {"DejaVu Sans Mono", "DejaVu Serif"})
        {
            TextRenderingPrivate::FaceMap faces;
            TextRenderingPrivate::LoadOSFace(faces, TextRenderingPrivate::FontKey{family, 0});
            // A family the machine does not have gives null and is passed over, so this corpus
            // depends on the installed fonts and may be empty. The file's bytes are kept in a
            // string for the collection below.
            if (const TextRenderingPrivate::OSFontFile* file =
                    TextRenderingPrivate::FindOSFontFileForTests(TextRenderingPrivate::FontKey{family, 0}))
            {
                files.push_back(ReadText(file->path.c_str()));
                fontFaces.Add(std::vector<uint8_t>(files.back().begin(), files.back().end()));
            }
        }
        // A collection is made when both families were found.
        if (files.size() > 1)
            fontFaces.Add(WriteFontCollection(files));
    }
    // Material packages by the package writer: a flat colour, a picture input's copy and a graph
    // of several outputs beside a second graph.
    CorpusFolder materialPackages(root, "material_packages");
    {
        namespace pmk = ProceduralMaterialKit;
        pmk::PackageBuilder flat;
        pmk::PackageGraph& colour = flat.AddGraph("Flat");
        // An input's value is four 32-bit numbers whatever its type, so a colour's floats are
        // stored by their bits, while sizes are plain integers. The output below refers to its
        // input by identifier, here 1, and not by position.
        colour.inputs = {{1, "colour", pmk::kInputFloat4, pmk::FloatBits(0.25f, 0.5f, 0.75f, 1.0f)},
                         {2, "$outputsize", pmk::kInputInteger2, {5, 5, 0, 0}}};
        colour.outputs = {{3, 1, pmk::Generator::ConstantColour, {1, 0}}};
        materialPackages.Add(flat.Build());
        pmk::PackageBuilder several;
        // The first graph is filled completely before the second is added, so this reference is
        // not used after the builder's list has grown. Identifiers differ across both graphs of
        // the package.
        pmk::PackageGraph& first = several.AddGraph("Stone", 1 << 20);
        first.inputs = {{10, "colour", pmk::kInputFloat4, pmk::FloatBits(1.0f, 0.0f, 0.0f, 1.0f)},
                        {11, "picture", pmk::kInputImage, {0, 0, 0, 0}},
                        {12, "$outputsize", pmk::kInputInteger2, {4, 4, 0, 0}}};
        first.outputs = {{20, 1, pmk::Generator::ConstantColour, {10, 0}}, {21, 1, pmk::Generator::CopyImage, {11, 0}}};
        pmk::PackageGraph& second = several.AddGraph("Moss");
        second.inputs = {{30, "$outputsize", pmk::kInputInteger2, {3, 6, 0, 0}},
                         {32, "tint", pmk::kInputFloat4, pmk::FloatBits(0.0f, 0.5f, 0.0f, 1.0f)}};
        second.outputs = {{31, 1, pmk::Generator::ConstantColour, {32, 0}}};
        materialPackages.Add(several.Build());
    }
    // The hall's web replies as the web service writes them, each behind its reader's byte: two
    // products (a separated price, a big amount), two prizes, two board notices, two marquee
    // notices out of order, and match start times (the first day, a leap day, the last second).
    CorpusFolder webReplies(root, "web_replies");
    {
        using Member = std::pair<const char16_t*, std::variant<int64_t, std::string>>;
        // Builds one reply: an object with a single list under the given key, whose elements keep
        // their members in the order written. Names are turned into UTF-8 for the writer.
        const auto reply = [&](uint8_t reader, const char16_t* listKey, const std::vector<std::vector<Member>>& elements) {
            rapidjson::StringBuffer text;
            rapidjson::Writer<rapidjson::StringBuffer> writer(text);
            writer.StartObject();
            writer.Key(sr::Utf16ToUtf8(listKey).c_str());
            writer.StartArray();
            for (const std::vector<Member>& element : elements)
            {
                writer.StartObject();
                for (const auto& [key, value] : element)
                {
                    writer.Key(sr::Utf16ToUtf8(key).c_str());
                    // The kind of value held decides how it is written, as a bare number or as
                    // quoted text. The shop's numbers are given as texts and the prizes' as
                    // numbers, so both forms reach the readers.
                    if (const int64_t* number = std::get_if<int64_t>(&value))
                        writer.Int64(*number);
                    else
                        writer.String(std::get<std::string>(value).c_str());
                }
                writer.EndObject();
            }
            writer.EndArray();
            writer.EndObject();
            // The reader's byte is put in by count, so reader 0 gives a real zero byte in front of
            // the text.
            webReplies.Add(std::string(1, char(reader)) + text.GetString());
        };
        namespace web = GameHall::HallWeb;
        // The second product's price has a separator and a fraction, and its amount of 5000000000
        // does not fit in 32 bits. Its extra text is empty.
        reply(0, web::kShopList,
              {{{web::kShopProductId, "1"}, {web::kShopPrice, "6"}, {web::kShopAmount, "60"},
                {web::kShopProductCode, "coins.6"}, {web::kShopExtra, "first"}, {web::kShopKind, "1"}},
               {{web::kShopProductId, "2"}, {web::kShopPrice, "1,234.5"}, {web::kShopAmount, "5000000000"},
                {web::kShopProductCode, "coins.big"}, {web::kShopExtra, ""}, {web::kShopKind, "7"}}});
        // The second prize takes the edges: no stock, a cost of the largest signed 64-bit number,
        // a limit of -1 and an empty picture.
        reply(1, web::kPrizeList,
              {{{web::kPrizeId, 3}, {web::kPrizeName, "话费"}, {web::kPrizePicture, "http://127.0.0.1/p/3.png"},
                {web::kPrizeStock, 10}, {web::kPrizeCost, 5000}, {web::kPrizeLimit, 1}},
               {{web::kPrizeId, 4}, {web::kPrizeName, "cup"}, {web::kPrizePicture, ""}, {web::kPrizeStock, 0},
                {web::kPrizeCost, 9223372036854775807}, {web::kPrizeLimit, -1}}});
        reply(2, web::kNoticeList,
              {{{web::kNoticeId, "7"}, {web::kNoticeTitle, "公告"}, {web::kNoticeContent, "欢迎光临"},
                {web::kNoticePicture, "http://127.0.0.1/n/7.png"}},
               {{web::kNoticeId, "2147483647"}, {web::kNoticeTitle, ""}, {web::kNoticeContent, "\n"},
                {web::kNoticePicture, ""}}});
        // The notices stand in the list with orders 2 and -5, so sorting has to swap them and to
        // treat the order as signed.
        reply(3, web::kNoticeList,
              {{{web::kNoticeId, 9}, {web::kMarqueeFirstText, "a"}, {web::kNoticeContent, "second"},
                {web::kMarqueeThirdText, ""}, {web::kMarqueeOrder, 2}},
               {{web::kNoticeId, 8}, {web::kMarqueeFirstText, "b"}, {web::kNoticeContent, "first"},
                {web::kMarqueeThirdText, "http://127.0.0.1/"}, {web::kMarqueeOrder, -5}}});
        for (const GameHall::LocalDateTime& start :
             {GameHall::LocalDateTime{1, 1, 1, 0, 0, 0}, GameHall::LocalDateTime{2024, 2, 29, 20, 30, 0},
              GameHall::LocalDateTime{9999, 12, 31, 23, 59, 59}})
            webReplies.Add(std::string(1, char(4)) + start.Format());
    }
    // Input field edits: typing, a selection cut and pasted back, arrows through lines, a pasted
    // number into number fields, a name typed, a script's text past the limit, a refocus.
    CorpusFolder inputFields(root, "input_field");
    {
        // The positions are the operation bytes in the seed, from 0 for a key to 5 for a frame.
        // Adding an operation in the middle would change the meaning of the ones after it for the
        // target.
        enum : uint8_t { kKey, kPaste, kSetText, kMoveSelection, kRefocus, kFrame };
        // Key codes below 0x80 pick the field's editing keys: 0 backspace, 1 return, 2 escape,
        // 3 'a', 4 'c', 5 'v', 6 'x', 7 delete, 8 up, 9 down, 10 right, 11 left, 12 home, 13 end;
        // 0x80 is a typed character with no key.
        struct Edits
        {
            // Builds an input step by step. Each method appends one or more operations and returns
            // the object, so a whole editing session is one chain, and its bytes are copied out
            // before the temporary ends. The three bytes given to the constructor come first and
            // set the field up.
            std::vector<uint8_t> bytes;
            Edits(uint8_t contentType, uint8_t lineAndValidation, uint8_t limit) : bytes{contentType, lineAndValidation, limit} {}
            // Each UTF-16 unit becomes a key operation of five bytes, the unit's low byte first:
            // 'h' gives 0, 0x80, 0, 0x68, 0. Characters beyond 16 bits would arrive as two
            // operations.
            Edits& Type(std::u16string_view text)
            {
                for (const char16_t c : text)
                    bytes.insert(bytes.end(), {kKey, 0x80, 0, uint8_t(c), uint8_t(c >> 8)});
                return *this;
            }
            // Keeps the five bytes of a typed character, with a zero character at the end, because
            // both are the same operation and the target reads one fixed size for it.
            Edits& Key(uint8_t key, uint8_t modifiers = 0)
            {
                bytes.insert(bytes.end(), {kKey, key, modifiers, 0, 0});
                return *this;
            }
            // The length byte counts UTF-16 units and not bytes, so the text takes twice that many
            // bytes and may have up to 255 units.
            Edits& Text(uint8_t operation, std::u16string_view text)
            {
                bytes.insert(bytes.end(), {operation, uint8_t(text.size())});
                for (const char16_t c : text)
                    bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8)});
                return *this;
            }
            // The ends are signed and stored by their bit pattern, so a position before the start
            // of the text can be asked for as well.
            Edits& Select(int8_t anchor, int8_t focus)
            {
                bytes.insert(bytes.end(), {kMoveSelection, uint8_t(anchor), uint8_t(focus)});
                return *this;
            }
            Edits& Then(uint8_t operation)
            {
                bytes.push_back(operation);
                return *this;
            }
        };
        inputFields.Add(Edits(0, 0, 0).Type(u"hello 世界").Key(13, 1).Key(13, 1).Key(0).Then(kFrame).bytes);
        inputFields.Add(Edits(0, 0, 0).Type(u"abcdef").Select(1, 4).Key(6, 2).Key(12).Text(kPaste, u"xyz").Key(3, 2).Key(4, 2).bytes);
        inputFields.Add(Edits(9, 2, 0).Type(u"one\ntwo\nthree").Key(10).Key(10, 1).Key(11).Key(13, 2).Then(kFrame).bytes);
        // The limit is 8 and the pasted text has exactly eight units, so the length lets it
        // through and the number rules alone have to deal with the letter and the second point.
        // The typing after it starts at the front of the field.
        for (const uint8_t numberType : {2, 3})
            inputFields.Add(Edits(numberType, 0, 8).Text(kPaste, u"-12.5x.7").Select(0, 0).Type(u"-3.").Then(kRefocus).bytes);
        inputFields.Add(Edits(5, 0, 0).Type(u"john o'neil  x'").Select(0, 3).Type(u"J").bytes);
        // The second byte holds two choices: the validation sits above the two bits of the line
        // type, so 3 << 2 is validation 3 with line type 0. The script's text has eleven units
        // against a limit of 5.
        inputFields.Add(Edits(9, 3 << 2, 5).Text(kSetText, u"abc!defghij").Text(kPaste, u"k-l").Key(0).Then(kFrame).bytes);
        inputFields.Add(Edits(7, 0, 0).Type(u"secret").Key(3, 2).Key(4, 2).Text(kPaste, u"pw").Then(kFrame).bytes);
    }
    // The network dispatch (sender byte, length byte, packet): a client's initialisation, the
    // server's answer, a time-stamped state update, a remove-calls request, a departure.
    CorpusFolder netDispatch(root, "net_dispatch");
    {
        // One byte for the sender and one for the length, then the packet. A packet can therefore
        // have at most 255 bytes, which the instantiation call below must stay under as well.
        const auto packet = [](std::vector<uint8_t>& run, uint8_t sender, std::vector<uint8_t> bytes) {
            run.insert(run.end(), {sender, uint8_t(bytes.size())});
            run.insert(run.end(), bytes.begin(), bytes.end());
        };
        std::vector<uint8_t> handShake;
        packet(handShake, 2, {kNetClientInit, 0, 0, 0, 1});
        // The kind byte is followed by seven 32-bit numbers, highest byte first: 1, 0, 2, 50, 2, 2
        // and 3. The client's packet before it has a single number in the same order, and the two
        // go in as one seed so that the answer follows the request.
        packet(handShake, 1, {kNetServerInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3});
        netDispatch.Add(handShake);
        std::vector<uint8_t> traffic;
        // The time stamp is a wrapper: its own kind byte, eight bytes of time with the value 256,
        // then the kind of the real message and its content. The target has to strip the first
        // nine bytes before it can dispatch.
        packet(traffic, 0, {NetKit::kIDTimestamp, 0, 0, 0, 0, 0, 0, 1, 0, kNetStateUpdate, 0x40, 0x07});
        packet(traffic, 0, {kNetRemoveRPCs, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x07, 0, 0, 0, 1});
        packet(traffic, 0, {NetKit::kIDDisconnectionNotification});
        packet(traffic, 1, {NetKit::kIDConnectionLost});
        netDispatch.Add(traffic);
        // Remote calls as kolvi-netpeer's kit call builds them: a script call to every peer,
        // buffered, on scene view 1 with one integer; an instantiation of asset 1-2-3-4 with one
        // identifier; a destruction; an initial state of the view's transform.
        std::vector<uint8_t> calls;
        // Wraps a record as a named call and puts the packet into the run. The length is given in
        // bits, because records hold fields that are not whole bytes, and rounding up would add
        // bits that nobody wrote.
        const auto call = [&](uint8_t sender, const char* name, const NetKit::BitStream& record) {
            packet(calls, sender, NetKit::BuildRPCPacket(name, record.GetData().data(),
                                                         uint32_t(record.GetWrittenBits()), 1000));
        };
        NetKit::BitStream hit;
        NetworkViewID{0, 1, NetworkViewID::kSceneKind}.Write(hit);
        // Three bits, so the integer after them does not start on a byte boundary.
        hit.WriteBitsRightAligned(6, 3);
        hit.WriteUInt32(7);
        call(0, "Hit", hit);
        NetKit::BitStream instantiate;
        for (uint32_t word : {0u, 1u, 2u, 3u, 4u})
            instantiate.WriteUInt32(word);
        const uint8_t wholePrefab = 255;
        instantiate.WriteBytes(&wholePrefab, 1);
        // Three numbers for the position and four for the rotation, the last four being the one
        // that turns nothing. The count of 1 that follows has to match the number of view
        // identifiers written after it.
        for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            instantiate.WriteFloat(value);
        instantiate.WriteUInt32(1);
        NetworkViewID{0, 100, 0}.Write(instantiate);
        call(0, "__RPCNetworkInstantiate", instantiate);
        NetKit::BitStream destroy;
        // Names the view the instantiation has just given out, so this call has to come after it
        // in the run. It comes from another sender.
        NetworkViewID{0, 100, 0}.Write(destroy);
        call(1, "__RPCNetworkDestroy", destroy);
        NetKit::BitStream state;
        const uint8_t initial = kNetStateInitial;
        state.WriteBytes(&initial, 1);
        NetworkViewID{0, 1, NetworkViewID::kSceneKind}.Write(state);
        // Ten numbers, each behind a bit that says a value follows: three for the position, four
        // for the rotation, three for the scale. The packet is added as it is and not wrapped as a
        // call.
        for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        {
            state.WriteBit(true);
            state.WriteFloat(value);
        }
        packet(calls, 1, state.GetData());
        netDispatch.Add(calls);
        // The master server's answers from the stranger: a row identifier, a notice, a host list
        // of one row of the thirteen cells the stand-in sends.
        std::vector<uint8_t> master;
        packet(master, 2, {200, 0, 0, 0, 7});
        packet(master, 2, {202, 0, 0, 0, 2, 'h', 'i'});
        // The row is made with its thirteen cells in place and just some of them are filled; the
        // rest keep what a new cell holds. Cells are found by position, so their number and order
        // have to be kept.
        NetKit::DatabaseRow row(13);
        row[5].kind = NetKit::kCellText;
        row[5].text = "Hall";
        row[9].kind = NetKit::kCellBinary;
        row[9].binary.assign(16, 0);
        row[10].number = 4000;
        row[12].kind = NetKit::kCellText;
        packet(master, 2, NetKit::BuildQueryReply({row}));
        netDispatch.Add(master);
    }
    // The packed archives and the preferences file were read back into memory long before this, so
    // the folder can go. It must stay the last step that concerns the disk, as the scratch path is
    // shared by the sections above.
    std::filesystem::remove_all(GetFuzzScratchFolder());
    std::cout << "kolvi_fuzz_seeds: wrote the corpora into '" << root.string() << "'\n";
    return 0;
}

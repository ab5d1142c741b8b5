/*
 * Checks how GI data files are named, opened, read and released, using files from the content
 * writer as well as files assembled byte by byte with HandBytes. The fixture gives each of its
 * tests a scene folder; most tests write files there under kSystem, read them back through the
 * public functions and look at the objects, the captured log and the allocator's block count.
 * EveryKind reads all eight kinds and releases them in its destructor, so the block count is
 * checked after its scope has closed. A LogCapture has to exist before the read whose messages it
 * is to hold.
 */
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"

#include <cstring>

#include "Content/GIDataWriter.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/GI/Realtime/DataFiles/GIFilesTestSupport.h"
#include "Runtime/GI/Realtime/DataFiles/Testing/ReadGIFileOfKind.h"
#include "Testing/LogCapture.h"

namespace
{
// Bytes after the given ones hold their own index: {0x3f, 0xa0} becomes 3f a0 02 03 and so on up
// to 0f. The caller may pass at most 16 bytes, the size of the hash.
Hash128 HashOfBytes(std::initializer_list<uint8_t> leading)
{
    Hash128 hash;
    auto* bytes = reinterpret_cast<uint8_t*>(&hash);
    size_t i = 0;
    for (uint8_t b : leading)
        bytes[i++] = b;
    for (; i < 16; ++i)
        bytes[i] = uint8_t(i);
    return hash;
}

const Hash128 kSystem = HashOfBytes({0x3f, 0xa0});

// Little-endian bytes assembled by hand, apart from the content writer.
class HandBytes
{
public:
    // Stores the lowest byte first, so 0x3F800000 becomes 00 00 80 3F. Returning the object lets a
    // whole file be written as one chain.
    HandBytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    HandBytes& U16(uint16_t value)
    {
        m_Bytes.push_back(uint8_t(value));
        m_Bytes.push_back(uint8_t(value >> 8));
        return *this;
    }
    // Adds neither a length nor the terminating zero, so a tag such as "FORM" takes exactly 4
    // bytes.
    HandBytes& Text(const char* text)
    {
        m_Bytes.insert(m_Bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    HandBytes& Zeros(size_t count)
    {
        m_Bytes.insert(m_Bytes.end(), count, 0);
        return *this;
    }
    // Two 16-bit words, a 32-bit payload length and the payload. Block(3, 4, {2}) gives the 9
    // bytes 03 00 04 00 01 00 00 00 02.
    HandBytes& Block(uint16_t a, uint16_t b, std::initializer_list<uint8_t> payload)
    {
        U16(a).U16(b).U32(uint32_t(payload.size()));
        m_Bytes.insert(m_Bytes.end(), payload);
        return *this;
    }
    // Moves the bytes out and therefore ends a chain; start a new builder for the next file.
    Bytes Take() { return std::move(m_Bytes); }

private:
    Bytes m_Bytes;
};

// The files of every kind of one hash, read and released together.
struct EveryKind
{
    // The pointers start as null because Read may stop before it reaches them, while the
    // destructor hands every one of them to ReleaseGIData.
    gikit::InputWorkspace* workspace = nullptr;
    GIVisibilityData* visibility = nullptr;
    gikit::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
    gikit::RadSystemCore* core = nullptr;
    gikit::GeoRGBXTexture* rgb = nullptr;
    GIChartMap* chart = nullptr;
    gikit::RadProbeSetCore* probes = nullptr;
    ProbeSetPositions* positions = nullptr;

    // Stops at the first kind that fails, so the kinds after it are not opened and their pointers
    // stay null.
    bool Read(std::string_view folder, const Hash128& hash)
    {
        return ReadInputWorkspaceFile(&workspace, folder, hash) && ReadVisibilityDataFile(&visibility, folder, hash) &&
               ReadMaterialDataFile(&material, folder, hash) && ReadRadSystemCoreFile(&core, folder, hash) &&
               ReadRGBXTextureFile(&rgb, folder, hash) && ReadChartMapFile(&chart, folder, hash) &&
               ReadProbeSetCoreFile(&probes, folder, hash) && ReadProbeSetPositionsFile(&positions, folder, hash);
    }
    ~EveryKind()
    {
        ReleaseGIData(workspace);
        ReleaseGIData(visibility);
        ReleaseGIData(material);
        ReleaseGIData(core);
        ReleaseGIData(rgb);
        ReleaseGIData(chart);
        ReleaseGIData(probes);
        ReleaseGIData(positions);
    }
};

class GIDataFilesTest : public GIFilesTest
{
protected:
    void SetUp() override
    {
        GIFilesTest::SetUp();
        m_Folder = MakeFolder("GI/Scene");
    }
    // The assertion ends only this helper when it fails, not the calling test, which carries on to
    // its own checks.
    void Write(GIDataFileKind kind, const Bytes& bytes, const Hash128& hash = kSystem)
    {
        ASSERT_TRUE(WriteGIFile(m_Folder, hash, kind, bytes));
    }
    // Gives the relative name, which is the form the error messages carry.
    static std::string NameOf(GIDataFileKind kind, const Hash128& hash = kSystem)
    {
        return BuildGIFileName(hash, GetGIDataFileExtension(kind));
    }
    std::string m_Folder;
};

TEST(GIDataFileNames, NameTheHashInItsSubFolder)
{
    // The digits of the two leading bytes are written out and the rest is taken from the hash,
    // which pins the sub folder, the digits repeated after it and the two-part extension.
    EXPECT_EQ(BuildGIFileName(kSystem, GetGIDataFileExtension(GIDataFileKind::kRadSystemCore)),
              "3f/3fa0" + Hash128ToString(kSystem).substr(4) + ".rsc.neo");
    // A byte below 0x10 keeps its leading zero, so the sub folder still has two digits.
    EXPECT_EQ(BuildGIFileName(HashOfBytes({0x0a}), "ecm").substr(0, 3), "0a/");
    const struct
    {
        GIDataFileKind kind;
        const char* extension;
    } kinds[] = {
        {GIDataFileKind::kInputWorkspace, "iws.neo"}, {GIDataFileKind::kVisibilityData, "vis"},
        {GIDataFileKind::kMaterialData, "caw"},       {GIDataFileKind::kRadSystemCore, "rsc.neo"},
        {GIDataFileKind::kRGBXTexture, "rgb"},        {GIDataFileKind::kChartMap, "ecm"},
        {GIDataFileKind::kProbeSetCore, "rpc.neo"},   {GIDataFileKind::kProbeSetPositions, "pos"},
    };
    for (const auto& c : kinds)
        EXPECT_EQ(GetGIDataFileExtension(c.kind), c.extension);
    // 2 and 4 are gaps between the known indices and 6 lies past them, so these give "nil"; 5 and
    // -1 share "neo".
    const struct
    {
        int32_t index;
        const char* name;
    } platforms[] = {{0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "ps3"}, {4, "nil"}, {5, "neo"}, {-1, "neo"}, {6, "nil"}};
    for (const auto& c : platforms)
        EXPECT_STREQ(GetGIDataPlatformName(c.index), c.name) << c.index;
}

TEST_F(GIDataFilesTest, AnEmptyFolderResolvesAgainstTheCurrentFolderWithoutTheLightmapsTry)
{
    // Makes the test's own folder the current one, so the expected absolute path is known.
    SetCurrentDirectory(m_Folder.c_str());
    EXPECT_EQ(ResolveGIFilePath("", "0a/x.pos"), m_Folder + "/0a/x.pos");
    LogCapture log;
    FileAccessor accessor;
    EXPECT_FALSE(OpenGIFile(accessor, "", "0a/x.pos"));
    // Comes before the ASSERT below, which would leave the test early and keep the changed folder
    // for whatever runs next.
    ResetCurrentDirectory();
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].message, "Failed opening GI file: '0a/x.pos'.\n");
}

TEST_F(GIDataFilesTest, AnArchiveFolderFallsBackToLightmapsBesideItsGrandparent)
{
    Mount<MemoryFileSystem>("archive:/");
    const std::string name = NameOf(GIDataFileKind::kProbeSetPositions);
    // The file exists only in Lightmaps. The folder read below is "archive:/Data/GI/Scene", whose
    // grandparent is "archive:/Data", so only the second try can find it.
    WriteThroughFront("archive:/Data/Lightmaps/" + name, EncodeProbeSetPositionsFile({{1, 2, 3, 4}}));
    LogCapture log;
    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadProbeSetPositionsFile(&positions, "archive:/Data/GI/Scene", kSystem));
    ASSERT_EQ(positions->positions.size(), 1u);
    // The first component was written as 1. Copying it out avoids reading the raw bytes through a
    // float pointer.
    float first;
    std::memcpy(&first, positions->positions[0].bytes, 4);
    EXPECT_EQ(first, 1.0f);
    ProbeSetPositions::Free(positions);
    // The first try failed but the second found the file, so no error may be logged.
    EXPECT_TRUE(log.GetMessages().empty());

    positions = nullptr;
    // No file was written for this hash in either place. The two tries together end in one
    // message, which holds the relative name and neither of the full paths.
    EXPECT_FALSE(ReadProbeSetPositionsFile(&positions, "archive:/Data/GI/Other", HashOfBytes({1})));
    EXPECT_EQ(positions, nullptr);
    EXPECT_EQ(log.CountMessage("Failed opening GI file: '" + NameOf(GIDataFileKind::kProbeSetPositions, HashOfBytes({1})) +
                               "'.\n"),
              1u);
}

TEST_F(GIDataFilesTest, EveryKindReadsWhatTheWriterWrote)
{
    // A 2 x 2 system small enough to check by hand: one point, used by the first and last texel,
    // with the two texels between them marked kNoPoint.
    GISystemContent system;
    system.guid = HashOfBytes({9});
    system.width = 2;
    system.height = 2;
    system.flags = 1;
    system.points = {{{1, 2, 3}, {0, 1, 0}, 0.5f, 0.25f}};
    system.texelPoints = {0, gikit::kNoPoint, gikit::kNoPoint, 0};
    system.visibility = {200};
    system.materials = {HashOfBytes({7})};
    system.rgbTexels = {1, 2, 3, 4};
    system.chartIdentifiers = {5, 5, 6, 6};
    ASSERT_TRUE(WriteGISystemFiles(m_Folder, kSystem, system));
    GIProbeSetContent probes{HashOfBytes({8}), {{1, 1, 1, 0}, {2, 2, 2, 0}}};
    ASSERT_TRUE(WriteGIProbeSetFiles(m_Folder, kSystem, probes));

    LogCapture log;
    {
        EveryKind read;
        ASSERT_TRUE(read.Read(m_Folder, kSystem));
        EXPECT_EQ(read.workspace->id, system.guid);
        // One point was written, so the first block is exactly one InputPoint long.
        EXPECT_EQ(read.workspace->blocks[0].length, int32_t(sizeof(gikit::InputPoint)));
        ASSERT_EQ(read.visibility->length, 1);
        EXPECT_EQ(*static_cast<uint8_t*>(read.visibility->data), 200);
        // One material hash takes 16 bytes.
        EXPECT_EQ(read.material->blocks[0].length, 16);
        EXPECT_EQ(read.core->GetWidth(), 2);
        // Follows from flags = 1 above.
        EXPECT_TRUE(read.core->IsDirectional());
        EXPECT_EQ(read.core->GetPointCount(), 1);
        EXPECT_EQ(read.rgb->GetTexels()[3], 4u);
        EXPECT_EQ(read.chart->identifiers[2], 6u);
        EXPECT_EQ(read.probes->GetProbeCount(), 2);
        EXPECT_EQ(read.positions->positions.size(), 2u);
        EXPECT_TRUE(log.GetMessages().empty());
    }
    // EveryKind has been destroyed by now, so a block still counted here is one that a
    // ReleaseGIData overload did not give back.
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

// One hand-assembled file per kind pins its container.
TEST_F(GIDataFilesTest, HandAssembledFilesOfEveryKindLoad)
{
    // Two leading words and 16 bytes, then five blocks. The first block has differing words 1 and
    // 2, and the last is 2 bytes long, so mixed-up fields or blocks show in the checks below.
    Write(GIDataFileKind::kInputWorkspace, HandBytes()
                                               .U32(0xAD105174)
                                               .U32(16)
                                               .Zeros(16)
                                               .Block(1, 2, {0xEE})
                                               .Block(0, 0, {})
                                               .Block(0, 0, {})
                                               .Block(0, 0, {})
                                               .Block(0, 0, {0xDD, 0xCC})
                                               .Take());
    Write(GIDataFileKind::kVisibilityData, HandBytes().U32(3).Text("abc").Take());
    // The file has three blocks but the object keeps two: the second, with words 3 and 4 and
    // payload 2, becomes blocks[0], and the third becomes blocks[1].
    Write(GIDataFileKind::kMaterialData,
          HandBytes().U32(0xAD105174).U32(11).Zeros(16).Block(0, 0, {1}).Block(3, 4, {2}).Block(0, 0, {3}).Take());
    // The two leading words are followed by 48 bytes: 16 zeros, the sides 8 and 6, and 24 zeros.
    // Of the four blocks with payloads 4 to 7, the second and fourth are not kept, so their data
    // is null after loading.
    Write(GIDataFileKind::kRadSystemCore,
          HandBytes().U32(0xAD105174).U32(36).Zeros(16).U32(8).U32(6).Zeros(24).Block(0, 0, {4}).Block(0, 0, {5}).Block(0, 0, {6}).Block(0, 0, {7}).Take());
    // The sizes have to add up: BODY holds five words, 20 bytes, and FORM's 44 covers RTEX (4),
    // the VERS chunk (8 + 4) and the BODY chunk (8 + 20). The 7 and 8 in front of the texel are
    // the extra words.
    Write(GIDataFileKind::kRGBXTexture, HandBytes()
                                            .Text("FORM")
                                            .U32(44)
                                            .Text("RTEX")
                                            .Text("VERS")
                                            .U32(4)
                                            .U32(1)
                                            .Text("BODY")
                                            .U32(20)
                                            .U32(1)
                                            .U32(1)
                                            .U32(7)
                                            .U32(8)
                                            .U32(0x00FF8040)
                                            .Take());
    // Width 1 and height 2, followed by one identifier for each of the two texels.
    Write(GIDataFileKind::kChartMap, HandBytes().U32(1).U32(2).U32(11).U32(12).Take());
    HandBytes probeCore;
    probeCore.U32(0xAD105174).U32(29).Zeros(16).U32(3).Zeros(108);
    for (uint8_t i = 1; i <= 6; ++i)
        probeCore.Block(0, 0, {i});
    Write(GIDataFileKind::kProbeSetCore, probeCore.Take());
    // A count of 1 and one 16-byte position. Its last four bytes are 00 00 80 3F, so bytes[15]
    // must be 0x3F.
    Write(GIDataFileKind::kProbeSetPositions, HandBytes().U32(1).Zeros(12).U32(0x3F800000).Take());

    {
        EveryKind read;
        ASSERT_TRUE(read.Read(m_Folder, kSystem));
        EXPECT_EQ(read.workspace->blocks[0].wordA, 1);
        EXPECT_EQ(read.workspace->blocks[0].wordB, 2);
        EXPECT_EQ(read.workspace->blocks[4].length, 2);
        EXPECT_EQ(std::memcmp(read.visibility->data, "abc", 3), 0);
        EXPECT_EQ(*static_cast<uint8_t*>(read.material->blocks[0].data), 2); // block 1 skipped
        EXPECT_EQ(read.material->blocks[0].wordA, 3);
        EXPECT_EQ(*static_cast<uint8_t*>(read.material->blocks[1].data), 3);
        EXPECT_EQ(read.core->GetWidth(), 8);
        EXPECT_EQ(read.core->GetHeight(), 6);
        EXPECT_EQ(*static_cast<uint8_t*>(read.core->blocks[0].data), 4);
        EXPECT_EQ(read.core->blocks[1].data, nullptr);
        EXPECT_EQ(*static_cast<uint8_t*>(read.core->blocks[2].data), 6);
        EXPECT_EQ(read.core->blocks[3].data, nullptr);
        EXPECT_EQ(read.rgb->GetExtraWord(1), 8u);
        EXPECT_EQ(read.rgb->GetTexels()[0], 0x00FF8040u);
        EXPECT_EQ(read.chart->width, 1);
        EXPECT_EQ(read.chart->height, 2);
        EXPECT_EQ(read.chart->identifiers[1], 12u);
        EXPECT_EQ(read.probes->GetProbeCount(), 3);
        // Block i was written with payload i + 1. The second one is not kept, and the loop below
        // shows its null data as 0.
        const uint8_t kept[6] = {1, 0, 3, 4, 5, 6};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(read.probes->blocks[i].data ? *static_cast<uint8_t*>(read.probes->blocks[i].data) : 0, kept[i]) << i;
        ASSERT_EQ(read.positions->positions.size(), 1u);
        EXPECT_EQ(read.positions->positions[0].bytes[15], 0x3F);
    }
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

TEST_F(GIDataFilesTest, EmptyMapsAndArraysLoad)
{
    // Zero sides and a zero count are valid, not damage: the header is the whole file, and the
    // chart's identifiers stay null.
    Write(GIDataFileKind::kChartMap, HandBytes().U32(0).U32(0).Take());
    Write(GIDataFileKind::kProbeSetPositions, HandBytes().U32(0).Take());
    GIChartMap* chart = nullptr;
    ASSERT_TRUE(ReadChartMapFile(&chart, m_Folder, kSystem));
    EXPECT_EQ(chart->identifiers, nullptr);
    EXPECT_EQ(chart->width * chart->height, 0);
    GIChartMap::Free(chart);
    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadProbeSetPositionsFile(&positions, m_Folder, kSystem));
    EXPECT_TRUE(positions->positions.empty());
    ProbeSetPositions::Free(positions);
}

// Each damaged file fails with the reading message and leaves nothing behind.
TEST_F(GIDataFilesTest, DamagedFilesFailWithTheReadingMessage)
{
    const Bytes rgbWrongType = HandBytes().Text("FORM").U32(28).Text("RTEY").Text("VERS").U32(4).U32(1).Zeros(8).Take();
    // Most cases claim more than the file holds. 4 x 4 identifiers need 64 bytes where 60 follow,
    // and two positions need 32 where 16 follow. 0xFFFFFFFF is read as a count of -1. Two sides of
    // 0x7FFFFFFF check that the texel product does not wrap to a small number that would pass.
    const struct
    {
        const char* name;
        GIDataFileKind kind;
        Bytes bytes;
    } cases[] = {
        {"ecm 4 x 4 short", GIDataFileKind::kChartMap, HandBytes().U32(4).U32(4).Zeros(60).Take()},
        {"ecm short header", GIDataFileKind::kChartMap, HandBytes().U32(4).Take()},
        {"ecm count past the end", GIDataFileKind::kChartMap, HandBytes().U32(0x7FFFFFFF).U32(0x7FFFFFFF).Take()},
        {"pos short", GIDataFileKind::kProbeSetPositions, HandBytes().U32(2).Zeros(16).Take()},
        {"pos negative", GIDataFileKind::kProbeSetPositions, HandBytes().U32(0xFFFFFFFF).Take()},
        {"pos count past the end", GIDataFileKind::kProbeSetPositions, HandBytes().U32(0x7FFFFFFF).Take()},
        {"vis length past the end", GIDataFileKind::kVisibilityData, HandBytes().U32(0x7FFFFFFF).Zeros(96).Take()},
        {"vis empty file", GIDataFileKind::kVisibilityData, {}},
        {"iws version 15", GIDataFileKind::kInputWorkspace, HandBytes().U32(0xAD105174).U32(15).Zeros(16).Take()},
        {"iws magic", GIDataFileKind::kInputWorkspace, HandBytes().U32(0xAD105175).U32(16).Zeros(16).Take()},
        {"rsc block of 2^31 - 1 in 100 bytes", GIDataFileKind::kRadSystemCore,
         HandBytes().U32(0xAD105174).U32(36).Zeros(48).U16(0).U16(0).U32(0x7FFFFFFF).Zeros(36).Take()},
        {"rsc truncated", GIDataFileKind::kRadSystemCore,
         HandBytes().U32(0xAD105174).U32(36).Zeros(48).Block(0, 0, {1}).Take()},
        {"rpc short header", GIDataFileKind::kProbeSetCore, HandBytes().U32(0xAD105174).U32(29).Zeros(100).Take()},
        {"rgb not RTEX", GIDataFileKind::kRGBXTexture, rgbWrongType},
        {"rgb first tag", GIDataFileKind::kRGBXTexture, HandBytes().Text("FORX").U32(4).Text("RTEX").Take()},
        {"rgb body past the end", GIDataFileKind::kRGBXTexture,
         HandBytes().Text("FORM").U32(0x7FFFFFF0).Text("RTEX").Text("VERS").U32(4).U32(1).Text("BODY").U32(0x7FFFFF00)
             .U32(4096).U32(4096).Zeros(8).Take()},
    };
    // Index 10 is the rsc case named for its 100 bytes: 4 + 4 + 48 + 8 + 36. A case inserted
    // before it shifts the index, and the size check is there to notice.
    const Bytes hundredBytes = cases[10].bytes;
    ASSERT_EQ(hundredBytes.size(), 100u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases of one kind share one file name, so each write has to replace the file of the case
        // before.
        Write(c.kind, c.bytes);
        // A new capture per case makes the count of 1 below belong to this case alone.
        LogCapture log;
        // ReadGIFile stores the reader's null before it reports the damage, so the object passed
        // to the check must be null.
        const bool read = ReadGIFileOfKind(c.kind, m_Folder, kSystem,
                                           [](const void* object) { EXPECT_EQ(object, nullptr); });
        EXPECT_FALSE(read);
        EXPECT_EQ(log.CountMessage("Failed reading from: '" + NameOf(c.kind) + "'.\n"), 1u);
        EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
    }
    // No buffer of a claimed length was ever taken.
    EXPECT_LT(m_Allocator.GetLargestBlockSize(), size_t(4096));
}

TEST_F(GIDataFilesTest, AnRgbWithAnExtraChunkLoadsAndNamesIt)
{
    // The XTRA chunk takes 8 + 4 bytes, which raises FORM's size from the 44 of a plain one-texel
    // file to 56. The reader has to step over it to find BODY and the texel 9.
    Write(GIDataFileKind::kRGBXTexture, HandBytes()
                                            .Text("FORM")
                                            .U32(56)
                                            .Text("RTEX")
                                            .Text("VERS")
                                            .U32(4)
                                            .U32(1)
                                            .Text("XTRA")
                                            .U32(4)
                                            .U32(0)
                                            .Text("BODY")
                                            .U32(20)
                                            .U32(1)
                                            .U32(1)
                                            .Zeros(8)
                                            .U32(9)
                                            .Take());
    LogCapture log;
    gikit::GeoRGBXTexture* rgb = nullptr;
    ASSERT_TRUE(ReadRGBXTextureFile(&rgb, m_Folder, kSystem));
    EXPECT_EQ(rgb->GetTexels()[0], 9u);
    rgb->Release();
    bool named = false;
    // The notice is looked for among the console lines, and other lines may stand beside it.
    for (const CapturedConsoleLine& line : log.GetConsoleLines())
        named |= line.text == "Unknown block : XTRA\n";
    EXPECT_TRUE(named);
}

TEST_F(GIDataFilesTest, ATruncatedMaterialFileKeepsWhatItHeld)
{
    // A material file with missing or cut blocks still loads, where a truncated rsc file fails.
    // The file's first block is not kept, so its second one is checked as blocks[0]: 2 bytes in
    // the first case, and in the other a claim of 0x7FFFFFFF cut to the 3 bytes of "caw" that are
    // left.
    const struct
    {
        const char* name;
        Bytes bytes;
        int32_t keptLength;
    } cases[] = {
        {"last block gone", HandBytes().U32(0xAD105174).U32(11).Zeros(16).Block(0, 0, {1}).Block(0, 0, {2, 2}).Take(), 2},
        {"length past the end cut", HandBytes().U32(0xAD105174).U32(11).Zeros(16).Block(0, 0, {}).U16(0).U16(0).U32(0x7FFFFFFF).Text("caw").Take(), 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write(GIDataFileKind::kMaterialData, c.bytes);
        LogCapture log;
        gikit::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
        ASSERT_TRUE(ReadMaterialDataFile(&material, m_Folder, kSystem));
        EXPECT_EQ(material->blocks[0].length, c.keptLength);
        // Neither file reaches a third block, so the second slot stays null.
        EXPECT_EQ(material->blocks[1].data, nullptr);
        EXPECT_TRUE(log.GetMessages().empty());
        gikit::ReleaseDataObject(material);
    }
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
    // The claimed length of 2^31 - 1 must never have been asked of the allocator, even though the
    // read succeeds.
    EXPECT_LT(m_Allocator.GetLargestBlockSize(), size_t(4096));
}

TEST_F(GIDataFilesTest, AMissingFileLeavesTheOutPointerAlone)
{
    LogCapture log;
    // A made-up non-null address that is only compared, never followed. ReadGIFile returns before
    // it assigns the out-pointer when the file cannot be opened, so this value must survive; a
    // damaged file would have replaced it with null.
    auto* sentinel = reinterpret_cast<GIChartMap*>(uintptr_t(16));
    GIChartMap* chart = sentinel;
    EXPECT_FALSE(ReadChartMapFile(&chart, m_Folder, kSystem));
    EXPECT_EQ(chart, sentinel);
    EXPECT_EQ(log.CountMessage("Failed opening GI file: '" + NameOf(GIDataFileKind::kChartMap) + "'.\n"), 1u);
}
} // namespace

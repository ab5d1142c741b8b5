/*
 * Checks the disk cache of procedural material outputs by saving generated images through one
 * material and loading them through a second one with the same hash. The fixture owns the images
 * and the system, and it derives the expected folder, file names and info text from the hash and
 * the package UIDs. A save writes one file for an output plus an info file listing them, and a
 * load walks that list, fills the image map and reports the UIDs it could read. Tests that save
 * more than once reset the material's flags in between, because a flag left by the first save
 * stops the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/DataFolders.h"
#include "Runtime/Files/Downloads/DownloadCacheTestSupport.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialCacheFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Testing/LogCapture.h"

namespace
{
namespace kit = ProceduralMaterialKit;

// The texture IDs are the keys of the image maps, while the UIDs name the cache files, so 4096
// becomes "4096.cache".
constexpr int32_t kFirstTexture = 11;
constexpr int32_t kSecondTexture = 12;
constexpr uint32_t kFirstUID = 4096;
constexpr uint32_t kSecondUID = 8192;
constexpr uint32_t kUntexturedUID = 12288;

// Copies in host byte order and needs four bytes from the offset on; memcpy avoids any demand on
// the alignment of the offset.
void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadDiskFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Total bytes of the given number of levels at four bytes a pixel. For 64 by 32 with seven levels
// that is (2048 + 512 + 128 + 32 + 8 + 2 + 1) * 4 = 10924.
size_t ChainBytes(uint32_t width, uint32_t height, uint32_t levels)
{
    return CalculateImageMipMapSize(int32_t(width), int32_t(height), kTexFormatRGBA32, int32_t(levels));
}

// An RGBA8 image from the engine's allocator with a pattern that compresses a little; levelCount
// 0 holds the full chain.
kit::ImageData MakeImage(uint16_t width, uint16_t height, uint8_t levelCount, uint32_t seed)
{
    // A chain ends at one pixel, so its length is the bit width of the larger side: 64 gives 7
    // levels (64, 32, 16, 8, 4, 2, 1).
    const uint32_t levels = levelCount ? levelCount : uint32_t(std::bit_width(uint32_t(std::max(width, height))));
    const size_t bytes = ChainBytes(width, height, levels);
    // The pixels come from OnMalloc because FreeImages hands them back to OnFree; the two must
    // stay paired.
    uint8_t* pixels = static_cast<uint8_t*>(ProceduralMaterialSystem::OnMalloc(bytes, 16));
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = uint8_t((i / 7) * 31 + seed + (i % 5 == 0 ? i / 64 : 0));
    // The level count is stored as asked, so 0 stays 0 and the round trip can check that the file
    // keeps it.
    return {pixels, width, height, kit::kFormatRGBA8, 0, levelCount, 0};
}

// Resolves a level count of 0 in the same way as MakeImage, so the size matches what was
// allocated.
size_t ImageBytes(const kit::ImageData& image)
{
    const uint32_t levels =
        image.levelCount ? image.levelCount : uint32_t(std::bit_width(uint32_t(std::max(image.width, image.height))));
    return ChainBytes(image.width, image.height, levels);
}

// Clearing the map after the loop leaves no entry pointing at freed pixels, so calling it again on
// the same map does nothing.
void FreeImages(ProceduralImageMap& images)
{
    for (auto& [id, image] : images)
        ProceduralMaterialSystem::OnFree(image.pixels);
    images.clear();
}

ProceduralOutputInfo MakeOutput(int32_t textureInstanceID, uint32_t packageUID)
{
    ProceduralOutputInfo output;
    output.textureInstanceID = textureInstanceID;
    output.textureFormat = 4;
    // The package UID sits in the high half and the low half stays zero.
    output.m_ProceduralTextureUID = uint64_t(packageUID) << 32;
    return output;
}

class ProceduralMaterialCacheTest : public DownloadCacheTest
{
protected:
    void SetUp() override
    {
        DownloadCacheTest::SetUp();
        CreateProceduralMaterialSystem();
        Configure(m_Material);
        // The two images differ in size, seed and level count, a full chain against a single
        // level, so one save covers both ways of storing levels.
        m_Generated[kFirstTexture] = MakeImage(64, 32, 0, 1);
        m_Generated[kSecondTexture] = MakeImage(16, 16, 1, 2);
    }
    void TearDown() override
    {
        FreeImages(m_Generated);
        FreeImages(m_Read);
        FreeImages(GetProceduralMaterialSystemPtr()->GetCurrentImages());
        DestroyProceduralMaterialSystem();
        DownloadCacheTest::TearDown();
    }

    // Hash bytes 0, 1, 2, ... 14 and 255: the folder is named "01234567891011121314255".
    static void Configure(ProceduralMaterialData& material)
    {
        // Writer and reader both pass through here, so they agree on the hash and therefore on the
        // folder.
        material.materialInstanceID = 77;
        uint8_t bytes[16];
        // The name joins the bytes in decimal without padding or separators: 0 to 9 give
        // "0123456789", 10 to 14 give "1011121314", and the last byte gives "255".
        for (int i = 0; i < 15; ++i)
            bytes[i] = uint8_t(i);
        bytes[15] = 255;
        std::memcpy(material.m_Hash.u64, bytes, 16);
        // The cache is used in the caching modes, so the tests start from one of them.
        material.m_LoadingBehavior = kProceduralLoadGenerateAndCache;
        // The third output has no texture (ID 0) and serves to show that such an output gets no
        // file.
        material.outputs = {MakeOutput(kFirstTexture, kFirstUID), MakeOutput(kSecondTexture, kSecondUID),
                            MakeOutput(0, kUntexturedUID)};
    }

    std::string Folder() const { return SharedPath() + "/01234567891011121314255"; }
    std::string FileOf(uint32_t uid) const { return Folder() + "/" + std::to_string(uid) + ".cache"; }

    // The empty set says that no output came from the cache, so each textured one is a candidate
    // for writing.
    void Save() { m_Material.SaveCachedOutputs(m_Generated, {}); }
    // A fresh material of the same hash reads the folder, as the next run does.
    bool Load(ProceduralMaterialData& reader)
    {
        Configure(reader);
        // The UIDs are reset here but m_Read is not; a test that loads repeatedly frees that map
        // itself.
        m_Cached.clear();
        return reader.LoadCachedOutputs(m_Read, m_Cached);
    }
    bool Load()
    {
        ProceduralMaterialData reader;
        return Load(reader);
    }
    // Builds the exact info file: the line "-1", the time, the number of files, then one path a
    // line in the order given. For both UIDs the count line is "2", followed by the paths of
    // 4096.cache and 8192.cache.
    std::string InfoText(const std::vector<uint32_t>& uids) const
    {
        std::string text = "-1\n" + std::to_string(kNow) + "\n" + std::to_string(uids.size()) + "\n";
        for (uint32_t uid : uids)
            text += FileOf(uid) + "\n";
        return text;
    }
    bool PixelsEqual(const kit::ImageData& a, const kit::ImageData& b) const
    {
        // The sizes are compared first, so memcmp does not run past the end of the smaller image.
        return ImageBytes(a) == ImageBytes(b) && std::memcmp(a.pixels, b.pixels, ImageBytes(a)) == 0;
    }

    ProceduralMaterialData m_Material;
    ProceduralImageMap m_Generated;
    ProceduralImageMap m_Read;
    std::set<uint32_t> m_Cached;
};

TEST_F(ProceduralMaterialCacheTest, WrittenFilesReadIndependentlyAndBackIntoTheImageMap)
{
    Save();
    EXPECT_NE(m_Material.m_Flags & kProceduralCacheWritten, 0u);
    ASSERT_TRUE(Exists(FileOf(kFirstUID)));
    EXPECT_FALSE(Exists(FileOf(kUntexturedUID)));
    EXPECT_TRUE(IsExcludedFromBackup(FileOf(kFirstUID).c_str()));
    EXPECT_EQ(ReadText(Folder() + "/__info"), InfoText({kFirstUID, kSecondUID}));

    // The size text holds the script's arguments for the header; its last number is the level
    // count, 0 for the first image and 1 for the second.
    struct Expected
    {
        int32_t texture;
        uint32_t uid;
        const char* size;
    };
    for (const Expected& expected : {Expected{kFirstTexture, kFirstUID, "64 32 0 0 0"},
                                     Expected{kSecondTexture, kSecondUID, "16 16 0 0 1"}})
    {
        const kit::ImageData& image = m_Generated[expected.texture];
        // The script decodes the cache file on its own and compares it with these raw pixels. A
        // mistake shared by the C++ writer and reader would pass the round trip below but not this
        // check.
        const std::string pixels = m_Root + "/expected.bin";
        WriteDiskFile(pixels, std::vector<uint8_t>(static_cast<uint8_t*>(image.pixels),
                                                static_cast<uint8_t*>(image.pixels) + ImageBytes(image)));
        const std::string command = std::string(KOLVI_PYTHON) + " " + KOLVI_PROCEDURAL_CACHE_SCRIPT + " " +
                                    FileOf(expected.uid) + " " + expected.size + " " + pixels;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Moving the clock makes the time written by the load differ from the time written by the
    // save.
    Clock().Advance(60.0);
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_Cached, (std::set<uint32_t>{kFirstUID, kSecondUID}));
    ASSERT_EQ(m_Read.size(), 2u);
    for (int32_t texture : {kFirstTexture, kSecondTexture})
    {
        const kit::ImageData& read = m_Read[texture];
        const kit::ImageData& written = m_Generated[texture];
        EXPECT_EQ(read.width, written.width);
        EXPECT_EQ(read.height, written.height);
        EXPECT_EQ(read.levelCount, written.levelCount);
        EXPECT_EQ(read.pixelFormat, written.pixelFormat);
        EXPECT_TRUE(PixelsEqual(read, written));
    }
    // The system's current images are the map's copy; the info file has the new time.
    EXPECT_EQ(GetProceduralMaterialSystemPtr()->GetCurrentImages().size(), 2u);
    // Drops the entries without freeing the pixels, which m_Read still refers to.
    GetProceduralMaterialSystemPtr()->GetCurrentImages().clear();
    // Fourteen characters cover "-1", a ten-digit time and their two line ends (3 + 11).
    EXPECT_EQ(ReadText(Folder() + "/__info").substr(0, 14), "-1\n" + std::to_string(kNow + 60) + "\n");
}

TEST_F(ProceduralMaterialCacheTest, ABadFileIsDeletedAndDroppedFromTheList)
{
    struct Damage
    {
        const char* what;
        void (*apply)(std::vector<uint8_t>& bytes);
    };
    // The entries patch fixed offsets: the signature up to byte 3, width at 4, kit format at 8,
    // level count at 10, compressed size at 12, pixel size at 16 and the compressed block from 20.
    // Each of them spoils one thing and keeps the rest consistent where it can, so that the named
    // check has to catch it.
    const Damage damages[] = {
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"one byte more", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"signature", [](std::vector<uint8_t>& b) { b[3] = 0xF1; }},
        {"pixel size not the header's", [](std::vector<uint8_t>& b) { SetWord(b, 16, WordAt(b, 16) + 4); }},
        {"pixel size of a smaller image", [](std::vector<uint8_t>& b) { b[4] = 32; }},
        {"compressed size above the bound", [](std::vector<uint8_t>& b) {
             // One more than the accepted maximum of n + n / 255 + 16. With n = 10924 this is
             // 10924 + 42 + 17 = 10983.
             const uint32_t c = WordAt(b, 16) + WordAt(b, 16) / 255 + 17;
             SetWord(b, 12, c);
             // The file grows to header plus claimed size, so its length agrees with the header
             // and the bound alone can refuse it.
             b.resize(20 + c, 0);
         }},
        {"zero compressed size", [](std::vector<uint8_t>& b) { SetWord(b, 12, 0); b.resize(20); }},
        {"more levels than the chain", [](std::vector<uint8_t>& b) { b[10] = 8; }},
        {"unknown kit format", [](std::vector<uint8_t>& b) { b[8] = 2; }},
        {"kit format of another size than the block", [](std::vector<uint8_t>& b) { b[8] = 7; }},
        {"zero width", [](std::vector<uint8_t>& b) { b[4] = 0; b[5] = 0; }},
        {"block that decodes short", [](std::vector<uint8_t>& b) { b[20] ^= 0xF0; }},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        // The first save sets the written flag, and a later one would do nothing while it stands.
        m_Material.m_Flags = 0;
        DeleteRecursive(Folder().c_str());
        Save();
        std::vector<uint8_t> bytes = ReadDiskFile(FileOf(kFirstUID));
        damage.apply(bytes);
        WriteDiskFile(FileOf(kFirstUID), bytes);
        // Capturing starts after the save, so the silence checked below is that of the load.
        LogCapture log;
        // A load reports success only when nothing is missing; the intact second output is still
        // read and listed, as the next lines check.
        EXPECT_FALSE(Load());
        EXPECT_FALSE(Exists(FileOf(kFirstUID)));
        EXPECT_EQ(m_Cached, std::set<uint32_t>{kSecondUID});
        EXPECT_EQ(m_Read.count(kFirstTexture), 0u);
        EXPECT_EQ(m_Read.count(kSecondTexture), 1u);
        EXPECT_EQ(ReadText(Folder() + "/__info"), InfoText({kSecondUID}));
        EXPECT_TRUE(log.GetMessages().empty());
        // The next round loads into the same map, so this round's pixels are freed first.
        FreeImages(m_Read);
        GetProceduralMaterialSystemPtr()->GetCurrentImages().clear();
    }
}

TEST_F(ProceduralMaterialCacheTest, AFolderLeftWithoutFilesIsDeleted)
{
    Save();
    // Three bytes and no bytes at all are both shorter than the 20-byte header, so neither file
    // survives and the list becomes empty.
    WriteDiskFile(FileOf(kFirstUID), Bytes{1, 2, 3});
    WriteDiskFile(FileOf(kSecondUID), Bytes{});
    EXPECT_FALSE(Load());
    EXPECT_FALSE(Exists(Folder()));
    EXPECT_TRUE(m_Read.empty());
    // No info file, or one listing nothing, reads nothing.
    EXPECT_FALSE(Load());
    std::filesystem::create_directories(Folder());
    // A well-formed info file with a count of zero takes a different path from a missing one, and
    // both end without outputs.
    WriteDiskFile(Folder() + "/__info", std::string("-1\n5\n0\n"));
    EXPECT_FALSE(Load());
    EXPECT_TRUE(m_Cached.empty());
}

TEST_F(ProceduralMaterialCacheTest, ListedPathsOutsideTheFolderAreDroppedUntouched)
{
    Save();
    const std::string outside = m_Root + "/outside.cache";
    WriteDiskFile(outside, Bytes{9});
    std::string info = InfoText({kFirstUID, kSecondUID});
    // The count line is the first place where "2" stands alone between line ends, so it becomes 4
    // to match the two paths added next.
    info.replace(info.find("\n2\n"), 3, "\n4\n");
    // The second path begins with the folder's own name and climbs out through "..", so comparing
    // prefixes alone would let it in.
    info += outside + "\n" + Folder() + "/../outside.cache\n";
    WriteDiskFile(Folder() + "/__info", info);
    EXPECT_TRUE(Load());
    EXPECT_TRUE(Exists(outside));
    // The rewritten list is back to two entries; the foreign paths are gone from it while the file
    // they name still exists.
    EXPECT_EQ(ReadText(Folder() + "/__info"), InfoText({kFirstUID, kSecondUID}));
}

TEST_F(ProceduralMaterialCacheTest, NothingIsReadOrWrittenOnceAnInputChangedAtRunTime)
{
    m_Material.m_Flags = kProceduralChangedWhileCaching;
    Save();
    EXPECT_FALSE(Exists(Folder() + "/__info"));
    // With the flag cleared the same material does write, which gives the reader below a complete
    // cache to refuse.
    m_Material.m_Flags = 0;
    Save();
    ProceduralMaterialData reader;
    Configure(reader);
    reader.m_Flags = kProceduralChangedWhileCaching;
    EXPECT_FALSE(reader.LoadCachedOutputs(m_Read, m_Cached));
    EXPECT_TRUE(m_Read.empty());
    // Other loading modes never use the cache; mode 5 does.
    for (int32_t mode : {kProceduralLoadGenerate, kProceduralLoadBakeAndDiscard})
    {
        reader.m_Flags = 0;
        reader.m_LoadingBehavior = mode;
        EXPECT_FALSE(reader.LoadCachedOutputs(m_Read, m_Cached));
    }
    reader.m_LoadingBehavior = kProceduralLoadNothingAndCache;
    EXPECT_TRUE(reader.LoadCachedOutputs(m_Read, m_Cached));
}

TEST_F(ProceduralMaterialCacheTest, AMaterialIsCachedOnce)
{
    Save();
    // Removing a file shows whether the second save does any work: it would come back if the
    // written flag were ignored.
    DeleteRecursive(FileOf(kFirstUID).c_str());
    Save();
    EXPECT_FALSE(Exists(FileOf(kFirstUID)));
}

TEST_F(ProceduralMaterialCacheTest, OutputsWithoutTextureAndOutputsReadFromTheCacheAreNotWritten)
{
    // An image is present under key 0, so the missing file is due to the output having no texture
    // and not to a lack of pixels.
    m_Generated[0] = MakeImage(8, 8, 1, 3);
    // Naming the second UID as read from the cache keeps it out of both the files and the new
    // list.
    m_Material.SaveCachedOutputs(m_Generated, {kSecondUID});
    EXPECT_FALSE(Exists(FileOf(kUntexturedUID)));
    EXPECT_FALSE(Exists(FileOf(kSecondUID)));
    EXPECT_EQ(ReadText(Folder() + "/__info"), InfoText({kFirstUID}));
}

TEST_F(ProceduralMaterialCacheTest, AFilePresentForATextureWithContentIsLeft)
{
    for (int32_t state : {0, 1, 3, 4})
    {
        SCOPED_TRACE(state);
        DeleteRecursive(Folder().c_str());
        std::filesystem::create_directories(Folder());
        // Two bytes that no save would produce, so their survival tells a file left alone from one
        // written again.
        WriteDiskFile(FileOf(kFirstUID), Bytes{7, 7});
        m_Material.m_Flags = 0;
        m_Material.outputs[0].contentState = state;
        Save();
        // States 3 and 4 keep the file on disk, while 0 and 1 replace it; the info file lists both
        // outputs in either case.
        const bool left = state == 3 || state == 4;
        EXPECT_EQ(ReadDiskFile(FileOf(kFirstUID)) == std::vector<uint8_t>({7, 7}), left);
        EXPECT_EQ(ReadText(Folder() + "/__info"), InfoText({kFirstUID, kSecondUID}));
    }
}

TEST_F(ProceduralMaterialCacheTest, NoRoomInTheCacheWritesNothingSilently)
{
    // A limit of 100 bytes is far below what the two images need, so the save has to give up
    // before it leaves a folder.
    GetCachingManager().SetCache(GetSharedFolderName(), 100);
    LogCapture log;
    Save();
    EXPECT_FALSE(Exists(FileOf(kFirstUID)));
    EXPECT_FALSE(Exists(Folder()));
    EXPECT_TRUE(log.GetMessages().empty());
    EXPECT_EQ(m_Material.m_Flags & kProceduralCacheWritten, 0u);
}

TEST_F(ProceduralMaterialCacheTest, AnImageThatCannotBeStoredIsAnErrorAndLeavesNoFile)
{
    struct Case
    {
        const char* what;
        uint8_t pixelFormat;
        int32_t textureFormat;
        uint16_t width;
    };
    // A float texture's chain is four times what the kit's 8-bit image holds.
    const Case cases[] = {{"unknown kit format", 2, kTexFormatRGBA32, 64},
                          {"larger than the image", kit::kFormatRGBA8, kTexFormatRGBAFloat, 64},
                          {"no width", kit::kFormatRGBA8, kTexFormatRGBA32, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeleteRecursive(Folder().c_str());
        m_Material.m_Flags = 0;
        kit::ImageData& image = m_Generated[kFirstTexture];
        // The damage is done to the map's own entry, so a copy is kept and put back before the
        // checks; the next case then starts from the real width and format.
        const kit::ImageData kept = image;
        image.pixelFormat = c.pixelFormat;
        image.width = c.width;
        m_Material.outputs[0].textureFormat = c.textureFormat;
        LogCapture log;
        Save();
        image = kept;
        EXPECT_EQ(log.CountMessage("Error while writing compressed cache data"), 1u);
        EXPECT_FALSE(Exists(FileOf(kFirstUID)));
        // One failing output does not stop the other: the second file is written and listed.
        EXPECT_EQ(ReadText(Folder() + "/__info"), InfoText({kSecondUID}));
    }
}

TEST_F(ProceduralMaterialCacheTest, TheHeaderPixelSizeFollowsTheOutputFormatAndLevels)
{
    struct Case
    {
        ProceduralCacheHeader header;
        int32_t format;
        uint64_t bytes;
    };
    // Zero means a header that cannot be used. A 4 by 2 image has three levels, so count 0 gives
    // (8 + 2 + 1) * 4 = 44 bytes, count 2 gives 40 and count 4 is refused. Format 33 takes half a
    // byte a pixel, so 8 by 8 gives 32. Unknown formats on either side and a zero width give 0.
    const Case cases[] = {
        {{4, 2, 0, 0, 0, 1, 1}, 4, (8 + 2 + 1) * 4},
        {{4, 2, 0, 0, 2, 1, 1}, 4, (8 + 2) * 4},
        {{4, 2, 0, 0, 4, 1, 1}, 4, 0},
        {{8, 8, 7, 0, 1, 1, 1}, 33, 32},
        {{8, 8, 99, 0, 1, 1, 1}, 4, 0},
        {{0, 8, 0, 0, 1, 1, 1}, 4, 0},
        {{8, 8, 0, 0, 1, 1, 1}, 999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProceduralCachePixelSize(c.header, c.format), c.bytes);
}
} // namespace

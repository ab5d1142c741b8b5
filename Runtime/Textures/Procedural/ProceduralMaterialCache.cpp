// Cache files of procedural materials: one LZ4 block of a generated image per output texture, in
// a download-cache folder per material, listed in the folder's "__info" record. The files are
// outside input: every size is checked against the header before anything is allocated, and a
// bad file is deleted so that the output is generated again.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialCacheFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

namespace
{
// Both LoadCachedOutputs and SaveCachedOutputs ask this first, so a material with another loading
// behaviour never touches the cache folder.
bool UsesCache(const ProceduralMaterialData& material)
{
    return material.m_LoadingBehavior == kProceduralLoadGenerateAndCache ||
           material.m_LoadingBehavior == kProceduralLoadNothingAndCache;
}

std::string CacheFilePath(const std::string& folder, const ProceduralOutputInfo& output)
{
    // Only the upper half of the identifier names the file: 0x0000000500000007 gives "5.cache".
    // The sets of cached outputs use the same half as their key, so the two have to change
    // together.
    return folder + "/" + FormatString("%u.cache", uint32_t(output.m_ProceduralTextureUID >> 32));
}

// The info record's paths that are files of this folder; anything else a damaged or foreign
// record lists is dropped, so no listed path reaches outside the folder.
std::vector<std::string> ReadCacheList(const std::string& folder)
{
    std::vector<std::string> listed;
    if (!ReadEntryInfo(folder, nullptr, &listed))
        return {};
    std::vector<std::string> files;
    const std::string prefix = folder + "/";
    for (const std::string& path : listed)
    {
        // The prefix ends in a slash, so for folder "c/12" the path "c/120/7.cache" fails the
        // comparison, and "c/12/" alone fails the size test because no name is left.
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = path.substr(prefix.size());
        // With folder "c/12", "c/12/7.cache" is kept, while "c/12/a/7.cache" and "c/12/.." are
        // dropped. This matters because listed paths are later measured and added to the cache as
        // entries.
        if (name.find('/') == std::string::npos && name != "." && name != "..")
            files.push_back(path);
    }
    return files;
}

void RemovePath(std::vector<std::string>& files, const std::string& path)
{
    // Removes every occurrence, and does nothing when the path was not listed.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

// The bytes the kit's image holds in the layout it computes; 0 for a format it does not compute.
uint64_t KitImageByteCount(const ProceduralMaterialKit::ImageData& image)
{
    namespace kit = ProceduralMaterialKit;
    if (image.pixelFormat != kit::kFormatRGBA8 && image.pixelFormat != kit::kFormatPVRTC4)
        return 0;
    // A level count of 0 stands for the full chain. An 8 by 2 image then has four levels, 8x2,
    // 4x1, 2x1 and 1x1; without the lower limit of 1 the shifted height would become 0 from the
    // third level on.
    const int32_t levels = image.levelCount ? image.levelCount : CalculateMipMapCount(image.width, image.height, 1);
    uint64_t bytes = 0;
    for (int32_t level = 0; level < levels; ++level)
        bytes += kit::LevelByteCount(image.pixelFormat, std::max(1, image.width >> level), std::max(1, image.height >> level));
    return bytes;
}

// Frees the block on every way out of the function that holds it. The label must be the one the
// block was allocated with, and the struct must not be copied, since each copy would free the same
// block.
struct ScopedBlock
{
    MemoryLabel label;
    void* block;
    ~ScopedBlock() { KV_FREE(label, block); }
};
} // namespace

uint64_t GetProceduralCachePixelSize(const ProceduralCacheHeader& header, int32_t textureFormat)
{
    if (header.width == 0 || header.height == 0 || !IsKnownKitPixelFormat(header.pixelFormat))
        return 0;
    // The sides are known not to be 0 here. An 8 by 8 image has a full chain of 4 levels, so a
    // header that gives 5 is refused.
    const int32_t fullChain = CalculateMipMapCount(header.width, header.height, 1);
    const int32_t levels = header.levelCount == 0 ? fullChain : header.levelCount;
    if (levels > fullChain || !IsValidTextureFormat(textureFormat))
        return 0;
    // The result needs 64 bits: two 16-bit sides at 65535 with four bytes per pixel already exceed
    // what 32 bits hold, and a wrapped size could match a small stored one.
    return CalculateImageMipMapSize64(header.width, header.height, textureFormat, levels);
}

// The bytes are written as decimals with no padding or separator, so 1, 0, 255 contributes
// "10255". Callers treat an empty result as having no cache folder to use.
std::string ProceduralMaterialData::GetCacheFolder() const
{
    uint8_t bytes[16];
    std::memcpy(bytes, m_Hash.u64, sizeof(bytes));
    std::string name;
    for (uint8_t byte : bytes)
        name += FormatString("%d", int32_t(byte));
    return GetCachingManager().GetCurrentCache().GetEntryPath(name, true);
}

// The path is set before anything can fail, because the caller deletes that file when this returns
// false. The image map changes only after a complete decode, so a failed read leaves earlier
// entries as they were.
bool ProceduralMaterialData::ReadCacheFile(std::string& filePath, ProceduralImageMap& images, const std::string& folder,
                                           const ProceduralOutputInfo& output) const
{
    filePath = CacheFilePath(folder, output);
    File file;
    if (!file.Open(filePath.c_str(), kFileReadMode))
        return false;
    uint8_t stored[kProceduralCacheHeaderSize];
    ProceduralCacheHeader header;
    // The sum is made in 64 bits so that a compressed size near the 32-bit limit cannot wrap and
    // match a short file. A file that is too long is refused as well.
    if (file.ReadAt(0, stored, sizeof(stored)) != sizeof(stored) || !ParseProceduralCacheHeader(stored, header) ||
        file.GetLength() != uint64_t(header.compressedSize) + kProceduralCacheHeaderSize)
        return false;
    const uint64_t pixelSize = GetProceduralCachePixelSize(header, output.textureFormat);
    // The header's own kit format must account for the block as the writer checked: an uploaded
    // image's block is handed back to the thread for reuse by the size its header gives.
    const ProceduralMaterialKit::ImageData described{nullptr, header.width, header.height, header.pixelFormat,
                                                     header.channelOrder, header.levelCount, 0};
    Lz4Compressor compressor;
    // All of this comes before the allocations below. The last test ties the pixel size to the
    // bytes really present: 10 compressed bytes can decode to at most 2566, so a larger claim ends
    // here.
    if (pixelSize == 0 || header.uncompressedSize != pixelSize || KitImageByteCount(described) != pixelSize ||
        header.compressedSize > compressor.GetMaxCompressedSize(header.uncompressedSize) ||
        header.uncompressedSize > GetMaxDecodedSize(kCompressionLz4, header.compressedSize))
        return false;

    ScopedBlock compressed{kMemTempAlloc, KV_MALLOC_NULL(kMemTempAlloc, header.compressedSize, kDefaultMemoryAlignment)};
    if (!compressed.block)
        return false;
    // The pixels come from the system's own allocator because the image map takes them over, and
    // images in it are released with OnFree. The compressed block is only scratch memory.
    void* pixels = ProceduralMaterialSystem::OnMalloc(header.uncompressedSize, 16);
    if (!pixels)
        return false;
    uint64_t consumed = header.compressedSize;
    uint64_t produced = header.uncompressedSize;
    Lz4Decompressor decompressor;
    // A block that decodes to fewer bytes than promised is refused too, as the rest of the pixel
    // memory would be left unset.
    if (file.ReadAt(kProceduralCacheHeaderSize, compressed.block, header.compressedSize) != header.compressedSize ||
        !decompressor.Decompress(compressed.block, &consumed, pixels, &produced) || produced != header.uncompressedSize)
    {
        ProceduralMaterialSystem::OnFree(pixels);
        return false;
    }
    ProceduralMaterialKit::ImageData& image = images[output.textureInstanceID];
    // An image already held for this texture is released first, since the assignment below
    // overwrites the only pointer the map has to it.
    if (image.pixels)
        ProceduralMaterialSystem::OnFree(image.pixels);
    image = {pixels, header.width, header.height, header.pixelFormat, header.channelOrder, header.levelCount, 0};
    return true;
}

// True means that the path belongs in the folder's list, also when an existing file was left
// alone. On false the caller deletes the path, which may hold an empty or partly written file,
// because the file is opened before the image is checked.
bool ProceduralMaterialData::WriteCacheFile(std::string& filePath, const std::string& folder,
                                            const ProceduralOutputInfo& output,
                                            const ProceduralMaterialKit::ImageData& image) const
{
    filePath = CacheFilePath(folder, output);
    if (FileExists(filePath.c_str()) && (output.contentState == 3 || output.contentState == 4))
        return true;
    File file;
    if (!file.Open(filePath.c_str(), kFileWriteMode))
        return false;
    ProceduralCacheHeader header{image.width, image.height, image.pixelFormat, image.channelOrder, image.levelCount, 0, 0};
    // The size the output's format gives must be what the image holds, or compression would
    // read past it.
    const uint64_t pixelSize = image.pixels ? GetProceduralCachePixelSize(header, output.textureFormat) : 0;
    // Zero marks an image that cannot be stored. Compression is then skipped, and the last branch
    // writes no bytes and logs the write error.
    header.uncompressedSize = pixelSize <= 0x7FFFFFFE && pixelSize == KitImageByteCount(image) ? uint32_t(pixelSize) : 0;
    Lz4Compressor compressor;
    const uint32_t bound = compressor.GetMaxCompressedSize(header.uncompressedSize);
    bool written = false;
    ScopedBlock compressed{kMemTempAlloc, KV_MALLOC_NULL(kMemTempAlloc, bound, kDefaultMemoryAlignment)};
    // Goes into Compress as the room available and comes back as the bytes used.
    uint64_t compressedSize = bound;
    if (!compressed.block)
        KV_LOG_ERROR_OBJECT(FormatString("Could not allocate %d bytes for cache data compression", int32_t(bound)),
                            materialInstanceID);
    else if (header.uncompressedSize != 0 &&
             !compressor.Compress(image.pixels, header.uncompressedSize, compressed.block, &compressedSize, 0))
        KV_LOG_ERROR_OBJECT("LZ4 compression failure during cache data compression", materialInstanceID);
    else if (GetCachingManager().GetCurrentCache().FreeSpaceWithinLimit(
                 (header.uncompressedSize ? compressedSize : 0) + kProceduralCacheHeaderSize))
    {
        header.compressedSize = header.uncompressedSize ? uint32_t(compressedSize) : 0;
        uint8_t stored[kProceduralCacheHeaderSize];
        WriteProceduralCacheHeader(header, stored);
        written = header.compressedSize != 0 && header.uncompressedSize != 0 && file.Write(stored, sizeof(stored)) &&
                  file.Write(compressed.block, header.compressedSize);
        if (!written)
            KV_LOG_ERROR_OBJECT("Error while writing compressed cache data", materialInstanceID);
    }
    // Close stands on the left so that it runs even after a failed write; a failing close also
    // turns a good write into a failure.
    written = file.Close() && written;
    SetExcludedFromBackup(filePath.c_str(), true);
    return written;
}

// Returns true only when every output that has a texture was read. After a partial hit the images
// read stay in the map and their keys in the set, so that SaveCachedOutputs can pass over them.
bool ProceduralMaterialData::LoadCachedOutputs(ProceduralImageMap& images, std::set<uint32_t>& cachedOutputs)
{
    if (!UsesCache(*this) || (m_Flags & kProceduralChangedWhileCaching))
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> files = folder.empty() ? std::vector<std::string>() : ReadCacheList(folder);
    if (files.empty())
        return false;
    bool allCached = true;
    for (const ProceduralOutputInfo& output : outputs)
    {
        if (output.textureInstanceID == 0)
            continue;
        std::string path;
        if (ReadCacheFile(path, images, folder, output))
        {
            cachedOutputs.insert(uint32_t(output.m_ProceduralTextureUID >> 32));
            continue;
        }
        // The path was filled in even though the read failed. File and list entry go together, so
        // the record written below does not name a deleted file.
        DeleteRecursive(path.c_str());
        RemovePath(files, path);
        allCached = false;
    }
    // Runs after misses too, so the system also gets the images of a partial hit.
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
        system->SetCurrentImages(images);
    if (files.empty())
    {
        DeleteRecursive(folder.c_str());
        return false;
    }
    const int64_t now = GetCachingTime();
    // Record and entry get the same time, so the two agree on when the folder was last used.
    WriteEntryInfo(folder, files, now);
    GetCachingManager().GetCurrentCache().TouchEntry(folder, now);
    return allCached;
}

void ProceduralMaterialData::SaveCachedOutputs(const ProceduralImageMap& generated, const std::set<uint32_t>& cachedOutputs)
{
    if (!UsesCache(*this) || (m_Flags & (kProceduralCacheWritten | kProceduralChangedWhileCaching)))
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    // Starting from the existing list keeps files that were loaded earlier and are not rewritten
    // now; a fresh list would drop them from the record.
    std::vector<std::string> files = ReadCacheList(folder);
    for (const auto& [textureInstanceID, image] : generated)
    {
        // A plain copy, because a lambda cannot portably capture a structured binding before
        // C++20.
        const int32_t key = textureInstanceID;
        const auto output = std::find_if(outputs.begin(), outputs.end(), [key](const ProceduralOutputInfo& candidate) {
            // Outputs without a texture all carry 0, so 0 must never count as a match.
            return candidate.textureInstanceID != 0 && candidate.textureInstanceID == key;
        });
        // Skips images that belong to no output here, and outputs whose file was just read from
        // the cache.
        if (output == outputs.end() || cachedOutputs.count(uint32_t(output->m_ProceduralTextureUID >> 32)))
            continue;
        std::string path;
        if (!WriteCacheFile(path, folder, *output, image))
        {
            DeleteRecursive(path.c_str());
            RemovePath(files, path);
        }
        else if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    if (files.empty())
    {
        DeleteRecursive(folder.c_str());
        return;
    }
    Cache& cache = GetCachingManager().GetCurrentCache();
    for (const std::string& file : files)
        cache.AddEntry(file, int64_t(GetFileLength(file.c_str())));
    // The record is written after the files it names, and the flag is set last. The early return
    // for an empty list leaves the flag clear, so a later call may try again.
    WriteEntryInfo(folder, files, GetCachingTime());
    m_Flags |= kProceduralCacheWritten;
}

/*
 * Gathers a folder's files into memory and writes them as one archive. CollectFolderForPacking
 * fills the list that PackArchive takes, and the list's order becomes the order of the data and
 * the nodes. PackArchive looks at each file's header to choose its node flag.
 */
#include "Content/ArchivePacking.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Serialize/Files/SerializedFile.h"

namespace
{
// Reads four bytes with no bounds check, so the caller must have checked the length. The bytes 0,
// 0, 1, 2 give 258.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t position)
{
    return uint32_t(bytes[position]) << 24 | uint32_t(bytes[position + 1]) << 16 | uint32_t(bytes[position + 2]) << 8 |
           uint32_t(bytes[position + 3]);
}

// The oldest format version the engine's reader opens.
constexpr uint32_t kOldestSerializedFileVersion = 2;
} // namespace

bool IsSerializedFileData(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kSerializedFileHeaderSize)
        return false;
    const uint32_t metadataSize = BigEndian32(bytes, 0);
    const uint32_t fileSize = BigEndian32(bytes, 4);
    const uint32_t version = BigEndian32(bytes, 8);
    // The stored file size must equal the byte count exactly, so a truncated file or one with
    // trailing bytes is treated as plain data.
    return fileSize == bytes.size() && metadataSize <= fileSize && version >= kOldestSerializedFileVersion &&
           version <= uint32_t(kSerializedFileCurrentVersion);
}

bool PackArchive(const char* archivePath, const std::vector<ArchivePackFile>& files, const ArchivePackOptions& options)
{
    ArchiveStorageWriter writer;
    if (!writer.Open(archivePath, options.blockInfoFirst, false) ||
        !writer.BeginChunkedBlocks(options.compression, options.level, options.blockSize))
        return false;
    // Where the next file's bytes start in the unpacked data: sizes 10 and 20 give offsets 0 and
    // 10, and leave 30.
    uint64_t offset = 0;
    for (const ArchivePackFile& file : files)
    {
        const uint32_t flags = IsSerializedFileData(file.bytes) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
        if (!writer.AddData(file.bytes.data(), file.bytes.size()) ||
            !writer.AddNode(file.path.c_str(), flags, offset, file.bytes.size()))
            return false;
        offset += file.bytes.size();
    }
    return writer.Finish(nullptr);
}

bool CollectFolderForPacking(const char* folder, std::vector<ArchivePackFile>& files)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(folder);
    fs::recursive_directory_iterator entries(root, error);
    if (error)
    {
        KV_LOG_ERROR(std::string("Unable to list the folder to pack: ") + folder);
        return false;
    }
    std::vector<ArchivePackFile> collected;
    for (const fs::directory_entry& entry : entries)
    {
        if (!entry.is_regular_file(error))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        ArchivePackFile file;
        // Generic form uses forward slashes on every platform, so node paths do not depend on
        // where the archive was packed.
        file.path = entry.path().lexically_relative(root).generic_string();
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
        {
            KV_LOG_ERROR("Unable to read the file to pack: " + entry.path().string());
            return false;
        }
        collected.push_back(std::move(file));
    }
    // Directory iteration has no specified order; sorting gives the same archive layout for the
    // same files.
    std::sort(collected.begin(), collected.end(),
              [](const ArchivePackFile& a, const ArchivePackFile& b) { return a.path < b.path; });
    // Replaces the caller's list only on success; after a failure it is unchanged.
    files = std::move(collected);
    return true;
}

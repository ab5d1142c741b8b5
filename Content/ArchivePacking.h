#pragma once
// Packs files into a "KolviFS" archive with the archive writer: the files' bytes back to back
// in chunked blocks, one node per file. A file whose bytes are a serialized file is marked as
// one in its node, so that the reader can open it in place.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/Compressors.h"

struct ArchivePackFile
{
    // The node's path inside the archive ("level0", "a/b.assets").
    std::string path;
    std::vector<uint8_t> bytes;
};

struct ArchivePackOptions
{
    uint32_t compression = kCompressionLz4;
    uint32_t level = 5;
    uint32_t blockSize = 0x20000;
    bool blockInfoFirst = false;
};

// True when the bytes begin with a serialized-file header that describes exactly them.
bool IsSerializedFileData(const std::vector<uint8_t>& bytes);

// Writes the archive; false, with the writer's message logged, when a path is taken twice or the
// archive cannot be written.
bool PackArchive(const char* archivePath, const std::vector<ArchivePackFile>& files,
                 const ArchivePackOptions& options = {});

// The regular files below the folder, their paths relative to it, in name order; false when the
// folder or one of its files cannot be read.
bool CollectFolderForPacking(const char* folder, std::vector<ArchivePackFile>& files);

/*
 * Encodes GI systems and probe sets to bytes and stores them as files named by a hash. The small
 * encoders each lay out one container, and EncodeGISystemFile and EncodeGIProbeSetFile pick the
 * encoder and payload that belong to a file kind. The two set writers at the end walk their kinds,
 * encode one file at a time and hand it to WriteGIFile. Nothing is kept between calls, so a file
 * depends on its arguments alone.
 */
#include "Content/GIDataWriter.h"

#include <cstring>

#include "Content/ContentByteWriter.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/FileOperations.h"

namespace
{
template <typename T>
std::vector<uint8_t> BytesOf(const std::vector<T>& values)
{
    // No element count is put here; the byte size that EncodeKitDataFile writes before the block's
    // payload is what bounds the elements.
    return ContentByteWriter().PutAll(values).Take();
}

GIDataBlockBytes Block(std::vector<uint8_t> payload)
{
    // Both leading words of a block stay 0 in the files written here.
    return {0, 0, std::move(payload)};
}
} // namespace

std::vector<uint8_t> EncodeKitDataFile(uint32_t version, const std::vector<uint8_t>& fixedPart,
                                       const std::vector<GIDataBlockBytes>& blocks)
{
    ContentByteWriter writer;
    writer.Put(gikit::kGeoMagic).Put(version).PutAll(fixedPart);
    // An empty block still writes its two words and a size of 0, so the blocks after it keep their
    // places in the order.
    for (const GIDataBlockBytes& block : blocks)
        writer.Put(block.wordA).Put(block.wordB).Put(int32_t(block.payload.size())).PutAll(block.payload);
    return writer.Take();
}

std::vector<uint8_t> EncodeVisibilityDataFile(const std::vector<uint8_t>& visibility)
{
    return ContentByteWriter().Put(int32_t(visibility.size())).PutAll(visibility).Take();
}

std::vector<uint8_t> EncodeChartMapFile(int32_t width, int32_t height, const std::vector<uint32_t>& identifiers)
{
    // No identifier count is written, so width and height are all that tell how many should
    // follow.
    return ContentByteWriter().Put(width).Put(height).PutAll(identifiers).Take();
}

std::vector<uint8_t> EncodeProbeSetPositionsFile(const std::vector<std::array<float, 4>>& positions)
{
    return ContentByteWriter().Put(int32_t(positions.size())).PutAll(positions).Take();
}

std::vector<uint8_t> EncodeRGBXTextureFile(int32_t width, int32_t height, const std::array<uint32_t, 2>& extraWords,
                                           const std::vector<uint32_t>& texels)
{
    // The chunks are built from the inside out, since PutChunk takes finished bytes: first the
    // body, then the content that holds it, then the outer chunk.
    std::vector<uint8_t> body = ContentByteWriter().Put(width).Put(height).Put(extraWords).PutAll(texels).Take();
    ContentByteWriter content;
    content.PutBytes("RTEX", 4).PutChunk("VERS", ContentByteWriter().Put(uint32_t(1)).Take()).PutChunk("BODY", body);
    return ContentByteWriter().PutChunk("FORM", content.Take()).Take();
}

std::vector<uint8_t> EncodeGISystemFile(const GISystemContent& system, GIDataFileKind kind)
{
    // Serves as the whole fixed part of the workspace and material files; the system core puts the
    // same GUID at the head of a longer header.
    const std::vector<uint8_t> id = ContentByteWriter().Put(system.guid).Take();
    switch (kind)
    {
        case GIDataFileKind::kInputWorkspace:
            // Blocks are told apart by position, so the four unused ones are still passed, empty,
            // after the points.
            return EncodeKitDataFile(gikit::kInputWorkspaceVersion, id,
                                     {Block(BytesOf(system.points)), {}, {}, {}, {}});
        case GIDataFileKind::kVisibilityData:
            return EncodeVisibilityDataFile(system.visibility);
        case GIDataFileKind::kMaterialData:
            // The materials belong in the second of three blocks, hence the empty block before
            // them.
            return EncodeKitDataFile(gikit::kMaterialDataVersion, id, {{}, Block(BytesOf(system.materials)), {}});
        case GIDataFileKind::kRadSystemCore:
        {
            ContentByteWriter header;
            header.Put(system.guid).Put(system.width).Put(system.height).Put(system.flags);
            header.Put(int32_t(system.points.size()));
            std::vector<uint8_t> headerBytes = header.Take();
            // Pads the header with zeros to its fixed length. A resize would also cut a longer
            // header, so fields added above must still fit in kHeaderBytes.
            headerBytes.resize(gikit::RadSystemCore::kHeaderBytes, 0);
            return EncodeKitDataFile(gikit::kRadSystemCoreVersion, headerBytes,
                                     {Block(BytesOf(system.texelPoints)), {}, {}, {}});
        }
        case GIDataFileKind::kRGBXTexture:
            return EncodeRGBXTextureFile(system.width, system.height, {0, 0}, system.rgbTexels);
        case GIDataFileKind::kChartMap:
            return EncodeChartMapFile(system.width, system.height, system.chartIdentifiers);
        // Probe-set kinds have no bytes in a system: they fall through to the empty result, as do
        // kinds outside the enum's cases.
        case GIDataFileKind::kProbeSetCore:
        case GIDataFileKind::kProbeSetPositions:
            break;
    }
    return {};
}

std::vector<uint8_t> EncodeGIProbeSetFile(const GIProbeSetContent& probeSet, GIDataFileKind kind)
{
    if (kind == GIDataFileKind::kProbeSetPositions)
        return EncodeProbeSetPositionsFile(probeSet.positions);
    if (kind != GIDataFileKind::kProbeSetCore)
        return {};
    std::vector<uint8_t> header = ContentByteWriter().Put(probeSet.guid).Put(int32_t(probeSet.positions.size())).Take();
    // The same zero padding as the system core's header; the blocks start right after it.
    header.resize(gikit::RadProbeSetCore::kHeaderBytes, 0);
    // Six blocks with zero words and no payload.
    return EncodeKitDataFile(gikit::kRadProbeSetCoreVersion, header, std::vector<GIDataBlockBytes>(6));
}

bool WriteGIFile(const std::string& folder, const Hash128& hash, GIDataFileKind kind, const std::vector<uint8_t>& bytes)
{
    // The folder is created first; if that fails, the && skips the write and the result is false.
    const std::string path = ResolveGIFilePath(folder, BuildGIFileName(hash, GetGIDataFileExtension(kind)));
    return CreateDirectory(ParentPath(path).c_str()) && WriteBytesToFile(bytes.data(), bytes.size(), path.c_str());
}

bool WriteGISystemFiles(const std::string& folder, const Hash128& hash, const GISystemContent& system)
{
    // Stops at the first file that fails and leaves those already written in place.
    for (GIDataFileKind kind : {GIDataFileKind::kInputWorkspace, GIDataFileKind::kVisibilityData,
                                GIDataFileKind::kMaterialData, GIDataFileKind::kRadSystemCore,
                                GIDataFileKind::kRGBXTexture, GIDataFileKind::kChartMap})
        if (!WriteGIFile(folder, hash, kind, EncodeGISystemFile(system, kind)))
            return false;
    return true;
}

bool WriteGIProbeSetFiles(const std::string& folder, const Hash128& hash, const GIProbeSetContent& probeSet)
{
    for (GIDataFileKind kind : {GIDataFileKind::kProbeSetCore, GIDataFileKind::kProbeSetPositions})
        if (!WriteGIFile(folder, hash, kind, EncodeGIProbeSetFile(probeSet, kind)))
            return false;
    return true;
}

#pragma once
// Writes a scene's GI folder: the files of GI systems and probe sets in the containers the GI
// readers read, with the payloads the kit's stand-in expects (system core header and texel point
// indices, input points, visibility rows, material GUIDs, probe-set header).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Host/GIKit/DataObjects.h"
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"

struct GIDataBlockBytes
{
    uint16_t wordA = 0;
    uint16_t wordB = 0;
    std::vector<uint8_t> payload;
};

// Kit header (magic, version), the fixed part, then the blocks in file order.
std::vector<uint8_t> EncodeKitDataFile(uint32_t version, const std::vector<uint8_t>& fixedPart,
                                       const std::vector<GIDataBlockBytes>& blocks);
std::vector<uint8_t> EncodeVisibilityDataFile(const std::vector<uint8_t>& visibility);
std::vector<uint8_t> EncodeChartMapFile(int32_t width, int32_t height, const std::vector<uint32_t>& identifiers);
std::vector<uint8_t> EncodeProbeSetPositionsFile(const std::vector<std::array<float, 4>>& positions);
// "FORM" of type "RTEX" with "VERS" 1 and "BODY".
std::vector<uint8_t> EncodeRGBXTextureFile(int32_t width, int32_t height, const std::array<uint32_t, 2>& extraWords,
                                           const std::vector<uint32_t>& texels);

// One GI system of the stand-in kit.
struct GISystemContent
{
    Hash128 guid;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0;
    std::vector<gikit::InputPoint> points;
    std::vector<uint32_t> texelPoints; // width x height, gikit::kNoPoint for none
    std::vector<uint8_t> visibility;   // points x points
    std::vector<Hash128> materials;    // one per point
    std::vector<uint32_t> rgbTexels;   // width x height
    std::vector<uint32_t> chartIdentifiers;
};

struct GIProbeSetContent
{
    Hash128 guid;
    std::vector<std::array<float, 4>> positions;
};

std::vector<uint8_t> EncodeGISystemFile(const GISystemContent& system, GIDataFileKind kind);
std::vector<uint8_t> EncodeGIProbeSetFile(const GIProbeSetContent& probeSet, GIDataFileKind kind);

// Writes the bytes as the hash's file of that kind under the folder (through the file front),
// creating its sub-folder. False when the file cannot be written.
bool WriteGIFile(const std::string& folder, const Hash128& hash, GIDataFileKind kind, const std::vector<uint8_t>& bytes);
// All six files of a system, both files of a probe set.
bool WriteGISystemFiles(const std::string& folder, const Hash128& hash, const GISystemContent& system);
bool WriteGIProbeSetFiles(const std::string& folder, const Hash128& hash, const GIProbeSetContent& probeSet);

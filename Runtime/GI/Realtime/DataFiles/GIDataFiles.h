#pragma once
// The precomputed GI data of a scene: one file per kind and per GI system or probe set, named by
// the hash ("3f/<32 digits>.<kind>"), under the scene's GI folder. Every reader opens its file
// through the file front, reads it through a KolviGeoStream and closes it before returning.
// Lengths, counts and sizes in a file are bounded by the bytes the file holds before any buffer
// is taken. A missing file logs "Failed opening GI file: '%s'.\n", a damaged one "Failed reading
// from: '%s'.\n" (relative name); the objects written to the out-pointers belong to the caller.
#include <cstdint>
#include <string>
#include <string_view>

#include "Host/GIKit/DataObjects.h"
#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class FileAccessor;

enum class GIDataFileKind
{
    kInputWorkspace,
    kVisibilityData,
    kMaterialData,
    kRadSystemCore,
    kRGBXTexture,
    kChartMap,
    kProbeSetCore,
    kProbeSetPositions,
};

// 0 "ref", 1 "sse", 3 "ps3", 5 "neo", -1 (this build's platform) "neo", anything else "nil".
const char* GetGIDataPlatformName(int32_t index);
// The kind's extension; the platform-dependent kinds carry this build's platform name.
std::string GetGIDataFileExtension(GIDataFileKind kind);

std::string BuildGIFileName(const Hash128& hash, std::string_view extension);
// The folder joined with the name, made absolute when it is not (an empty folder gives the name
// against the current folder).
std::string ResolveGIFilePath(std::string_view folder, std::string_view relativeName);
// Opens for reading; an "archive:/" folder whose file is missing is tried once more in
// "Lightmaps" beside the folder's grandparent.
bool OpenGIFile(FileAccessor& accessor, std::string_view folder, std::string_view relativeName);

// One 32-bit identifier per texel of the rendered albedo and emission images.
struct GIChartMap
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* identifiers = nullptr; // width x height, 16-byte aligned; none when empty

    static GIChartMap* Create(int32_t width = 0, int32_t height = 0);
    static void Free(GIChartMap* map);
    // The stream holds streamLength bytes in all.
    bool Read(gikit::IGeoStream& stream, uint64_t streamLength);
};

struct alignas(16) ProbeSetPosition
{
    uint8_t bytes[16];
};
static_assert(sizeof(ProbeSetPosition) == 16);

struct ProbeSetPositions
{
    dynamic_array<ProbeSetPosition, 16> positions{kMemGI};

    static ProbeSetPositions* Create();
    static void Free(ProbeSetPositions* positions);
    bool Read(gikit::IGeoStream& stream, uint64_t streamLength);
};

// Opaque visibility bytes, 16-byte aligned from the kit's allocator.
struct GIVisibilityData
{
    void* data = nullptr;
    int32_t length = 0;

    static void Free(GIVisibilityData* visibility);
};

// Frees what a reader made, through the kind's release operation; null is ignored.
void ReleaseGIData(gikit::InputWorkspace* object);
void ReleaseGIData(GIVisibilityData* object);
void ReleaseGIData(gikit::ClusterAlbedoWorkspaceMaterialData* object);
void ReleaseGIData(gikit::RadSystemCore* object);
void ReleaseGIData(gikit::GeoRGBXTexture* object);
void ReleaseGIData(GIChartMap* object);
void ReleaseGIData(gikit::RadProbeSetCore* object);
void ReleaseGIData(ProbeSetPositions* object);

template <typename Object>
void ReleaseAndClear(Object*& object)
{
    ReleaseGIData(object);
    object = nullptr;
}

bool ReadInputWorkspaceFile(gikit::InputWorkspace** out, std::string_view folder, const Hash128& hash);
bool ReadVisibilityDataFile(GIVisibilityData** out, std::string_view folder, const Hash128& hash);
bool ReadMaterialDataFile(gikit::ClusterAlbedoWorkspaceMaterialData** out, std::string_view folder, const Hash128& hash);
bool ReadRadSystemCoreFile(gikit::RadSystemCore** out, std::string_view folder, const Hash128& hash);
bool ReadRGBXTextureFile(gikit::GeoRGBXTexture** out, std::string_view folder, const Hash128& hash);
bool ReadChartMapFile(GIChartMap** out, std::string_view folder, const Hash128& hash);
bool ReadProbeSetCoreFile(gikit::RadProbeSetCore** out, std::string_view folder, const Hash128& hash);
bool ReadProbeSetPositionsFile(ProbeSetPositions** out, std::string_view folder, const Hash128& hash);

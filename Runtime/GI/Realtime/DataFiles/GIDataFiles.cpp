/*
 * Turns a hash and a kind into a file name, opens that file and builds the matching object from
 * its bytes. The public functions that read a file all go through ReadGIFile, which owns the
 * accessor and reports damage; only the kind and the reader passed in differ. The readers written
 * here give back a half-built object themselves before they return null. Objects are made in
 * different ways (GeoNew, a Create function, plain new), so each ReleaseGIData overload has to
 * stay paired with the way its kind is made.
 */
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/GI/Realtime/DataFiles/KolviGeoStream.h"

namespace
{
// Lands on the same case as 5 in GetGIDataPlatformName, so platform-dependent extensions end in
// "neo".
constexpr int32_t kThisPlatform = -1;

// Bounds the sizes claimed in a file before memory is taken for them. A position at or past the
// end gives 0; a plain subtraction would wrap to a huge unsigned number and let oversized claims
// pass.
uint64_t BytesLeft(const gikit::IGeoStream& stream, uint64_t streamLength)
{
    const uint64_t position = stream.GetPosition();
    return position < streamLength ? streamLength - position : 0;
}

template <typename T>
bool ReadOne(gikit::IGeoStream& stream, T& value)
{
    return stream.Read(&value, sizeof value, 1) == 1;
}

// Opens the kind's file for the hash and hands the stream and the file's length to the reader,
// which returns the object or null; closes the file in every case.
template <typename Object, typename Reader>
bool ReadGIFile(Object** out, std::string_view folder, const Hash128& hash, GIDataFileKind kind, Reader reader)
{
    const std::string relativeName = BuildGIFileName(hash, GetGIDataFileExtension(kind));
    FileAccessor accessor;
    // Leaves before *out is touched, so a missing file keeps the caller's old pointer, while a
    // damaged one sets it to null below.
    if (!OpenGIFile(accessor, folder, relativeName))
        return false;
    Object* object;
    {
        // The stream works on the accessor through a pointer, so the inner scope destroys it
        // before the accessor is closed.
        KolviGeoStream stream(&accessor);
        object = reader(stream, accessor.GetLength());
    }
    accessor.Close();
    *out = object;
    if (!object)
    {
        KV_LOG_ERROR(FormatString("Failed reading from: '%s'.\n", relativeName.c_str()));
        return false;
    }
    return true;
}

// A signed 32-bit length, then that many bytes. Length 0 is valid and gives an object whose data
// stays null.
GIVisibilityData* ReadVisibilityData(gikit::IGeoStream& stream, uint64_t streamLength)
{
    int32_t length;
    // ReadOne has already consumed the length, so BytesLeft counts the payload alone: a 7-byte
    // file with length 3 has exactly 3 left and passes.
    if (!ReadOne(stream, length) || length < 0 || uint64_t(length) > BytesLeft(stream, streamLength))
        return nullptr;
    auto* visibility = gikit::GeoNew<GIVisibilityData>();
    if (!visibility)
        return nullptr;
    visibility->length = length;
    if (length > 0)
    {
        visibility->data = gikit::GeoAlloc(size_t(length), 16);
        if (!visibility->data || stream.Read(visibility->data, 1, size_t(length)) != size_t(length) || !stream.IsOk())
        {
            // The buffer is already stored in the object, so this gives back both after a short
            // read.
            GIVisibilityData::Free(visibility);
            return nullptr;
        }
    }
    return visibility;
}

// Load fills an existing texture, so a failed load still leaves an object to release. Null from
// Create is passed on and reported like a damaged file.
gikit::GeoRGBXTexture* ReadRGBXTexture(gikit::IGeoStream& stream, uint64_t streamLength)
{
    gikit::GeoRGBXTexture* texture = gikit::GeoRGBXTexture::Create();
    if (texture && !texture->Load(stream, streamLength))
    {
        texture->Release();
        return nullptr;
    }
    return texture;
}

// Works for types with matching Create, Read and Free. Read may fail after taking a buffer, and
// Free returns that together with the container.
template <typename Container>
Container* ReadContainer(gikit::IGeoStream& stream, uint64_t streamLength)
{
    Container* container = Container::Create();
    if (container && !container->Read(stream, streamLength))
    {
        Container::Free(container);
        return nullptr;
    }
    return container;
}
} // namespace

const char* GetGIDataPlatformName(int32_t index)
{
    switch (index)
    {
        case 0:
            return "ref";
        case 1:
            return "sse";
        case 3:
            return "ps3";
        case 5:
        case kThisPlatform:
            return "neo";
        default:
            return "nil";
    }
}

std::string GetGIDataFileExtension(GIDataFileKind kind)
{
    const std::string platform = GetGIDataPlatformName(kThisPlatform);
    switch (kind)
    {
        case GIDataFileKind::kInputWorkspace:
            return "iws." + platform;
        case GIDataFileKind::kVisibilityData:
            return "vis";
        case GIDataFileKind::kMaterialData:
            return "caw";
        case GIDataFileKind::kRadSystemCore:
            return "rsc." + platform;
        case GIDataFileKind::kRGBXTexture:
            return "rgb";
        case GIDataFileKind::kChartMap:
            return "ecm";
        case GIDataFileKind::kProbeSetCore:
            return "rpc." + platform;
        case GIDataFileKind::kProbeSetPositions:
            return "pos";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string BuildGIFileName(const Hash128& hash, std::string_view extension)
{
    const std::string digits = Hash128ToString(hash);
    // The first two digits name the sub folder and appear again in the file name: 3fa0... with
    // "rsc.neo" gives "3f/3fa0....rsc.neo".
    return AppendExtension(digits.substr(0, 2) + "/" + digits, extension);
}

std::string ResolveGIFilePath(std::string_view folder, std::string_view relativeName)
{
    std::string path = JoinPath(folder, relativeName);
    return IsAbsoluteFilePath(path.c_str()) ? path : ToAbsolutePath(path.c_str());
}

bool OpenGIFile(FileAccessor& accessor, std::string_view folder, std::string_view relativeName)
{
    FileEntry entry(ResolveGIFilePath(folder, relativeName));
    bool opened = accessor.OpenEntry(entry, kFileReadMode);
    if (!opened && BeginsWith(folder, "archive:/"))
    {
        // "archive:/Data/GI/Scene" goes up two levels to "archive:/Data", so the second try looks
        // in "archive:/Data/Lightmaps".
        const std::string lightmaps = JoinPath(ParentPath(ParentPath(folder)), "Lightmaps");
        entry.SetPath(ResolveGIFilePath(lightmaps, relativeName).c_str());
        opened = accessor.OpenEntry(entry, kFileReadMode);
    }
    // Logged once after both tries, so a file found by the second leaves no error.
    if (!opened)
        KV_LOG_ERROR(FormatString("Failed opening GI file: '%s'.\n", std::string(relativeName).c_str()));
    return opened;
}

GIChartMap* GIChartMap::Create(int32_t width, int32_t height)
{
    auto* map = new GIChartMap;
    // Sides that are not positive, or too many texels, give an empty map and not null. The 64-bit
    // product keeps 65536 x 65536 from wrapping to 0 and passing as small.
    if (width > 0 && height > 0 && int64_t(width) * height <= gikit::kMaxRGBXTexels)
    {
        map->identifiers =
            static_cast<uint32_t*>(KV_MALLOC_ALIGNED(kMemGI, uint64_t(width) * uint64_t(height) * 4, 16));
        map->width = width;
        map->height = height;
    }
    return map;
}

// The identifiers come from KV_MALLOC_ALIGNED under kMemGI and the struct from new, so each goes
// back its own way.
void GIChartMap::Free(GIChartMap* map)
{
    if (!map)
        return;
    if (map->identifiers)
        KV_FREE(kMemGI, map->identifiers);
    delete map;
}

bool GIChartMap::Read(gikit::IGeoStream& stream, uint64_t streamLength)
{
    int32_t newWidth, newHeight;
    if (!ReadOne(stream, newWidth) || !ReadOne(stream, newHeight))
        return false;
    // Neither this product nor the byte count below can wrap: (2^31 - 1)^2 x 4 is still just under
    // 2^64.
    const int64_t texels = int64_t(newWidth) * newHeight;
    if (newWidth <= 0 || newHeight <= 0)
    {
        // An empty map; a negative side with a positive product is damage.
        return texels <= 0;
    }
    if (uint64_t(texels) * 4 > BytesLeft(stream, streamLength))
        return false;
    // The old buffer goes only after the new size has passed the check, so a rejected header
    // leaves the map unchanged.
    if (identifiers)
        KV_FREE(kMemGI, identifiers);
    identifiers = static_cast<uint32_t*>(KV_MALLOC_ALIGNED(kMemGI, uint64_t(texels) * 4, 16));
    if (!identifiers)
        return false;
    width = newWidth;
    height = newHeight;
    // A short read returns false with the sides and the buffer already set; the caller still has
    // to free the map.
    return stream.Read(identifiers, 4, size_t(texels)) == size_t(texels);
}

ProbeSetPositions* ProbeSetPositions::Create()
{
    return new ProbeSetPositions;
}

void ProbeSetPositions::Free(ProbeSetPositions* positions)
{
    delete positions;
}

bool ProbeSetPositions::Read(gikit::IGeoStream& stream, uint64_t streamLength)
{
    int32_t count;
    // The largest count, 2^31 - 1, times 16 stays below 2^35, so the product cannot wrap.
    if (!ReadOne(stream, count) || count < 0 || uint64_t(count) * sizeof(ProbeSetPosition) > BytesLeft(stream, streamLength))
        return false;
    // The elements start unset because the read below fills them; after a false result their
    // contents must not be used.
    if (!positions.resize_uninitialized(size_t(count)))
        return false;
    return count == 0 || stream.Read(positions.data(), sizeof(ProbeSetPosition), size_t(count)) == size_t(count);
}

void GIVisibilityData::Free(GIVisibilityData* visibility)
{
    if (!visibility)
        return;
    // Pairs with GeoAlloc and GeoNew in ReadVisibilityData. The buffer goes first because its
    // pointer lives in the object.
    gikit::GeoFree(visibility->data);
    gikit::GeoDelete(visibility);
}

void ReleaseGIData(gikit::InputWorkspace* object)
{
    gikit::ReleaseDataObject(object);
}
void ReleaseGIData(GIVisibilityData* object)
{
    GIVisibilityData::Free(object);
}
void ReleaseGIData(gikit::ClusterAlbedoWorkspaceMaterialData* object)
{
    gikit::ReleaseDataObject(object);
}
void ReleaseGIData(gikit::RadSystemCore* object)
{
    gikit::ReleaseDataObject(object);
}
void ReleaseGIData(gikit::GeoRGBXTexture* object)
{
    if (object)
        object->Release();
}
void ReleaseGIData(GIChartMap* object)
{
    GIChartMap::Free(object);
}
void ReleaseGIData(gikit::RadProbeSetCore* object)
{
    gikit::ReleaseDataObject(object);
}
void ReleaseGIData(ProbeSetPositions* object)
{
    ProbeSetPositions::Free(object);
}

bool ReadInputWorkspaceFile(gikit::InputWorkspace** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kInputWorkspace, gikit::ReadInputWorkspace);
}

bool ReadVisibilityDataFile(GIVisibilityData** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kVisibilityData, ReadVisibilityData);
}

bool ReadMaterialDataFile(gikit::ClusterAlbedoWorkspaceMaterialData** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kMaterialData, gikit::ReadClusterAlbedoWorkspaceMaterialData);
}

bool ReadRadSystemCoreFile(gikit::RadSystemCore** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kRadSystemCore, gikit::ReadRadSystemCore);
}

bool ReadRGBXTextureFile(gikit::GeoRGBXTexture** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kRGBXTexture, ReadRGBXTexture);
}

bool ReadChartMapFile(GIChartMap** out, std::string_view folder, const Hash128& hash)
{
    // The container type appears only in the reader's return type and cannot be deduced, so it is
    // spelled out.
    return ReadGIFile(out, folder, hash, GIDataFileKind::kChartMap, ReadContainer<GIChartMap>);
}

bool ReadProbeSetCoreFile(gikit::RadProbeSetCore** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kProbeSetCore, gikit::ReadRadProbeSetCore);
}

bool ReadProbeSetPositionsFile(ProbeSetPositions** out, std::string_view folder, const Hash128& hash)
{
    return ReadGIFile(out, folder, hash, GIDataFileKind::kProbeSetPositions, ReadContainer<ProbeSetPositions>);
}

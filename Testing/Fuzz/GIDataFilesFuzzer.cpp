// GI data files through their readers: the first byte picks the kind (modulo eight), the rest is
// the file, read from a scene's GI folder through the page-buffered stream. Whatever is read is
// released again, and every kit block must have gone back with it.
#include <cstdlib>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/GI/Realtime/GIDataFiles.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

namespace
{
template <typename Object, typename Reader>
void ReadAndRelease(Reader reader, const Hash128& hash)
{
    Object* object = nullptr;
    if (reader(&object, "mem:/fuzz", hash))
        ReleaseGIData(object);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    static gikit::AnsiAllocator allocator;
    gikit::SetGlobalAllocator(&allocator);
    if (size == 0)
        return 0;
    const auto kind = GIDataFileKind(data[0] % 8);
    const Hash128 hash{{0x0123456789abcdefu, 0xfedcba9876543210u}};
    WriteFuzzInput(BuildGIFileName(hash, GetGIDataFileExtension(kind)).c_str(), data + 1, size - 1);
    switch (kind)
    {
        case GIDataFileKind::kInputWorkspace:
            ReadAndRelease<gikit::InputWorkspace>(ReadInputWorkspaceFile, hash);
            break;
        case GIDataFileKind::kVisibilityData:
            ReadAndRelease<GIVisibilityData>(ReadVisibilityDataFile, hash);
            break;
        case GIDataFileKind::kMaterialData:
            ReadAndRelease<gikit::ClusterAlbedoWorkspaceMaterialData>(ReadMaterialDataFile, hash);
            break;
        case GIDataFileKind::kRadSystemCore:
            ReadAndRelease<gikit::RadSystemCore>(ReadRadSystemCoreFile, hash);
            break;
        case GIDataFileKind::kRGBXTexture:
            ReadAndRelease<gikit::GeoRGBXTexture>(ReadRGBXTextureFile, hash);
            break;
        case GIDataFileKind::kChartMap:
            ReadAndRelease<GIChartMap>(ReadChartMapFile, hash);
            break;
        case GIDataFileKind::kProbeSetCore:
            ReadAndRelease<gikit::RadProbeSetCore>(ReadProbeSetCoreFile, hash);
            break;
        case GIDataFileKind::kProbeSetPositions:
            ReadAndRelease<ProbeSetPositions>(ReadProbeSetPositionsFile, hash);
            break;
    }
    if (allocator.GetBlockCount() != 0)
        std::abort();
    return 0;
}

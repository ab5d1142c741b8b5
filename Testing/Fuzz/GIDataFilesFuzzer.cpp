// GI data files through their readers: the first byte picks the kind (modulo eight), the rest is
// the file, read from a scene's GI folder through the page-buffered stream. Whatever is read is
// released again, and every kit block must have gone back with it.
#include <cstdlib>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"
#include "Runtime/GI/Realtime/DataFiles/Testing/ReadGIFileOfKind.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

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
    ReadGIFileOfKind(kind, "mem:/fuzz", hash, [](const void*) {});
    if (allocator.GetBlockCount() != 0)
        std::abort();
    return 0;
}

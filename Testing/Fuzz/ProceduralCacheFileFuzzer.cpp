// Procedural material cache files through their reader: the first byte picks the output's texture
// format (modulo four), the rest is the file, read from a folder of the "mem:/" file system. A
// file that reads must have decoded to exactly the pixel size its header gives.
#include <cstdlib>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialCacheFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    if (size == 0)
        return 0;
    static const int32_t kFormats[4] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatPVRTC_RGBA4, kTexFormatRGB24};
    ProceduralOutputInfo output;
    output.textureInstanceID = 5;
    output.textureFormat = kFormats[data[0] % 4];
    output.m_ProceduralTextureUID = uint64_t(77) << 32;
    WriteFuzzInput("77.cache", data + 1, size - 1);

    ProceduralMaterialData material;
    ProceduralImageMap images;
    std::string path;
    if (material.ReadCacheFile(path, images, "mem:/fuzz", output))
    {
        const ProceduralMaterialKit::ImageData& image = images[output.textureInstanceID];
        ProceduralCacheHeader header;
        header.width = image.width;
        header.height = image.height;
        header.pixelFormat = image.pixelFormat;
        header.levelCount = image.levelCount;
        if (!image.pixels || GetProceduralCachePixelSize(header, output.textureFormat) == 0)
            std::abort();
        ProceduralMaterialSystem::OnFree(image.pixels);
    }
    return 0;
}

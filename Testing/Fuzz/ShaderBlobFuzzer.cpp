// Binary shader program blobs (a shader asset's programs, decompressed): every entry of the
// blob's table found and decoded into a sub-program, as a shader's conversion reads them.
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureShaderLangRegistries();
    // Each input names its keywords in a registry of its own: the keywords of earlier inputs
    // would fill it, and every keyword past its capacity is logged with all the others.
    CleanupShaderKeywords();
    InitializeShaderKeywords();
    // Beyond a few hundred entries nothing new is read, only the same steps again.
    for (uint32_t index = 0; index < 256; ++index)
    {
        ShaderLang::BinaryEntry entry;
        if (!ShaderLang::FindBinarySubProgram(data, size, index, entry))
            break;
        (void)ShaderLang::ReadBinaryProgramType(entry.start, entry.start + entry.size);
        (void)ShaderLang::DecodeBinarySubProgram(entry.start, entry.start + entry.size);
    }
    return 0;
}

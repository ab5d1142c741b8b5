// Binary shader program blobs (a shader asset's programs, decompressed): every entry of the
// blob's table found and decoded into a sub-program, as a shader's conversion reads them.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

namespace ShaderBlobFuzz
{
// The registry's answer to a keyword past its capacity holds that name, which here is any length
// of the input, and every keyword registered, once for each such name: a blob of many long names
// wrote gigabytes a minute. The registry's own tests check that line; here it is dropped.
const std::string& KeywordCapacityLineStart()
{
    static const std::string start =
        FormatString("Maximum number (%i) of shader keywords exceeded", kShaderKeywordCapacity);
    return start;
}

int DropKeywordCapacityLines(int32_t, const char* format, va_list arguments)
{
    char start[128];
    std::vsnprintf(start, sizeof start, format, arguments);
    const std::string& dropped = KeywordCapacityLineStart();
    return std::strncmp(start, dropped.c_str(), dropped.size()) != 0;
}
} // namespace ShaderBlobFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureShaderLangRegistries();
    static const bool hooked = (SetConsolePrintHook(&ShaderBlobFuzz::DropKeywordCapacityLines), true);
    (void)hooked;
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

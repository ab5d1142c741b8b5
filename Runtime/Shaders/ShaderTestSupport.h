#pragma once
// Compiled program data as the content writer stores it with a shader, for the module's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"

inline std::vector<uint8_t> CompressLz4(const std::vector<uint8_t>& bytes)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    std::vector<uint8_t> compressed(compressor->GetMaxCompressedSize(uint32_t(bytes.size())));
    uint64_t size = compressed.size();
    EXPECT_TRUE(compressor->Compress(bytes.data(), bytes.size(), compressed.data(), &size, 0));
    DestroyCompressor(compressor, kMemTempAlloc);
    compressed.resize(size);
    return compressed;
}

// One entry of the program data: the program type, its code and the variant's keywords.
inline std::vector<uint8_t> CompiledEntry(int32_t type, const std::string& code, const ShaderKeywordSet& keywords = {})
{
    ShaderLang::ParserSubProgram subProgram;
    subProgram.gpuProgramType = type;
    subProgram.programText.assign(code.begin(), code.end());
    subProgram.keywords = keywords;
    return ShaderLang::EncodeBinarySubProgram(subProgram);
}

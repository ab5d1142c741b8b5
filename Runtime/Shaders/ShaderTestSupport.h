#pragma once
// Compiled program data as the content writer stores it with a shader, for the module's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Runtime/Shaders/StoredPairs.h"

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

// A shader of the text and its compressed programs, written and read back, and woken as loading does.
inline Shader* ReadBackStoredShader(const std::string& text, const std::vector<uint8_t>& compressedPrograms,
                                    uint32_t programsSize)
{
    Shader* source = CreateObject<Shader>(kMemShader);
    source->SetScriptText(text, false);
    source->SetCompiledProgramsForWriting(compressedPrograms, programsSize);
    Shader* shader = CreateObject<Shader>(kMemShader);
    ReadRootFromBytes<ReadTransfer>(*shader, WriteRootToBytes(*source));
    shader->AwakeAfterRead();
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(shader->IsSupported());
    return shader;
}

// A shader loaded from its stored form: the text with the program entries as its compiled
// programs.
inline Shader* LoadStoredShader(const std::string& text, const std::vector<std::vector<uint8_t>>& entries)
{
    const std::vector<uint8_t> blob = ShaderLang::BuildBinaryProgramBlob(entries);
    return ReadBackStoredShader(text, CompressLz4(blob), uint32_t(blob.size()));
}

// A variant collection as a file stores it: the name, then the shaders with their variants as text.
struct StoredVariantInfo
{
    std::string keywords;
    int32_t passType = 0;

    static const char* GetTypeString() { return "VariantInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keywords, "keywords");
        transfer.Align();
        transfer.Transfer(passType, "passType");
    }
};

struct StoredShaderVariants
{
    std::vector<StoredVariantInfo> variants;

    static const char* GetTypeString() { return "ShaderInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(variants, "variants");
    }
};

struct StoredVariantCollection
{
    std::string name = "Variants";
    StoredPairList<StoredPair<PPtr<Shader>, StoredShaderVariants>> shaders;

    static const char* GetTypeString() { return "ShaderVariantCollection"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(shaders, "m_Shaders");
    }
};

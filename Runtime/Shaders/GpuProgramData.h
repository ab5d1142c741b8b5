#pragma once
// The compiled GPU program block a shader asset stores per program, and its reader. The block is
// a byte range of little-endian uint32 words; a string is a uint32 length and its bytes, padded to
// a multiple of 4. Layout: magic 0x0C02C8A6, program type, three reserved words, the keywords,
// the code, the channel flags and bindings, the constant buffers (buffer 0's parameters go to
// the collection's own lists), then the texture and other resources. Every read is checked
// against the end: a block that runs past it, or a wrong magic, gives null.
//
// SerializedProgramParameters holds what the shader system takes from the block, in the order the block
// hands it over; the keyword indices come from the shader system's keyword table through a seam.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t kGpuProgramDataMagic = 0x0C02C8A6u;
constexpr int kMaxShaderKeywords = 128;

class SerializedProgramParameters
{
public:
    struct ValueParameter
    {
        std::string name;
        uint32_t index;
        uint32_t arraySize;
        uint32_t columnCount;
        bool isMatrix;
        uint32_t rowCount;
    };
    struct ConstantBuffer
    {
        std::string name;
        uint32_t size;
        std::vector<ValueParameter> values;
    };
    struct TextureParameter
    {
        std::string name;
        uint32_t index;
        uint32_t dimension;
        int32_t samplerIndex;
    };
    struct Resource
    {
        std::string name;
        uint32_t index;
    };

    void AddChannelBinding(uint32_t source, uint32_t target);
    void AddConstantBuffer(const std::string& name, uint32_t size);
    void AddValueParameter(uint32_t index, uint32_t arraySize, uint32_t columnCount, const std::string& name);
    void AddMatrixParameter(uint32_t index, uint32_t arraySize, const std::string& name, uint32_t rowCount);
    void AddTextureParameter(uint32_t index, const std::string& name, uint32_t dimension, int32_t samplerIndex);
    void AddFirstResource(uint32_t index, const std::string& name);
    void AddSecondResource(const std::string& name, uint32_t index);

    uint32_t programType = 0;
    int32_t subProgramIndex = -1;
    uint64_t keywords[2] = {0, 0};
    std::vector<uint8_t> code;
    uint32_t channelFlags = 0;
    uint32_t sourceChannelMask = 0;
    uint32_t targetChannelMask = 0;
    // Source channel of each target slot.
    uint32_t channelSources[32] = {};
    // Parameters outside any added buffer (those of buffer 0).
    std::vector<ValueParameter> values;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<TextureParameter> textures;
    std::vector<Resource> firstResources;
    std::vector<Resource> secondResources;

private:
    std::vector<ValueParameter>& CurrentValueList();
};

// The keyword index (0 to 127) of a name; the shader system installs its keyword table here.
// Without one, keywords are numbered by first appearance within the block.
using ShaderKeywordLookup = int (*)(const std::string& name);
void SetShaderKeywordLookup(ShaderKeywordLookup lookup);

// The block's second word when it holds at least 8 bytes and begins with the magic; else 0.
uint32_t GetProgramType(const uint8_t* start, const uint8_t* end);
// The filled collection, or null when the block is malformed.
std::unique_ptr<SerializedProgramParameters> ParseProgramData(const uint8_t* start, const uint8_t* end);

#pragma once
// The content writer's shader compiler: the project writes its shaders in ShaderLang with the GLSL
// of each variant in an unnamed "SubProgram" block. Compiling moves every such block's program
// (code, keywords, bindings, parameters) into an entry of the shader's compiled program data and
// leaves "GpuProgramIndex N" in its place, so the text the engine parses names only entries; the
// entries are stored as one LZ4 block. Named sub-programs (for one platform) stay as written.
//
// Needs the shader property names and ShaderLang started (the keywords of the blocks register).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PlayerDataObject;

// The GPU program type of the compiled entries: GLSL for OpenGL ES 3 (vertex and fragment code in
// one text; the fragment block of the pair is its empty half).
inline constexpr int32_t kCompiledShaderProgramType = 5;

struct CompiledShader
{
    std::string text;
    std::vector<uint8_t> compressedPrograms;
    uint32_t programsSize = 0;
    uint32_t entryCount = 0;
};

// "" on success, else what is wrong with the text (a block that does not parse, an open block).
std::string CompileShaderText(const std::string& source, CompiledShader& compiled);

// The local identifier of the shader of that declared name in the file a shader is written to; -1
// when the file holds none.
using ShaderIdentifierInFile = std::function<int64_t(const std::string& shaderName)>;

// A "Shader" object of a description: the asset name, the compiled text and its programs, and the
// shaders its "Dependency" pairs name as its stored dependency list (each found in its own file by
// `identifierInFile`, also under the name it superseded), which a load resolves the pairs among. A
// text that does not compile, or a dependency naming no shader of the file, gives the error and no
// object.
std::string MakeShaderObject(const std::string& assetName, const std::string& source, int64_t localIdentifier,
                             PlayerDataObject& object, const ShaderIdentifierInFile& identifierInFile = nullptr);

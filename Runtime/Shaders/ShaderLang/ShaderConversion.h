#pragma once
// From the parsed shader tree to the runtime shader: the default property sheet, sub-shaders,
// passes with their render state, and one program per stage with its variants. On the way what
// the device cannot use is dropped (sub-programs of other renderers or unrunnable types,
// deferred passes, native-shadow variants without native shadow maps), "UsePass" references are
// resolved through the shader asset's hooks, and compiled entries are read from the shader's
// program data.
//
// Main thread only; it may create GPU programs through the device.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"

class ShaderErrors;

namespace ShaderLang
{
// What the conversion reads of the shader asset being converted.
class ShaderProgramSource
{
public:
    virtual ~ShaderProgramSource() = default;
    // Entry index of the asset's compiled program data; false when it has none.
    virtual bool GetSubProgramData(uint32_t index, const uint8_t*& data, size_t& size) const = 0;
    // For messages: the shader's declared name and its instance identifier.
    virtual const char* GetShaderDisplayName() const = 0;
    virtual int32_t GetSourceInstanceID() const = 0;
    // Loaded from a file (not made at run time).
    virtual bool IsPersistentSource() const = 0;
};

// Parses and converts. The parsed tree, when parsing produced one, is handed back through the
// out argument. Null after a parse error, an error in the list, or when no sub-shader is left
// (then a "not supported" warning is added unless the shader said "Fallback Off").
std::unique_ptr<RuntimeShader> ParseAndCreateShader(const char* text, size_t length,
                                                    std::unique_ptr<ParserShader>& parsed, ShaderErrors& errors,
                                                    int32_t rendererKind, const ShaderProgramSource* source);

// The conversion of a parsed tree alone (the steps after a successful parse).
std::unique_ptr<RuntimeShader> CreateRuntimeShader(const ParserShader& parsed, ShaderErrors& errors,
                                                   int32_t rendererKind, const ShaderProgramSource* source);
// Whether the device runs programs of the type; false drops the sub-program silently.
bool CheckGpuProgramType(int32_t gpuProgramType);
} // namespace ShaderLang

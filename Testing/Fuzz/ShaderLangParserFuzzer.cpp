// ShaderLang parser: the input is a shader's text, parsed for the OpenGL ES renderer kind with
// its errors collected; a parsed tree is destroyed again.
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Property names, keywords and tags the parser registers, made once for the process.
    static const bool registriesReady = [] {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        return true;
    }();
    (void)registriesReady;
    ShaderErrors errors;
    (void)ShaderLang::ParseShader(reinterpret_cast<const char*>(data), size, 11, errors);
    return 0;
}

// ShaderLang parser: the input is a shader's text, parsed for the OpenGL ES renderer kind with
// its errors collected; a parsed tree is destroyed again.
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureShaderLangRegistries();
    ShaderErrors errors;
    (void)ShaderLang::ParseShader(reinterpret_cast<const char*>(data), size, 11, errors);
    return 0;
}

// ShaderLang text through conversion: the input is a shader's text, parsed and converted into a
// runtime shader for the OpenGL ES renderer kind, with no compiled programs beside it (a
// downloaded bundle's shader text reaches the same steps); the result is destroyed again.
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderConversion.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureShaderLangRegistries();
    ShaderErrors errors;
    std::unique_ptr<ShaderLang::ParserShader> parsed;
    (void)ShaderLang::ParseAndCreateShader(reinterpret_cast<const char*>(data), size, parsed, errors, 11, nullptr);
    return 0;
}

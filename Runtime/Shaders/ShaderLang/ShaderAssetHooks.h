#pragma once
// What the runtime shader needs of the shader asset that owns it, without depending on it: the
// error shader, the queues of shaders to repair, and the lookup of shaders by name while a
// shader is converted. The shader asset installs its implementation; without one there is no
// error shader, nothing is queued and no shader is found.
//
// Main thread only.
#include <string>

namespace ShaderLang
{
class RuntimeShader;

class ShaderAssetHooks
{
public:
    virtual ~ShaderAssetHooks() = default;
    // The error shader's runtime shader; null while none is loaded.
    virtual RuntimeShader* GetErrorShader() = 0;
    // A variant of the shader failed: its unsupported sub-shaders are to be removed again.
    virtual void QueueForRevalidation(RuntimeShader& shader) = 0;
    // The shader cannot draw: it is to be replaced by the error shader.
    virtual void QueueForReplacement(RuntimeShader& shader) = 0;
    // Finds (and converts when needed) the shader of the name; false when there is none. A found
    // shader whose text failed to convert gives a null runtime shader.
    virtual bool FindShaderForParse(const std::string& name, RuntimeShader*& runtimeShader) = 0;
};

// Installs the hooks (null removes them) and returns the previous ones.
ShaderAssetHooks* SetShaderAssetHooks(ShaderAssetHooks* hooks);
ShaderAssetHooks* GetShaderAssetHooks();
} // namespace ShaderLang

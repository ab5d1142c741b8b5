/*
 * Holds the one installed hooks pointer, which is borrowed and never deleted here; null means
 * nothing is installed.
 */
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"

#include <utility>

namespace ShaderLang
{
namespace
{
ShaderAssetHooks* s_ShaderAssetHooks = nullptr;
} // namespace

ShaderAssetHooks* SetShaderAssetHooks(ShaderAssetHooks* hooks)
{
    return std::exchange(s_ShaderAssetHooks, hooks);
}

ShaderAssetHooks* GetShaderAssetHooks()
{
    return s_ShaderAssetHooks;
}
} // namespace ShaderLang

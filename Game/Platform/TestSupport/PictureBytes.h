#pragma once
// Test support: the bytes of a PNG of the given size, made by the engine's own encoder through the
// script API (the engine must run).
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform
{
inline std::string EncodedPng(int32_t width, int32_t height)
{
    const sr::Ref<KolviEngine::Texture2D> texture =
        sr::New<KolviEngine::Texture2D>(width, height, KolviEngine::TextureFormat::RGBA32, false);
    const sr::Ref<sr::Array<uint8_t>> png = texture->EncodeToPNG();
    return std::string(png->begin(), png->end());
}
} // namespace GamePlatform

#pragma once
// What the tests that draw with the built-in shaders share: a player data folder written from a
// description, the built-in resources read from it and the error shader and script mapper loaded,
// as the graphics start does. The persistent manager must exist.
#include <string>

#include "Content/PlayerDataFolder.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/Managers/GameManagerLoading.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

// "" when everything loaded, else what failed; the global managers of the slots' bits load.
inline std::string LoadPlayerDataWithBuiltinResources(const PlayerDataDescription& description,
                                                      const std::string& folder,
                                                      uint32_t managerSlots = 1u << kScriptMapperSlot)
{
    if (std::string error = WritePlayerDataFolder(description, folder); !error.empty())
        return error;
    GetPersistentManager()->GetPathRemapTable().SetPathRemap("library/kolvi default resources",
                                                             folder + kBuiltinResourcesFileName);
    CreateBuiltinResources();
    GetBuiltinResources()->BuildList();
    Shader::LoadDefaultShader();
    return LoadGameManagerAssets(folder + kGlobalGameManagersFileName, folder + kGlobalGameManagerAssetsFileName,
                                 managerSlots);
}

// Binds a white texel as the built-in "white" texture, which textured materials without a
// texture of their own sample; false when the device takes no texture.
inline bool BindBuiltinWhiteTexture(GfxDevice& device)
{
    const uint8_t white[] = {255, 255, 255, 255};
    const TextureID texture = device.CreateTextureID();
    int32_t whiteSlot = -1;
    if (!device.UploadTexture2D(texture, kRenderSurfaceDimension2D, white, sizeof(white), 1, 1, kTexFormatRGBA32, 1, 0,
                                0, 0) ||
        !FindBuiltinTexture("white", whiteSlot))
        return false;
    device.GetBuiltinValues().textures[whiteSlot].texture = texture;
    return true;
}

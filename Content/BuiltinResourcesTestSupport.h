#pragma once
// What the tests that draw with the built-in shaders share: a player data folder written from a
// description, the built-in resources read from it and the error shader and script mapper loaded,
// as the graphics start does. The persistent manager must exist.
#include <string>

#include "Content/PlayerDataFolder.h"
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

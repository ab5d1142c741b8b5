#pragma once
// Terrain data assets for the terrain tests: the classes they need, and an asset read from the
// content writer's bytes and checked, as a load leaves it before it wakes.
#include <string>
#include <vector>

#include "Content/TerrainDataWriter.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

inline void RegisterTerrainTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterTextureClasses(registry);
    RegisterTerrainClasses(registry);
    // Hears every message, so tests see what users are told.
    RegisterClassCallbacksOf<GeneralHandlerComponent>(registry, &GeneralHandlerComponent::InitializeClass);
}

inline TerrainData* ReadTerrainData(const TerrainDataDescription& description)
{
    TerrainData* asset = CreateObject<TerrainData>(kMemTerrain);
    ReadObjectBytes<ReadTransfer>(*asset, EncodeTerrainData(description));
    return asset;
}

inline TerrainData* LoadTerrainData(const TerrainDataDescription& description)
{
    TerrainData* asset = ReadTerrainData(description);
    asset->CheckConsistency();
    return asset;
}

// The shaders the terrain's material tests find by name: the property names, the shader
// language and a script mapper, made after the object model and torn down (with every live
// object) before it.
class TerrainShaderEnvironment
{
public:
    TerrainShaderEnvironment()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Mapper = CreateObject<ScriptMapper>(kMemBaseObject);
        SetManagerAt(kScriptMapperSlot, m_Mapper);
    }
    ~TerrainShaderEnvironment()
    {
        TerrainData::DestroyAll();
        SetManagerAt(kScriptMapperSlot, nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    TerrainShaderEnvironment(const TerrainShaderEnvironment&) = delete;
    TerrainShaderEnvironment& operator=(const TerrainShaderEnvironment&) = delete;

    // A shader of the name with the body (properties, dependencies) before one plain pass;
    // found by its name unless unlisted.
    Shader* AddShader(const std::string& name, const std::string& body, bool listed = true)
    {
        Shader* shader = CreateObject<Shader>(kMemShader);
        const std::string pass = "SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { "
                                 "SubProgram { \"\" } } } } }";
        EXPECT_TRUE(shader->SetText("Shader \"" + name + "\" { " + body + pass));
        if (listed)
            m_Mapper->AddShader(PPtr<Shader>(shader), name);
        return shader;
    }
    // A shader made elsewhere (a compiled one), found by the name.
    void MapShader(Shader& shader, const std::string& name) { m_Mapper->AddShader(PPtr<Shader>(&shader), name); }

private:
    ScriptMapper* m_Mapper = nullptr;
};

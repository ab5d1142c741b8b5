#pragma once
// Terrain data assets for the terrain tests: the classes they need, and an asset read from the
// content writer's bytes and checked, as a load leaves it before it wakes.
#include <functional>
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
#include "Runtime/Textures/Texture2D.h"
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

// A terrain `side` wide and 16 samples a side with hills of the height function, and one grass
// layer of texture quads over patchCount x patchCount detail patches of samples x samples,
// `count` objects a sample on every patch the filter leaves filled.
inline TerrainDataDescription GrassTerrain(float side, const std::function<int16_t(int32_t, int32_t)>& height,
                                           int32_t patchCount, int32_t samples, uint8_t count,
                                           const std::function<bool(int32_t, int32_t)>& isEmpty = {})
{
    TerrainDataDescription d;
    SetTerrainHeights(d, 0, height);
    d.scale = {side / 16.0f, 10.0f, side / 16.0f};
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    texture.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask);
    TerrainDetailPrototypeDescription grass;
    grass.prototypeTexture = {texture.GetInstanceID(), 0};
    grass.renderMode = 2;
    d.detailPrototypes = {grass};
    d.patchCount = patchCount;
    d.patchSamples = samples;
    for (int32_t z = 0; z < patchCount; ++z)
        for (int32_t x = 0; x < patchCount; ++x)
        {
            TerrainDetailPatchDescription patch;
            if (!isEmpty || !isEmpty(x, z))
            {
                patch.layerIndices = {0};
                patch.numberOfObjects.assign(size_t(samples * samples), count);
            }
            d.patches.push_back(patch);
        }
    return d;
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

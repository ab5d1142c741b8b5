#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
constexpr const char* kInstanceMatrixNames[kBuiltinInstanceMatrixCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};

constexpr const char* kVectorNames[kBuiltinVectorCount] = {
    "kolvi_LightColor0", "kolvi_LightColor1", "kolvi_LightColor2", "kolvi_LightColor3", "kolvi_LightColor4",
    "kolvi_LightColor5", "kolvi_LightColor6", "kolvi_LightColor7", "kolvi_LightPosition0",
    "kolvi_LightPosition1", "kolvi_LightPosition2", "kolvi_LightPosition3", "kolvi_LightPosition4",
    "kolvi_LightPosition5", "kolvi_LightPosition6", "kolvi_LightPosition7", "kolvi_SpotDirection0",
    "kolvi_SpotDirection1", "kolvi_SpotDirection2", "kolvi_SpotDirection3", "kolvi_SpotDirection4",
    "kolvi_SpotDirection5", "kolvi_SpotDirection6", "kolvi_SpotDirection7", "kolvi_LightAtten0",
    "kolvi_LightAtten1", "kolvi_LightAtten2", "kolvi_LightAtten3", "kolvi_LightAtten4", "kolvi_LightAtten5",
    "kolvi_LightAtten6", "kolvi_LightAtten7", "kolvi_VertexLightParams", "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "kolvi_WorldTransformParams",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "kolvi_OrthoParams", "_LightPositionRange",
    "kolvi_Ambient", "kolvi_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "kolvi_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "kolvi_ShadowSplitSpheres0", "kolvi_ShadowSplitSpheres1", "kolvi_ShadowSplitSpheres2",
    "kolvi_ShadowSplitSpheres3", "kolvi_ShadowSplitSqRadii", "kolvi_ShadowCascadeScales",
    "kolvi_ShadowFadeCenterAndType", "kolvi_LODFade", "kolvi_LightmapST", "kolvi_DynamicLightmapST",
    "kolvi_SHAr", "kolvi_SHAg", "kolvi_SHAb", "kolvi_SHBr", "kolvi_SHBg", "kolvi_SHBb", "kolvi_SHC", "_Time",
    "_SinTime", "_CosTime", "_PiTime", "kolvi_DeltaTime", "kolvi_4LightPosX0", "kolvi_4LightPosY0",
    "kolvi_4LightPosZ0", "kolvi_4LightAtten0", "kolvi_FogStart", "kolvi_FogEnd", "kolvi_FogDensity",
    "kolvi_FogColor", "kolvi_FogParams", "kolvi_ColorSpaceGrey", "kolvi_ColorSpaceDouble",
    "kolvi_ColorSpaceLuminance", "kolvi_NPOTScale", "kolvi_CameraWorldClipPlanes0",
    "kolvi_CameraWorldClipPlanes1", "kolvi_CameraWorldClipPlanes2", "kolvi_CameraWorldClipPlanes3",
    "kolvi_CameraWorldClipPlanes4", "kolvi_CameraWorldClipPlanes5", "kolvi_AmbientSky", "kolvi_AmbientEquator",
    "kolvi_AmbientGround", "kolvi_ColorSpaceDielectricSpec", "_PlanarReflection0", "_PlanarReflection1",
    "_PlanarReflection2", "_PlanarReflectionTangent0", "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2", "_PlanarReflectionBiTangent0", "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2", "kolvi_SpecCube0_HDR", "kolvi_SpecCube0_BoxMax", "kolvi_SpecCube0_BoxMin",
    "kolvi_SpecCube0_ProbePosition", "kolvi_SpecCube1_HDR", "kolvi_SpecCube1_BoxMax", "kolvi_SpecCube1_BoxMin",
    "kolvi_SpecCube1_ProbePosition", "kolvi_BillboardNormal", "kolvi_BillboardTangent",
    "kolvi_BillboardCameraParams",
};

constexpr const char* kMatrixNames[kBuiltinMatrixCount] = {
    "kolvi_MatrixV", "glstate_matrix_projection", "kolvi_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "kolvi_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
    "kolvi_CameraProjection", "kolvi_CameraInvProjection",
};

constexpr const char* kTextureNames[kBuiltinTextureCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "kolvi_Lightmap", "kolvi_LightmapInd", "kolvi_DynamicLightmap", "kolvi_DynamicDirectionality",
    "kolvi_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "kolvi_RandomRotation16",
    "kolvi_NHxRoughness", "kolvi_SpecCube0", "kolvi_SpecCube1", "_PlanarReflectionTex0",
    "_PlanarReflectionTex1", "_PlanarReflectionTex2",
};

struct BuiltinNameAlias
{
    const char* name;
    int32_t index;
};

constexpr BuiltinNameAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
};

constexpr BuiltinNameAlias kMatrixAliases[] = {
    {"kolvi_World2Shadow", 5},  {"kolvi_World2Shadow0", 5}, {"kolvi_World2Shadow1", 6},
    {"kolvi_World2Shadow2", 7}, {"kolvi_World2Shadow3", 8},
};

constexpr const char* kVertexSemantics[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

// One table sorted by name; lookups are binary searches with byte-wise comparison.
class BuiltinNameTable
{
public:
    BuiltinNameTable(const char* const* names, int32_t count, const BuiltinNameAlias* aliases, size_t aliasCount)
    {
        for (int32_t i = 0; i < count; ++i)
            m_Entries.push_back({names[i], i});
        m_Entries.insert(m_Entries.end(), aliases, aliases + aliasCount);
        std::sort(m_Entries.begin(), m_Entries.end(), IsNameBefore);
    }

    bool Find(const char* name, int32_t& index) const
    {
        if (!name)
            return false;
        const BuiltinNameAlias key{name, 0};
        const auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, IsNameBefore);
        if (found == m_Entries.end() || std::strcmp(found->name, name) != 0)
            return false;
        index = found->index;
        return true;
    }

private:
    static bool IsNameBefore(const BuiltinNameAlias& a, const BuiltinNameAlias& b)
    {
        return std::strcmp(a.name, b.name) < 0;
    }

    std::vector<BuiltinNameAlias> m_Entries;
};

struct BuiltinNameTables
{
    BuiltinNameTable instanceMatrices{kInstanceMatrixNames, kBuiltinInstanceMatrixCount, nullptr, 0};
    BuiltinNameTable vectors{kVectorNames, kBuiltinVectorCount, kVectorAliases, std::size(kVectorAliases)};
    BuiltinNameTable matrices{kMatrixNames, kBuiltinMatrixCount, kMatrixAliases, std::size(kMatrixAliases)};
    BuiltinNameTable textures{kTextureNames, kBuiltinTextureCount, nullptr, 0};
};

std::unique_ptr<BuiltinNameTables> s_BuiltinNameTables;

const char* NameAt(const char* const* names, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}
}  // namespace

void InitializeBuiltinShaderParamNames()
{
    if (!s_BuiltinNameTables)
        s_BuiltinNameTables = std::make_unique<BuiltinNameTables>();
}

void CleanupBuiltinShaderParamNames()
{
    s_BuiltinNameTables.reset();
}

bool FindBuiltinInstanceMatrix(const char* name, int32_t& index)
{
    return s_BuiltinNameTables->instanceMatrices.Find(name, index);
}

bool FindBuiltinVector(const char* name, int32_t& index)
{
    return s_BuiltinNameTables->vectors.Find(name, index);
}

bool FindBuiltinMatrix(const char* name, int32_t& index)
{
    return s_BuiltinNameTables->matrices.Find(name, index);
}

bool FindBuiltinTexture(const char* name, int32_t& index)
{
    return s_BuiltinNameTables->textures.Find(name, index);
}

const char* GetBuiltinInstanceMatrixName(int32_t index)
{
    return NameAt(kInstanceMatrixNames, kBuiltinInstanceMatrixCount, index);
}

const char* GetBuiltinVectorName(int32_t index)
{
    return NameAt(kVectorNames, kBuiltinVectorCount, index);
}

const char* GetBuiltinMatrixName(int32_t index)
{
    return NameAt(kMatrixNames, kBuiltinMatrixCount, index);
}

const char* GetBuiltinTextureName(int32_t index)
{
    return NameAt(kTextureNames, kBuiltinTextureCount, index);
}

int32_t GetVertexChannelBySemantic(const char* semantic)
{
    if (!semantic)
        return -1;
    // The semantics are upper case: an ASCII case-insensitive comparison upper-cases the text.
    for (int32_t channel = 0; channel < int32_t(std::size(kVertexSemantics)); ++channel)
        if (StrICmp(semantic, kVertexSemantics[channel]) == 0)
            return channel;
    return -1;
}

/*
 * Builds a small procedural package and the engine objects around it, so that a test starts from
 * the state that loading would leave. MakeStonePackage supplies the bytes, MakeStoneArchive stores
 * them in an archive, and MakeStoneMaterial ties that archive to a material and its output
 * textures. The identifiers declared here join the two sides: a material input or output works on
 * the package entry that carries the same number. The objects come back as raw pointers, and
 * nothing here destroys them.
 */
#pragma once
// The classes a procedural-material test registers (the materials' base classes and our own),
// and materials with their archive and output textures built in code as loading leaves them.
#include <cstdint>
#include <vector>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialArchive.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

// The shader classes go in first because the procedural classes derive from classes among them.
// The signature lets a test environment take this function by address.
inline void RegisterProceduralTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterProceduralMaterialClasses(registry);
}

namespace proceduraltest
{
constexpr uint32_t kColorInput = 10, kSizeInput = 11, kPictureInput = 12;
constexpr uint32_t kColorOutput = 100, kSecondColorOutput = 101, kPictureOutput = 102, kSecondPictureOutput = 103;

// "Stone": two outputs of the constant "$color" (0.2, 0.4, 0.6, 1) and two copies of the image
// input "picture", 4 x 4 pixels each.
inline std::vector<uint8_t> MakeStonePackage(uint64_t workingSetBytes = 0)
{
    namespace kit = ProceduralMaterialKit;
    kit::PackageBuilder builder;
    kit::PackageGraph& stone = builder.AddGraph("Stone", workingSetBytes);
    // The "$outputsize" value holds exponents: 2 stands for 1 << 2 = 4 pixels a side.
    stone.inputs = {{kColorInput, "$color", kit::kInputFloat4, kit::FloatBits(0.2f, 0.4f, 0.6f, 1.0f)},
                    {kSizeInput, "$outputsize", kit::kInputInteger2, {2, 2, 0, 0}},
                    {kPictureInput, "picture", kit::kInputImage, {0, 0, 0, 0}}};
    // Both constant outputs read kColorInput and both copies read kPictureInput, so a change of
    // "$color" concerns outputs 100 and 101 alone. MakeStoneColorInput lists the same two in
    // alteredTexturesUID, and the two places must stay in step.
    stone.outputs = {{kColorOutput, 1, kit::Generator::ConstantColour, {kColorInput, 0}},
                     {kSecondColorOutput, 2, kit::Generator::ConstantColour, {kColorInput, 0}},
                     {kPictureOutput, 3, kit::Generator::CopyImage, {kPictureInput, 0}},
                     {kSecondPictureOutput, 4, kit::Generator::CopyImage, {kPictureInput, 0}}};
    return builder.Build();
}

inline ProceduralMaterialArchive* MakeStoneArchive(uint64_t workingSetBytes = 0)
{
    auto* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    const std::vector<uint8_t> package = MakeStonePackage(workingSetBytes);
    // The bytes are copied in before the archive is woken, so that waking already sees the whole
    // package.
    archive->GetPackageData()->m_PackageData.assign(package.begin(), package.end());
    archive->AwakeFromLoad(kDefaultAwakeFromLoad);
    return archive;
}

struct StoneOutput
{
    // Identifier of the output inside the package, one of the k...Output constants;
    // MakeStoneMaterial puts it in the upper half of the 64-bit texture UID.
    uint32_t packageUID;
    int32_t format; // the texture's `Format`: 1 RGBA32, 0 PVRTC
};

inline ProceduralMaterialInput MakeStoneColorInput()
{
    ProceduralMaterialInput input;
    input.name = "$color";
    input.internalType = 3;
    input.internalIdentifier = kColorInput;
    // Same four numbers as the default in the package, so a fresh material asks for the colour the
    // package already holds.
    input.value.scalar[0] = 0.2f;
    input.value.scalar[1] = 0.4f;
    input.value.scalar[2] = 0.6f;
    input.value.scalar[3] = 1.0f;
    input.alteredTexturesUID = {kColorOutput, kSecondColorOutput};
    return input;
}

inline ProceduralMaterialInput MakeStonePictureInput(int32_t textureInstanceID)
{
    ProceduralMaterialInput input;
    input.name = "picture";
    input.type = 8;
    input.internalType = kProceduralImageInputKind;
    input.internalIdentifier = kPictureInput;
    // Set by ID and not by pointer, so a test can also name a texture that does not exist.
    input.value.texture.SetInstanceID(textureInstanceID);
    return input;
}

// A "Stone" material woken as loading wakes it: its output textures first (each showing the
// placeholder), then the material, which queues its link in the generating modes.
inline ProceduralMaterial* MakeStoneMaterial(ProceduralMaterialArchive* archive, const std::vector<StoneOutput>& outputs,
                                             std::vector<ProceduralMaterialInput> inputs = {MakeStoneColorInput()},
                                             int32_t loadingMode = kProceduralLoadGenerate, uint32_t flags = 0,
                                             const Hash128& hash = Hash128())
{
    auto* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
    material->SetName("stone");
    material->m_ProceduralMaterialPackage = archive;
    material->m_Data.m_PrototypeName = "Stone";
    material->m_Data.m_LoadingBehavior = loadingMode;
    // Reading a stored material sets the regenerate-all flag; it is added by hand here because no
    // read takes place.
    material->m_Data.m_Flags = flags | kProceduralRegenerateAll;
    material->m_Data.m_Inputs = std::move(inputs);
    material->m_Data.m_Hash = hash;
    for (const StoneOutput& output : outputs)
    {
        auto* texture = CreateObject<ProceduralTexture>(kMemBaseObject);
        texture->Reset();
        texture->GetOutputInfo().Format = output.format;
        texture->GetOutputInfo().m_Mipmaps = 1;
        texture->GetOutputInfo().AlphaSourceIsGrayscale = 0;
        // The package identifier fills the upper 32 bits: output 100 (0x64) becomes
        // 0x0000006400000000.
        texture->GetOutputInfo().m_ProceduralTextureUID = uint64_t(output.packageUID) << 32;
        texture->SetMaterialReference(material);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The order of the outputs argument is kept, and OutputTexture's index relies on it.
        material->m_Textures.push_back({texture->GetInstanceID()});
    }
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    return material;
}

// A new red for "$color", so that the next request computes.
inline void ChangeStoneColor(ProceduralMaterial& material, float red)
{
    // Green, blue and alpha repeat the starting values, so red alone decides whether the input
    // changes; 0.2 would give the starting colour again.
    const float value[4] = {red, 0.4f, 0.6f, 1.0f};
    material.SetInputValue("$color", value);
}

// Null when the ID leads to no ProceduralTexture. The index is not checked, so it must be below
// the number of outputs the material was made with.
inline ProceduralTexture* OutputTexture(const ProceduralMaterial& material, size_t index)
{
    return dynamic_cast<ProceduralTexture*>(DereferenceInstanceID(material.m_Textures[index].instanceID));
}
} // namespace proceduraltest

#pragma once
// The shader variant collection (class 200): shaders with the variants (keywords and pass type)
// that will be drawn. Its warm-up makes the device create each listed variant's GPU programs by
// applying the matching pass with the variant's keywords and drawing a degenerate triangle, once,
// while the engine starts. Its contents come only from its stored form; read on the loading
// thread, its keyword texts become sets when it wakes on the main thread.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ClassRegistry;
class DynamicVBO;
class GfxDevice;
class Shader;
struct DynamicVBOChunkHandle;
namespace ShaderLang
{
class Pass;
class RuntimeShader;
} // namespace ShaderLang

class ShaderVariantCollection : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        // A light mode of the pass; values above the last light mode are kept but never warmed.
        int32_t passType = 0;
    };
    // Stream order, duplicates kept.
    using VariantList = std::vector<VariantInfo>;
    using ShaderMap = std::map<PPtr<Shader>, VariantList, ShaderReferenceLess>;

    ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode);

    // Makes the keyword sets of a collection read off the main thread.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Once per collection: later calls do nothing, also when the first one gave up early.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }
    const ShaderMap& GetShaders() const { return m_Shaders; }

protected:
    ~ShaderVariantCollection() override;

private:
    // Applies each variant's pass and draws the chunk with it; keywords and matrices are restored.
    void WarmUpVariants(GfxDevice& device, DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk);
    // The first pass of the light mode in the first sub-shader within the LOD limit that has one;
    // null when there is none or it is not a normal pass.
    static ShaderLang::Pass* FindWarmUpPass(const ShaderLang::RuntimeShader& shader, int32_t passType);

    // Main thread: the shaders of the entries read, with their keyword sets made from the texts.
    void ResolveReadEntries();

    struct ReadEntries;
    // The stored entries while their keyword texts wait for the main thread.
    std::unique_ptr<ReadEntries> m_ReadEntries;
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

void RegisterShaderVariantCollectionClass(ClassRegistry& registry);

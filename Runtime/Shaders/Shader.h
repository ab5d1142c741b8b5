#pragma once
// The shader asset (class 48): ShaderLang text (the text asset's text), the compiled programs of
// every platform as one LZ4 block, the shaders it depends on and whether that list was resolved
// when the content was built. Loading parses the text into a runtime shader, creating the GPU
// programs from the decompressed block, which is dropped afterwards. A shader that gives no
// usable sub-shader draws with the error shader's runtime shader ("Internal-ErrorShader.shader"
// of the built-in resources), so every shader always has one to draw with. Shaders whose
// programs fail while drawing are queued and repaired between frames.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Serialize/Assets/TextAsset.h"

class ClassRegistry;
class ShaderPropertySheet;
namespace ShaderLang
{
class Pass;
class RuntimeShader;
} // namespace ShaderLang

class Shader : public TextAsset
{
    KV_DECLARE_OBJECT_CLASS(Shader, TextAsset)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Shader(MemoryLabel label, ObjectCreationMode mode);

    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeAfterRead() override;
    // The name the text declares, not the asset's own.
    const char* GetName() const override { return m_ShaderName.c_str(); }
    void SetScript(std::string_view text) override { SetText(text); }
    const std::string& GetClassSpecificText() const override { return m_ShaderName; }

    // Stores the text and parses it; false when it gives no usable shader (the error shader draws).
    bool SetText(std::string_view text);
    void ParseIfNeeded();
    void Parse();
    void PostLoad();

    // The error shader (cached; looked up among the built-in resources); null when absent.
    static Shader* GetDefault();
    static void LoadDefaultShader() { GetDefault(); }
    // The built-in "Internal-Clear.shader", looked up once.
    static Shader* GetClearShader();
    // Graphics shutdown: the default runtime shader is destroyed and the one-time set-up undone.
    static void ReleaseDefaultShader();
    static ShaderLang::RuntimeShader* GetDefaultRuntimeShader();

    // Entry index of the decompressed program data (only between reading and parsing).
    bool GetSubProgramData(uint32_t index, const uint8_t*& data, size_t& size) const;
    bool IsSupported() const;
    ShaderLang::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    ShaderPropertySheet* CreatePropertySheet(MemoryLabel label) const;

    int32_t GetActiveSubShaderIndex() const;
    // The first sub-shader whose tag has the value, -1 when none.
    int32_t FindSubShaderWithTag(int32_t tag, int32_t value) const;
    // Null (index 0) when the sub-shader casts no shadows; its own shadow-caster pass, else the
    // shader's (which may come from a fallback's sub-shader).
    ShaderLang::Pass* GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const;
    // The first pass of any sub-shader whose light mode is the shadow caster; null when none.
    ShaderLang::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    bool IsBatchingDisabled(float lodFade) const;
    // The shader a dependency pair names, found among this shader's dependencies or by name.
    Shader* GetDependency(const std::string& name);

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    bool NeedsParse() const { return m_NeedsParse; }

    // The compiled program block the content writer stores with the shader (LZ4, and its size
    // decompressed). A shader written without one stores an empty block.
    void SetCompiledProgramsForWriting(std::vector<uint8_t> compressed, uint32_t decompressedSize);

    // Repair lists, processed once a frame and after each camera.
    static void QueueForReset(Shader* shader);
    static void QueueForRevalidation(Shader* shader);
    static void ProcessQueuedShaders();

    // A debug setting: the warnings and errors of each parse are printed on the console.
    static void SetPrintParseDiagnostics(bool print);

protected:
    ~Shader() override;

private:
    void FindShadowCasterPass();
    void ReplaceWithDefault();
    void DecompressProgramBlock(uint32_t decompressedSize, const std::vector<uint8_t>& compressed);

    ShaderLang::RuntimeShader* m_RuntimeShader = nullptr;
    ShaderLang::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    std::string m_ShaderName;
    std::vector<uint8_t> m_SubProgramBlob;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    std::vector<uint8_t> m_CompressedBlobToWrite;
    uint32_t m_DecompressedSizeToWrite = 0;
};

// Registers the shader asset, the shader lookup manager, the material, the variant collection and
// the compute shader and the shader-program text asset.
void RegisterShaderClasses(ClassRegistry& registry);

#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <memory>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Assets/TextAssetTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderLang/ShaderConversion.h"

namespace
{
constexpr const char* kErrorShaderName = "Internal-ErrorShader.shader";
constexpr const char* kClearShaderName = "Internal-Clear.shader";

// Taken from the error shader in GetDefault and deleted in ReleaseDefaultShader. Other shaders
// only borrow it, and holding this pointer is what marks a shader as unsupported.
ShaderLang::RuntimeShader* s_DefaultRuntimeShader = nullptr;
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// Tells "looked up and absent" from "not looked up yet", since s_ClearShader is null in both
// cases.
bool s_ClearShaderLookedUp = false;
bool s_PrintParseDiagnostics = false;
// Both queues hold identifiers, not pointers, so an entry whose shader is gone by processing time
// resolves to null and is skipped.
std::vector<int32_t> s_ResetList;
std::vector<int32_t> s_RevalidationList;
// The shaders being parsed, innermost last: lookups by name while converting use its dependencies.
std::vector<Shader*> s_ParsingShaders;

// Gives null when the identifier resolves to nothing or to an object of another class; the queue
// functions accept that null.
Shader* ShaderOwning(const ShaderLang::RuntimeShader& runtimeShader)
{
    return dynamic_cast<Shader*>(DereferenceInstanceID(runtimeShader.ownerInstanceID));
}

// What the runtime shader asks of the assets.
class ShaderAssetHooksOfAssets final : public ShaderLang::ShaderAssetHooks
{
public:
    ShaderLang::RuntimeShader* GetErrorShader() override { return s_DefaultRuntimeShader; }
    void QueueForRevalidation(ShaderLang::RuntimeShader& shader) override
    {
        Shader::QueueForRevalidation(ShaderOwning(shader));
    }
    void QueueForReplacement(ShaderLang::RuntimeShader& shader) override { Shader::QueueForReset(ShaderOwning(shader)); }
    bool FindShaderForParse(const std::string& name, ShaderLang::RuntimeShader*& runtimeShader) override
    {
        // With no parse under way there is no dependency list to extend, so whatever the lookup
        // appends lands here and is discarded.
        std::vector<PPtr<Shader>> unused;
        Shader* parsing = s_ParsingShaders.empty() ? nullptr : s_ParsingShaders.back();
        Shader* found = parsing ? ::FindShaderForParse(name, parsing->GetDependencies(), parsing->IsBaked())
                                : ::FindShaderForParse(name, unused, false);
        // The asset and its runtime shader are reported separately: the result can be true while
        // runtimeShader is null, when the found shader holds none.
        runtimeShader = found ? found->GetRuntimeShader() : nullptr;
        return found != nullptr;
    }
};
ShaderAssetHooksOfAssets s_ShaderAssetHooksOfAssets;

// The asset as the converter's source of compiled programs.
class ShaderProgramSourceOfAsset final : public ShaderLang::ShaderProgramSource
{
public:
    explicit ShaderProgramSourceOfAsset(const Shader& shader) : m_Shader(shader) {}
    bool GetSubProgramData(uint32_t index, const uint8_t*& data, size_t& size) const override
    {
        return m_Shader.GetSubProgramData(index, data, size);
    }
    const char* GetShaderDisplayName() const override
    {
        // The asset's m_ShaderName is assigned only after conversion, so messages raised during it
        // take the name from the converter.
        const std::string& name = ShaderLang::GetCurrentShaderName();
        return name.empty() ? "<unknown shader>" : name.c_str();
    }
    int32_t GetSourceInstanceID() const override { return m_Shader.GetInstanceID(); }
    bool IsPersistentSource() const override { return m_Shader.IsPersistent(); }

private:
    const Shader& m_Shader;
};

void PrintParseDiagnostics(const ShaderErrors& errors, const std::string& shaderName)
{
    for (const ShaderError& error : errors)
        ConsolePrint("Shader '%s': %s at line %d: %s\n", shaderName.c_str(), error.warning ? "warning" : "error",
                     error.line, error.message.c_str());
}

void InitializeShaderClass()
{
    ShaderLang::SetShaderAssetHooks(&s_ShaderAssetHooksOfAssets);
}

void CleanupShaderClass()
{
    // Goes first because it walks the shaders that still borrow the default. The swaps below also
    // free the lists' storage, which clear() would keep.
    Shader::ReleaseDefaultShader();
    s_ClearShader = nullptr;
    s_ClearShaderLookedUp = false;
    std::vector<int32_t>().swap(s_ResetList);
    std::vector<int32_t>().swap(s_RevalidationList);
    // Hooks that someone else has installed since are left in place.
    if (ShaderLang::GetShaderAssetHooks() == &s_ShaderAssetHooksOfAssets)
        ShaderLang::SetShaderAssetHooks(nullptr);
}
} // namespace

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    if (!s_DefaultRuntimeShader)
        ShaderLang::EnsureOneTimeSetup();
    m_RuntimeShader = s_DefaultRuntimeShader;
    // Off the main thread the shared runtime shader is not touched; PostLoad then runs from
    // ParseIfNeeded, after the parse.
    if (mode != kCreateObjectFromNonMainThread)
        PostLoad();
}

Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
    {
        // Built-in resources loaded again hold a new clear shader: the next ask looks it up.
        s_ClearShader = nullptr;
        s_ClearShaderLookedUp = false;
    }
}

// One body serves reading and writing, so the order of the fields and the alignment calls is the
// stored layout. Writing takes the block staged by SetCompiledProgramsForWriting, because the
// decompressed one is dropped after a parse. The compressed bytes read here are not kept either: a
// shader that is loaded and written again without staging stores size 0 and an empty block.
template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    uint32_t decompressedSize = m_DecompressedSizeToWrite;
    std::vector<uint8_t> compressed;
    if constexpr (!TransferFunction::kIsReading)
        compressed = m_CompressedBlobToWrite;
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    transfer.Align();
    // The block has to be unpacked during the read, since the compressed bytes live only in this
    // local and the parse that needs the programs comes later.
    if constexpr (TransferFunction::kIsReading)
        DecompressProgramBlock(decompressedSize, compressed);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // A written shader's dependencies are the ones its next load resolves names among.
    bool baked = TransferFunction::kIsReading ? m_ShaderIsBaked : true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    // Only reading changes the member. Writing stores true but leaves the shader in memory
    // resolving names as it did before.
    if constexpr (TransferFunction::kIsReading)
        m_ShaderIsBaked = baked;
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(Shader)

void Shader::DecompressProgramBlock(uint32_t decompressedSize, const std::vector<uint8_t>& compressed)
{
    // Cleared before the early returns, so a shader read again without a block does not keep
    // programs from the earlier read.
    m_SubProgramBlob.clear();
    if (compressed.empty() || decompressedSize == 0)
        return;
    // A size no LZ4 block of this length can reach is a corrupt field: nothing is allocated for it.
    if (decompressedSize > GetMaxDecodedSize(kCompressionLz4, compressed.size()))
    {
        KV_LOG_WARNING_OBJECT("The compiled programs of a shader are corrupt and were dropped.", GetInstanceID());
        return;
    }
    m_SubProgramBlob.resize(decompressedSize);
    // LZ4 and LZ4HC differ only in how they compress; the block format is the same, so this
    // decompressor reads both.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    // The sizes go in by pointer and destinationSize comes back as the number of bytes produced. A
    // block stated as 4096 bytes that yields 4000 fails the comparison below and is dropped whole.
    uint64_t sourceSize = compressed.size();
    uint64_t destinationSize = decompressedSize;
    const bool decompressed =
        decompressor && decompressor->Decompress(compressed.data(), &sourceSize, m_SubProgramBlob.data(), &destinationSize);
    DestroyDecompressor(decompressor, kMemTempAlloc);
    // A block that does not decompress to its stated size holds no program: every entry is missing.
    if (!decompressed || destinationSize != decompressedSize)
    {
        KV_LOG_WARNING_OBJECT("The compiled programs of a shader are corrupt and were dropped.", GetInstanceID());
        m_SubProgramBlob.clear();
    }
}

// Only stages data for the next write; the programs that this shader parses with stay in
// m_SubProgramBlob and are not affected.
void Shader::SetCompiledProgramsForWriting(std::vector<uint8_t> compressed, uint32_t decompressedSize)
{
    m_CompressedBlobToWrite = std::move(compressed);
    m_DecompressedSizeToWrite = decompressedSize;
}

void Shader::Cleanup()
{
    // A borrowed default is not this shader's to delete, so the pointer is left as it is.
    if (m_RuntimeShader && m_RuntimeShader != s_DefaultRuntimeShader)
    {
        delete m_RuntimeShader;
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
    }
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ParseIfNeeded();
}

void Shader::AwakeAfterRead()
{
    // The constructor left the borrowed default here. Dropping it and raising the flag makes the
    // ParseIfNeeded call in AwakeFromLoad convert the text that was just read.
    if (m_RuntimeShader == s_DefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_NeedsParse = true;
    }
}

bool Shader::SetText(std::string_view text)
{
    SetScriptText(text, false);
    // The flag is needed because ParseIfNeeded would otherwise keep the runtime shader made from
    // the previous text.
    m_NeedsParse = true;
    m_ShadowCasterPass = nullptr;
    ParseIfNeeded();
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

void Shader::ParseIfNeeded()
{
    // A null runtime shader also forces a parse, flag or not, for instance after
    // ReleaseDefaultShader has taken the borrowed default away.
    if (!m_NeedsParse && m_RuntimeShader)
        return;
    Parse();
    PostLoad();
}

void Shader::Parse()
{
    const std::string_view text = GetBytes();
    // Lowered before converting, so NeedsParse already answers false if a chain of fallbacks leads
    // back to this shader in the middle of its own parse.
    m_NeedsParse = false;
    // The old runtime shader goes before the new one is built. The pointer stays null during
    // conversion, so a lookup that reaches this shader meets null and not freed memory.
    if (m_RuntimeShader != s_DefaultRuntimeShader)
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
    ShaderErrors errors;
    std::unique_ptr<ShaderLang::ParserShader> parsed;
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    const ShaderProgramSourceOfAsset source(*this);
    // Parses can nest. If A falls back to B and B is not parsed yet, the stack is A, B while B
    // converts and B's names are looked up among B's dependencies; after the pop, A's lookups use
    // A's list again.
    s_ParsingShaders.push_back(this);
    std::unique_ptr<ShaderLang::RuntimeShader> runtimeShader =
        ShaderLang::ParseAndCreateShader(text.data(), text.size(), parsed, errors, renderer, &source);
    s_ParsingShaders.pop_back();
    parsed.reset();
    // The conversion was the only user of the decompressed programs, so their memory is released
    // here. A later parse of new text, through SetText, therefore runs without a program block.
    std::vector<uint8_t>().swap(m_SubProgramBlob);
    m_ShadowCasterPass = nullptr;
    // The current name is state shared by all parses, so it is copied before another parse can
    // replace it. It is also set for the failure message below.
    m_ShaderName = ShaderLang::GetCurrentShaderName();
    if (s_PrintParseDiagnostics)
        PrintParseDiagnostics(errors, m_ShaderName);
    if (!runtimeShader)
    {
        ConsolePrint("WARNING: Shader ");
        ConsolePrint("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        m_RuntimeShader = s_DefaultRuntimeShader;
        return;
    }
    // ShaderOwning uses this identifier to get from the runtime shader back to the asset when a
    // repair is requested.
    runtimeShader->ownerInstanceID = GetInstanceID();
    m_RuntimeShader = runtimeShader.release();
}

void Shader::PostLoad()
{
    if (!m_RuntimeShader)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_RuntimeShader->PostLoad();
    FindShadowCasterPass();
}

// Stops at the first match, in sub-shader order and then pass order. The index is the position
// inside the sub-shader that holds the pass: with no match in sub-shader 0 and one at pass 2 of
// sub-shader 1, it is 2. The cached pointer leads into the runtime shader, so code that replaces
// or trims that shader must clear or recompute it.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (!m_RuntimeShader)
        return;
    for (int32_t subShader = 0; subShader < m_RuntimeShader->GetSubShaderCount(); ++subShader)
    {
        const ShaderLang::SubShader& current = m_RuntimeShader->GetSubShader(subShader);
        for (int32_t pass = 0; pass < current.GetPassCount(); ++pass)
            if (current.GetPass(pass).FindTag(ShaderLang::kTagLightMode) == ShaderLang::kTagShadowCaster)
            {
                m_ShadowCasterPass = &current.GetPass(pass);
                m_ShadowCasterPassIndex = pass;
                return;
            }
    }
}

Shader* Shader::GetDefault()
{
    // Only a success is cached. While the error shader cannot be found, each call searches again
    // and returns null.
    if (s_ErrorShader)
        return s_ErrorShader;
    BuiltinResources* resources = GetBuiltinResources();
    s_ErrorShader = resources ? dynamic_cast<Shader*>(resources->GetResource(kClassID_Shader, kErrorShaderName)) : nullptr;
    // From here on, newly constructed shaders start with this runtime shader and failed parses
    // fall back to it.
    if (s_ErrorShader)
        s_DefaultRuntimeShader = s_ErrorShader->m_RuntimeShader;
    return s_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    // Only the answer of a built list is kept: an ask before the built-in resources are listed finds
    // nothing yet, and the clear shader they list later must still be found.
    if (s_ClearShaderLookedUp)
        return s_ClearShader;
    BuiltinResources* resources = GetBuiltinResources();
    if (resources && resources->IsAvailable())
    {
        // Set whatever the lookup gives, so an available list without a clear shader answers null
        // from now on with no further search.
        s_ClearShaderLookedUp = true;
        s_ClearShader = dynamic_cast<Shader*>(resources->GetResource(kClassID_Shader, kClearShaderName));
    }
    return s_ClearShader;
}

void Shader::ReleaseDefaultShader()
{
    if (s_DefaultRuntimeShader)
    {
        // Every shader drawing with it (the error shader's included) lets go of it first.
        dynamic_array<Object*> shaders(kMemTempAlloc);
        FindObjectsOfClass(kClassID_Shader, shaders, false);
        for (Object* object : shaders)
        {
            Shader& shader = static_cast<Shader&>(*object);
            if (shader.m_RuntimeShader == s_DefaultRuntimeShader)
            {
                shader.m_RuntimeShader = nullptr;
                shader.m_ShadowCasterPass = nullptr;
            }
        }
        // The loop above has to finish first, or the borrowers would be left with dangling
        // pointers. They now hold null, which their accessors check for.
        delete s_DefaultRuntimeShader;
        s_DefaultRuntimeShader = nullptr;
    }
    // Forgets the error shader asset without destroying it; the next GetDefault looks it up again.
    s_ErrorShader = nullptr;
    ShaderLang::ResetOneTimeSetup();
}

ShaderLang::RuntimeShader* Shader::GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

// The outputs are written only on success. The data points into m_SubProgramBlob, so it must be
// used before Parse releases that block.
bool Shader::GetSubProgramData(uint32_t index, const uint8_t*& data, size_t& size) const
{
    ShaderLang::BinaryEntry entry;
    if (!ShaderLang::FindBinarySubProgram(m_SubProgramBlob.data(), m_SubProgramBlob.size(), index, entry))
        return false;
    data = entry.start;
    size = entry.size;
    return true;
}

bool Shader::IsSupported() const
{
    // The test is pointer identity, so the error shader itself answers false once GetDefault has
    // adopted its runtime shader.
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

ShaderPropertySheet* Shader::CreatePropertySheet(MemoryLabel label) const
{
    return m_RuntimeShader ? m_RuntimeShader->CreatePropertySheet(label) : nullptr;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader ? m_RuntimeShader->GetActiveSubShaderIndex() : -1;
}

int32_t Shader::FindSubShaderWithTag(int32_t tag, int32_t value) const
{
    if (!m_RuntimeShader)
        return -1;
    for (int32_t index = 0; index < m_RuntimeShader->GetSubShaderCount(); ++index)
    {
        const ShaderLang::TagMap& tags = m_RuntimeShader->GetSubShader(index).tags;
        const auto found = tags.find(tag);
        // The tag has to be present: a sub-shader without it does not match, even when the value
        // asked for is 0.
        if (found != tags.end() && found->second == value)
            return index;
    }
    return -1;
}

ShaderLang::Pass* Shader::GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const
{
    passIndex = 0;
    if (!m_RuntimeShader || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const ShaderLang::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!subShader.CastsShadows())
        return nullptr;
    // A pass of the sub-shader's own wins over the shader-wide one.
    if (subShader.GetShadowCasterPassIndex() >= 0)
    {
        passIndex = subShader.GetShadowCasterPassIndex();
        return &subShader.GetPass(passIndex);
    }
    // This index counts within the sub-shader where FindShadowCasterPass found the pass, which
    // need not be subShaderIndex. Use it with the returned pass, not to index the sub-shader asked
    // about.
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
    // 1 disables batching outright, 2 only during a fade: with 2, a lodFade of 0.0 still batches
    // and 0.5 does not. Without a runtime shader batching stays on.
    const int32_t disable = m_RuntimeShader ? m_RuntimeShader->GetDisableBatching() : 0;
    return disable == 1 || (disable == 2 && lodFade != 0.0f);
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (!m_RuntimeShader)
        return nullptr;
    // The first pair with the name decides, and an empty shader name in it means no shader. An
    // unbaked lookup may append to m_Dependencies, which is why this method is not const.
    for (const auto& [dependency, shaderName] : m_RuntimeShader->dependencies)
        if (dependency == name)
            return shaderName.empty() ? nullptr : FindShaderForParse(shaderName, m_Dependencies, m_ShaderIsBaked);
    return nullptr;
}

void Shader::QueueForReset(Shader* shader)
{
    // Nothing is deleted here, because the report can come while the runtime shader is in use. A
    // null shader is stored as 0, which resolves to no object.
    s_ResetList.push_back(shader ? shader->GetInstanceID() : 0);
}

void Shader::QueueForRevalidation(Shader* shader)
{
    s_RevalidationList.push_back(shader ? shader->GetInstanceID() : 0);
}

void Shader::ReplaceWithDefault()
{
    if (m_RuntimeShader != s_DefaultRuntimeShader)
        delete m_RuntimeShader;
    m_RuntimeShader = s_DefaultRuntimeShader;
    // The cached pass belonged to the runtime shader just deleted.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::ProcessQueuedShaders()
{
    if (s_ResetList.empty() && s_RevalidationList.empty())
        return;
    // Revalidation goes before the resets because it can add to them: a shader that loses its last
    // sub-shader here gets the default within the same call.
    for (const int32_t instanceID : s_RevalidationList)
    {
        Shader* shader = PPtr<Shader>(instanceID).Dereference();
        // The shared default is left out, since trimming it would change every shader that borrows
        // it.
        if (!shader || !shader->m_RuntimeShader || shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        // The removal may have taken the sub-shader that held the cached pass, so the search runs
        // again on what is left.
        if (shader->m_ShadowCasterPass)
            shader->FindShadowCasterPass();
        if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
            s_ResetList.push_back(instanceID);
    }
    std::vector<int32_t>().swap(s_RevalidationList);
    for (size_t index = 0; index < s_ResetList.size(); ++index)
    {
        Shader* shader = PPtr<Shader>(s_ResetList[index]).Dereference();
        // A shader queued twice is replaced once; by the second entry it already holds the
        // default.
        if (shader && shader->m_RuntimeShader != s_DefaultRuntimeShader)
            shader->ReplaceWithDefault();
    }
    std::vector<int32_t>().swap(s_ResetList);
}

void Shader::SetPrintParseDiagnostics(bool print)
{
    s_PrintParseDiagnostics = print;
}

void RegisterShaderClasses(ClassRegistry& registry)
{
    // The first callback installs the asset hooks that conversion and drawing report through; the
    // last releases the default shader and removes the hooks.
    RegisterClassCallbacksOf<Shader>(registry, &InitializeShaderClass, nullptr, &CleanupShaderClass);
    RegisterClassCallbacksOf<ScriptMapper>(registry);
    RegisterMaterialClass(registry);
    RegisterShaderVariantCollectionClass(registry);
    RegisterComputeShaderClass(registry);
    RegisterCGProgramClass(registry);
}

#pragma once
// ProceduralMaterial (class 185): a material whose textures the procedural-material kit generates
// from a graph of a ProceduralMaterialArchive. It holds the graph's input values, the list of its
// output textures and the generation state the generation thread takes snapshots of.
//
// ProceduralMaterial (class 185, under Material): the output size (9 x 9), mipmap setting, update
// rate (42), the output texture list (stored as "PPtr<ProceduralTexture>" identifiers) and the
// generation state ProceduralMaterialData (material identifier, counted linked and package data,
// prototype name, flags, inputs, texture inputs, output records, hash, loading mode). Stored form
// after Material's (version 6): m_Width, m_Height, m_GenerateMipmaps (aligned), m_Textures,
// m_Flags, m_LoadingBehavior, m_ProceduralMaterialPackage, m_Inputs ("ProceduralMaterialInput"
// records with their "ProceduralMaterialValue", the "set" of altered output UIDs and
// "ProceduralMaterialEnumItem" lists), m_PrototypeName (aligned), m_AnimationUpdateRate and m_Hash.
// Every read takes the loading mode's default from flag 0x1, drops 0x1 and 0x20000, sets 0x80000,
// and moves each input from 0x4 to 0x8; the checked read takes an older single m_MaximumSize
// (stored version 2 or lower) for both sides and reads a missing mipmap setting as true; writing
// and type trees leave 0x20000 clear; an empty prototype name becomes the object's name.
// SetupOutputs holds the archive's data (a gone archive breaks the material unless the mode is 3),
// fills the texture inputs, takes each output record from its ProceduralTexture (and sets itself as
// the texture's material) and breaks on a missing texture; CreateProceduralClone (what
// Renderer::GetInstantiatedMaterial makes of a procedural material, after
// Material::TakeRendererInstanceOf) shares the textures and package data, flags without 0x20, with
// 0x8 and 0x80. AwakeFromLoad queues a generation in modes 1, 4 and above 5.
#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Memory/STLAllocator.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialArchive.h"
#include "Runtime/Textures/Texture2D.h"

// Generated or cached images by output texture instance identifier.
using ProceduralImageMap = std::map<int32_t, ProceduralMaterialKit::ImageData, std::less<int32_t>,
                                    stl_allocator<std::pair<const int32_t, ProceduralMaterialKit::ImageData>>>;

enum ProceduralMaterialFlags : uint32_t
{
    kProceduralGenerateAtLoad = 0x1, // stored only: gives the default loading mode
    kProceduralAnimated = 0x4,
    kProceduralClonedTextures = 0x8,
    kProceduralFixedSizeAndSeed = 0x20,
    kProceduralNotGeneratedAtLoad = 0x40,
    kProceduralKeepLinkedData = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralLinkedByLastPass = 0x8000,
    kProceduralCacheWritten = 0x10000,
    kProceduralChangedWhileCaching = 0x20000,
    kProceduralFrozen = 0x40000,
    kProceduralRegenerateAll = 0x80000,
};

enum ProceduralMaterialInputFlags : uint32_t
{
    kProceduralInputNeverHint = 0x1,
    kProceduralInputChanged = 0x2,
    kProceduralInputHinted = 0x4,
    kProceduralInputApplyNext = 0x8,
    kProceduralInputClamp = 0x10,
};

enum ProceduralMaterialLoadingMode : int32_t
{
    kProceduralLoadNothing = 0,
    kProceduralLoadGenerate = 1,
    kProceduralLoadNothingLater = 2,
    kProceduralLoadBakeAndDiscard = 3,
    kProceduralLoadGenerateAndCache = 4,
    kProceduralLoadNothingAndCache = 5,
};

// The kit's input kind of an image input.
constexpr int32_t kProceduralImageInputKind = 5;

struct ProceduralMaterialEnumItem
{
    int32_t value = 0;
    std::string text;
    bool operator==(const ProceduralMaterialEnumItem&) const = default;
};

struct ProceduralMaterialValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;
};

struct ProceduralMaterialInput
{
    std::string name;
    std::string label;
    std::string group;
    std::string visibleIf;
    int32_t type = 1; // 7 enumeration, 8 texture, other values numeric
    ProceduralMaterialValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedUID = 0; // set by linking, not stored
    std::vector<std::string> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f;
    std::vector<ProceduralMaterialEnumItem> enumValues;
    uint32_t flags = kProceduralInputApplyNext;
    std::set<uint32_t> alteredTexturesUID;
    // Texture sets on the main thread, not stored: a request's copy that differs from the
    // material's tells that the texture was set while the request ran.
    uint32_t textureSetCount = 0;
};

class PixelImage;
class ProceduralMaterial;

// The texture an image input reads, by instance identifier, and the image the kit reads of it.
// The image and the converted pixels are shared by the material and its snapshots: the
// generation thread fills them only while the material's request runs.
struct ProceduralMaterialTextureInput
{
    int32_t textureInstanceID = 0;
    // The texture's size when the snapshot was taken: the size the kit is given.
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    ProceduralMaterialKit::ImageData kitImage{};
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t levelCount = 0;
    std::shared_ptr<PixelImage> image;
    std::shared_ptr<std::vector<uint8_t>> buffer;
};

// The output record shared with the output's texture.
struct ProceduralOutputInfo
{
    int32_t textureInstanceID = 0;
    int32_t Type = 0;
    uint32_t textureFlags = 0;
    int32_t AlphaSource = 0;
    uint32_t sourceUID = 0;
    int32_t textureFormat = 0;
    int32_t Format = 0;
    uint8_t AlphaSourceIsGrayscale = 1;
    uint8_t m_AlphaSourceIsInverted = 0;
    int32_t m_Mipmaps = 0;
    uint64_t m_ProceduralTextureUID = 0; // low half the linked UID, high half the package UID
    uint64_t m_AlphaSourceUID = 0;
    int32_t contentState = 0; // 0 nothing, 1 placeholder, 3 baked data, 4 generated data
    uint8_t present = 0;
    int32_t usageMode = 0;
};

// A stored reference to one of the material's output textures ("PPtr<ProceduralTexture>").
struct ProceduralTextureReference
{
    int32_t instanceID = 0;
    bool operator==(const ProceduralTextureReference&) const = default;
};

// The generation state: what a snapshot for the generation thread copies.
struct ProceduralMaterialData
{
    int32_t materialInstanceID = 0;
    // Counted references, dropped under kMemProceduralMaterialKit.
    ThreadSharedObject* linkedData = nullptr;
    ProceduralMaterialArchiveData* packageData = nullptr;
    std::string m_PrototypeName;
    uint32_t m_Flags = 0;
    std::vector<ProceduralMaterialInput> m_Inputs;
    std::vector<ProceduralMaterialTextureInput> textureInputs;
    std::vector<ProceduralOutputInfo> outputs;
    Hash128 m_Hash;
    int32_t m_LoadingBehavior = kProceduralLoadGenerate;

    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData&) = delete;
    ProceduralMaterialData& operator=(const ProceduralMaterialData&) = delete;
    ~ProceduralMaterialData();
    // Drops both counted references.
    void ReleaseReferences();
    // Holds the archive's package data (one more reference), dropping the one held before.
    void HoldPackageData(ProceduralMaterialArchiveData* data);

    // Cache files of the generated images (loading modes 4 and 5), in one download-cache folder
    // named by m_Hash; on the generation thread. Empty when the folder cannot be had.
    std::string GetCacheFolder() const;
    // Whether the output's file exists afterwards with valid content; the path comes back.
    bool WriteCacheFile(std::string& filePath, const std::string& folder, const ProceduralOutputInfo& output,
                        const ProceduralMaterialKit::ImageData& image) const;
    // Whether the output's file was valid; its pixels (from OnMalloc) then fill the map's entry
    // under the output's texture instance identifier.
    bool ReadCacheFile(std::string& filePath, ProceduralImageMap& images, const std::string& folder,
                       const ProceduralOutputInfo& output) const;
    // Reads every output with a texture from the cache into the images (and hands them to the
    // system); the package UIDs read go into cachedOutputs. True when every one came from it.
    bool LoadCachedOutputs(ProceduralImageMap& images, std::set<uint32_t>& cachedOutputs);
    // Writes the generated images of the outputs not read from the cache, once per material.
    void SaveCachedOutputs(const ProceduralImageMap& generated, const std::set<uint32_t>& cachedOutputs);

    // The generation state of another, taking references of its linked and package data.
    void CopyFrom(const ProceduralMaterialData& other);
    // Exchanges the whole generation state, references included, with another's.
    void Swap(ProceduralMaterialData& other);
    // A snapshot of the material's state; each output is present when its texture resolves.
    void CopyFromMaterial(ProceduralMaterial& material);
    // What one request decides between its passes (generation thread). The system keeps one for
    // every request: cleared, never freed, so its lists allocate nothing once they have grown.
    struct Request
    {
        // Filled only when the cache holds outputs (a set's nodes are freed when it is cleared).
        std::set<uint32_t> cachedOutputs;
        // The package UIDs to render, sorted and unique, under the procedural label.
        std::vector<uint32_t, stl_allocator<uint32_t>> outputsToRender{
            stl_allocator<uint32_t>(kMemProceduralMaterialKit)};
        // The linked UIDs the first pass pushed, pushed again as the hint.
        std::vector<uint32_t, stl_allocator<uint32_t>> pushedUIDs{stl_allocator<uint32_t>(kMemProceduralMaterialKit)};

        void Clear();
        void AddOutputToRender(uint32_t packageUID);
        bool RendersOutput(uint32_t packageUID) const;
    };
    // One request on the generation thread: true when a computation ran, every output came from
    // the cache, or the snapshot is broken.
    bool Generate(ProceduralImageMap& images, Request& request);
    void ReleaseTextureInputImages();
    // Every output whose texture is a procedural texture takes its record.
    void CopyToTextures();

    bool ApplyInputs(int32_t pass, Request& request);
    bool ApplyOutputs(int32_t pass, Request& request, bool changed);
};

// The kit's input image callback for the snapshot: the image of the input of that index.
const ProceduralMaterialKit::ImageData* ApplyTextureInput(ProceduralMaterialData& snapshot, uint32_t inputIndex);

// Components of an input kind (0 for images and the kinds the kit refuses); integer kinds are
// held as floats and sent converted toward zero.
int32_t GetProceduralInputComponentCount(int32_t internalType);
bool IsProceduralIntegerInput(int32_t internalType);

class ProceduralMaterial : public Material
{
    KV_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);

    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // A renderer's own copy: the same textures and package data, flags without 0x20, with 0x8
    // and 0x80; its outputs are set up unless the source is frozen.
    static ProceduralMaterial* CreateProceduralClone(ProceduralMaterial& source, const Object& renderer);

    // Drops the linked and package data; every input is applied and every output regenerated at
    // the next request.
    void ReleaseLinkedData();
    // Resolves the archive and the output textures into the generation state; a missing archive
    // (unless only baked images are used) or texture breaks the material.
    void SetupOutputs();
    void ResolveAlphaSourceUIDs();
    // The first input of that name, else the first of that label; null when none.
    ProceduralMaterialInput* FindInput(const std::string& name);

    // Empty when the operation may run; the message to raise as InvalidOperationException when
    // the material was frozen.
    std::string CheckNotFrozen(const char* operation) const;

    // Generation from the inputs (main thread).
    // Refused (with a warning) in loading mode 3.
    bool CheckInputsSettable() const;
    // Sets a numeric input's four components (and an image input's texture); an unknown name
    // does nothing.
    void SetInputValue(const std::string& name, const float value[4], int32_t textureInstanceID = 0);
    void ApplyInputValue(ProceduralMaterialInput& input, const float value[4], int32_t textureInstanceID);
    // Queues a generation of what changed.
    void RequestRegeneration();
    // "$time" follows the clock at most every m_AnimationUpdateRate milliseconds.
    void UpdateAnimatedTime(float time);
    // The state of a finished link or generation; input values and image input textures set
    // meanwhile survive, and stay marked changed for the next request. The snapshot, destroyed
    // next, is left holding the material's previous state.
    void TakeGeneratedState(ProceduralMaterialData& snapshot);
    // Textures of its own in place of those shared with the clone source.
    void MakeOwnTextures();
    ProceduralMaterialKit::Handle* GetProceduralHandle() const;

    bool IsBroken() const { return (m_Data.m_Flags & kProceduralBroken) != 0; }
    bool IsFrozen() const { return (m_Data.m_Flags & kProceduralFrozen) != 0; }
    bool IsProcessing() const { return m_PendingCount > 0; }
    int32_t GetLoadingMode() const { return m_Data.m_LoadingBehavior; }

    int32_t m_PendingCount = 0;
    PPtr<ProceduralMaterialArchive> m_ProceduralMaterialPackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<ProceduralTextureReference> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastTime = 0.0f;
    uint32_t m_LoadStamp = 0;

protected:
    ~ProceduralMaterial() override = default;

private:
    // The input gains the changed mark; in the caching modes the cache is given up and
    // everything is generated again.
    void MarkInputChanged(ProceduralMaterialInput& input);
    template <class TransferFunction>
    void AfterTransfer(TransferFunction& transfer);
};

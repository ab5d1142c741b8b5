/*
 * Stores, loads and sets up procedural materials and keeps their references to shared kit data. A
 * load runs Transfer, whose last step resets the generation flags, then AwakeFromLoad, which
 * resolves the archive, image inputs and output textures into m_Data and may queue a generation.
 * SetupOutputs has to come before the alpha source step and the broken test, since both use what
 * it leaves in m_Data. Clones are filled from their source field by field and then go through
 * SetupOutputs themselves. Linked and package data are counted references, so each path that takes
 * or drops one has to keep the count balanced.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

#include <type_traits>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

// Goes through TransferPPtr, so the identifier is handled as an object reference and not as a
// plain integer.
template <>
struct SerializeTraits<ProceduralTextureReference>
{
    static const char* GetTypeString() { return "PPtr<ProceduralTexture>"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(ProceduralTextureReference& reference, TransferFunction& transfer)
    {
        transfer.TransferPPtr(reference.instanceID);
    }
};

namespace
{
// The ordered set of output UIDs an input changes, stored as a "set" of unsigned ints.
struct AlteredTexturesField
{
    std::set<uint32_t>& uids;
    static const char* GetTypeString() { return "set"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The set passes through a sequence. Writing lists the UIDs in ascending order; reading
        // builds a new set, so the order and duplicates of the stored data do not matter: 7, 3, 7
        // becomes {3, 7}. Passes that do not read leave the set untouched.
        SerializedSequence<uint32_t, SerializedSetForm> stored;
        if constexpr (!TransferFunction::kIsReading)
            stored.elements.assign(uids.begin(), uids.end());
        transfer.TransferArray(stored.elements);
        if constexpr (TransferFunction::kIsReading)
            uids = std::set<uint32_t>(stored.elements.begin(), stored.elements.end());
    }
};

struct EnumItemField
{
    ProceduralMaterialEnumItem& item;
};

struct ValueField
{
    ProceduralMaterialValue& value;
    static const char* GetTypeString() { return "ProceduralMaterialValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The four scalars are stored as separate named fields, not as an array, so these names
        // are part of the stored form.
        static const char* const kScalarNames[4] = {"scalar[0]", "scalar[1]", "scalar[2]", "scalar[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(value.scalar[i], kScalarNames[i]);
        transfer.Transfer(value.texture, "texture");
    }
};
} // namespace

template <>
struct SerializeTraits<ProceduralMaterialEnumItem>
{
    static const char* GetTypeString() { return "ProceduralMaterialEnumItem"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(ProceduralMaterialEnumItem& item, TransferFunction& transfer)
    {
        transfer.Transfer(item.value, "value");
        transfer.Transfer(item.text, "text");
    }
};

// linkedUID and textureSetCount are not transferred. The flags are read as stored; AfterTransfer
// adjusts them once the whole material has been read.
template <>
struct SerializeTraits<ProceduralMaterialInput>
{
    static const char* GetTypeString() { return "ProceduralMaterialInput"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(ProceduralMaterialInput& input, TransferFunction& transfer)
    {
        transfer.Transfer(input.name, "name");
        transfer.Transfer(input.label, "label");
        transfer.Transfer(input.group, "group");
        transfer.Transfer(input.visibleIf, "visibleIf");
        transfer.Transfer(input.type, "type");
        ValueField value{input.value};
        transfer.Transfer(value, "value");
        transfer.Transfer(input.internalType, "internalType");
        transfer.Transfer(input.internalIndex, "internalIndex");
        transfer.Transfer(input.internalIdentifier, "internalIdentifier");
        transfer.Transfer(input.componentLabels, "componentLabels");
        transfer.Transfer(input.minimum, "minimum");
        transfer.Transfer(input.maximum, "maximum");
        transfer.Transfer(input.step, "step");
        transfer.Transfer(input.flags, "flags");
        AlteredTexturesField altered{input.alteredTexturesUID};
        transfer.Transfer(altered, "alteredTexturesUID");
        transfer.Transfer(input.enumValues, "enumValues");
    }
};

ProceduralMaterialData::~ProceduralMaterialData()
{
    ReleaseReferences();
}

// The pointers are nulled so that a second call does nothing. That happens in normal use: Cleanup
// gets here through ReleaseLinkedData, and the destructor calls it again.
void ProceduralMaterialData::ReleaseReferences()
{
    if (linkedData)
        linkedData->Release(kMemProceduralMaterialKit);
    if (packageData)
        packageData->Release(kMemProceduralMaterialKit);
    linkedData = nullptr;
    packageData = nullptr;
}

void ProceduralMaterialData::HoldPackageData(ProceduralMaterialArchiveData* data)
{
    // Retain comes before Release because data may be the object already held; releasing first
    // could drop its last reference. Null data just lets go of the old one.
    if (data)
        data->Retain();
    if (packageData)
        packageData->Release(kMemProceduralMaterialKit);
    packageData = data;
}

KV_IMPLEMENT_OBJECT_TRANSFER(ProceduralMaterial)

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Without a system the stamp stays 0.
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
        m_LoadStamp = system->GetLoadCounter();
}

// One body serves reading, writing, type trees and remapping, so moving a field here changes the
// stored form for all of them.
template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (kChecked)
    {
        // Older data kept one size for both sides.
        if (transfer.IsVersionAtMost(2))
        {
            int32_t maximumSize = 0;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            // Only a field that was really found may set the sizes; otherwise the zero in
            // maximumSize would overwrite them. The m_Width and m_Height transfers below still run
            // for old data.
            if (transfer.DidReadLastField())
                m_Width = m_Height = maximumSize;
        }
        // Set for every version, because a field missing from the data keeps its earlier value,
        // which may be false when reading over an existing material.
        m_GenerateMipmaps = true;
    }
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Data.m_Flags, "m_Flags");
    // This has to stand between the two transfers: it needs the flags just read, and a stored
    // m_LoadingBehavior must be able to replace the default. Flags 0x1 give mode 1 and flags 0x4
    // give mode 0, unless the next field says otherwise.
    if constexpr (TransferFunction::kIsReading)
        m_Data.m_LoadingBehavior = (m_Data.m_Flags & kProceduralGenerateAtLoad) ? kProceduralLoadGenerate
                                                                                 : kProceduralLoadNothing;
    else if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
        m_Data.m_Flags &= ~uint32_t(kProceduralChangedWhileCaching);
    transfer.Transfer(m_Data.m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_ProceduralMaterialPackage, "m_ProceduralMaterialPackage");
    transfer.Transfer(m_Data.m_Inputs, "m_Inputs");
    transfer.Transfer(m_Data.m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    SerializedHash128 hash{m_Data.m_Hash};
    transfer.Transfer(hash, "m_Hash");
    AfterTransfer(transfer);
}

// Has to run last in Transfer: it clears the flag from which the default loading mode is taken,
// and it walks the inputs, which must have been read by then.
template <class TransferFunction>
void ProceduralMaterial::AfterTransfer(TransferFunction&)
{
    if constexpr (TransferFunction::kIsReading)
    {
        m_Data.m_Flags &= ~uint32_t(kProceduralGenerateAtLoad | kProceduralChangedWhileCaching | kProceduralRegenerateAll);
        m_Data.m_Flags |= kProceduralRegenerateAll;
        // A loaded material has no linked data that knows its input values, so each input is
        // marked to be applied. The changed mark survives: flags 0x6 become 0xA.
        for (ProceduralMaterialInput& input : m_Data.m_Inputs)
            input.flags = (input.flags & ~uint32_t(kProceduralInputHinted)) | kProceduralInputApplyNext;
    }
    // Done for every kind of transfer, not just reads. Super::Transfer has run by now, so GetName
    // gives the name just read.
    if (m_Data.m_PrototypeName.empty())
        m_Data.m_PrototypeName = GetName();
}

void ProceduralMaterial::Cleanup()
{
    Super::Cleanup();
    ReleaseLinkedData();
    // ReleaseLinkedData only adds flags, so the animated flag can still be tested here.
    if (m_Data.m_Flags & kProceduralAnimated)
        if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
            system->RemoveAnimated(GetInstanceID());
}

// The order matters: SetupOutputs fills the output records that ResolveAlphaSourceUIDs completes,
// and it sets the broken flag that keeps a material with a missing archive or texture out of the
// queue.
void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Data.materialInstanceID = GetInstanceID();
    SetupOutputs();
    ResolveAlphaSourceUIDs();
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    const int32_t loading = m_Data.m_LoadingBehavior;
    const bool generates = loading == kProceduralLoadGenerate || loading == kProceduralLoadGenerateAndCache ||
                           loading > kProceduralLoadNothingAndCache;
    if (generates && !IsBroken() && system)
    {
        // Counted before queueing, so IsProcessing is already true when the system receives the
        // material.
        m_PendingCount = 1;
        system->QueueProceduralMaterial(*this, false);
    }
    // Called whether or not a generation was queued, even for a broken material and without
    // testing the animated flag.
    if (system)
        system->AddAnimated(*this);
}

ProceduralMaterial* ProceduralMaterial::CreateProceduralClone(ProceduralMaterial& source, const Object& renderer)
{
    ProceduralMaterial* clone = CreateObject<ProceduralMaterial>(kMemBaseObject);
    clone->Reset();
    // m_Textures is still empty here, so the SetupOutputs call inside returns at once; the real
    // setup is the one at the end.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->TakeRendererInstanceOf(source, renderer);
    clone->m_ProceduralMaterialPackage = source.m_ProceduralMaterialPackage;
    clone->m_Data.m_PrototypeName = source.m_Data.m_PrototypeName;
    clone->m_Width = source.m_Width;
    clone->m_Height = source.m_Height;
    clone->m_GenerateMipmaps = source.m_GenerateMipmaps;
    clone->m_Textures = source.m_Textures;
    clone->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    clone->m_Data.m_Inputs = source.m_Data.m_Inputs;
    clone->m_Data.m_LoadingBehavior = source.m_Data.m_LoadingBehavior;
    clone->m_Data.m_Hash = source.m_Data.m_Hash;
    // ProceduralMaterialData cannot be copied, so its fields are taken one by one. The package
    // data gets a reference of its own for the clone, while linkedData is not taken over.
    clone->m_Data.HoldPackageData(source.m_Data.packageData);
    // Replaces the flags the clone gained while waking. Source flags 0x24 become 0x8C: 0x20 is
    // dropped, 0x4 kept, 0x88 added. A broken or frozen state carries over too.
    clone->m_Data.m_Flags = (source.m_Data.m_Flags & ~uint32_t(kProceduralFixedSizeAndSeed)) |
                            kProceduralClonedTextures | kProceduralKeepLinkedData;
    // With a frozen source the output records are not filled here.
    if (!source.IsFrozen())
        clone->SetupOutputs();
    return clone;
}

// Whatever links next starts with no earlier state, hence the marks on all inputs and outputs.
// packageData is null afterwards until something such as SetupOutputs holds it again.
void ProceduralMaterial::ReleaseLinkedData()
{
    m_Data.ReleaseReferences();
    for (ProceduralMaterialInput& input : m_Data.m_Inputs)
        input.flags |= kProceduralInputApplyNext;
    m_Data.m_Flags |= kProceduralRegenerateAll;
}

void ProceduralMaterial::SetupOutputs()
{
    // A material without output textures is left as it is and does not count as broken.
    if (m_Textures.empty())
        return;
    ProceduralMaterialArchive* archive = m_ProceduralMaterialPackage.Dereference();
    if (!archive)
    {
        m_ProceduralMaterialPackage = PPtr<ProceduralMaterialArchive>();
        // In mode 3 setup goes on without an archive, and package data held earlier stays held. In
        // other modes the return leaves the texture inputs and output records as they were.
        if (m_Data.m_LoadingBehavior != kProceduralLoadBakeAndDiscard)
        {
            m_Data.m_Flags |= kProceduralBroken;
            return;
        }
    }
    else
        m_Data.HoldPackageData(archive->GetPackageData());

    // Counts image inputs only, so a slot in textureInputs is the position among image inputs, not
    // in m_Inputs. With kinds 0, 5, 2, 5, inputs 1 and 3 take slots 0 and 1.
    size_t imageInputs = 0;
    for (ProceduralMaterialInput& input : m_Data.m_Inputs)
    {
        if (input.internalType != kProceduralImageInputKind)
            continue;
        // Grows one slot at a time and never shrinks, so existing slots keep their images and
        // buffers.
        if (m_Data.textureInputs.size() <= imageInputs)
            m_Data.textureInputs.resize(imageInputs + 1);
        Texture2D* texture = input.value.texture.Dereference();
        // A missing input image clears the reference and leaves identifier 0, but unlike a missing
        // output it does not break the material.
        if (!texture)
            input.value.texture = PPtr<Texture2D>();
        m_Data.textureInputs[imageInputs++].textureInstanceID = texture ? texture->GetInstanceID() : 0;
    }

    // Each output's record is its texture's own.
    m_Data.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        // The cast gives null both for a missing object and for one of another class, so the two
        // are treated alike.
        auto* texture = dynamic_cast<ProceduralTexture*>(DereferenceInstanceID(m_Textures[i].instanceID));
        if (texture)
        {
            texture->SetMaterialIfUnset(this);
            m_Data.outputs[i] = texture->GetOutputInfo();
            // Overwrites the identifier in the copied record, so that it names this texture
            // whatever the record held.
            m_Data.outputs[i].textureInstanceID = texture->GetInstanceID();
            continue;
        }
        // The slot is emptied, not erased, so outputs[i] still belongs to m_Textures[i]. The loop
        // goes on, and the remaining textures are set up even though the material is now broken.
        m_Textures[i] = ProceduralTextureReference();
        m_Data.outputs[i] = ProceduralOutputInfo();
        m_Data.m_Flags |= kProceduralBroken;
    }
}

// Fills in the package half of an alpha source UID from the first output whose Type equals
// AlphaSource, keeping the low half. With 0x7 in the output and 0xA00000003 in the source, the
// result is 0xA00000007. Outputs whose high half is already set are skipped, so repeated calls do
// not change them; without a match the UID stays as it is. Only the records in m_Data change here,
// not those of the textures.
void ProceduralMaterial::ResolveAlphaSourceUIDs()
{
    constexpr uint64_t kPackageHalf = 0xFFFFFFFF00000000ull;
    for (ProceduralOutputInfo& output : m_Data.outputs)
    {
        if (output.AlphaSource == 0 || (output.m_AlphaSourceUID & kPackageHalf) != 0)
            continue;
        for (const ProceduralOutputInfo& source : m_Data.outputs)
            if (source.Type == output.AlphaSource)
            {
                output.m_AlphaSourceUID = (source.m_ProceduralTextureUID & kPackageHalf) |
                                          (output.m_AlphaSourceUID & ~kPackageHalf);
                break;
            }
    }
}

// Names are searched completely before labels, so a later input named "Size" wins over an earlier
// one merely labelled "Size". The pointer leads into m_Inputs and is valid only until that vector
// is resized or replaced.
ProceduralMaterialInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (ProceduralMaterialInput& input : m_Data.m_Inputs)
        if (input.name == name)
            return &input;
    for (ProceduralMaterialInput& input : m_Data.m_Inputs)
        if (input.label == name)
            return &input;
    return nullptr;
}

// The operation is the bare method name; the message adds the parentheses.
std::string ProceduralMaterial::CheckNotFrozen(const char* operation) const
{
    if (!IsFrozen())
        return {};
    return FormatString("ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used "
                  "anymore.",
                  GetName(), operation);
}

/*
 * Links a group of procedural materials into one engine handle that they share.
 * PackProceduralMaterials pushes the packages into a linker, replaces each output by a shuffled
 * one with the wanted channel order, selects those, links once and gives each mapped material a
 * counted reference to the record. An output UID holds the package's identifier in its high half,
 * which stays, and the current link's identifier in its low half, which collisions and shuffles
 * rewrite. A material that fails is marked broken and later passes skip it. The collision
 * callback's global and the marks on the archives belong to one pass, so passes must not overlap.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

namespace kit = ProceduralMaterialKit;

namespace
{
// Stands for an input absent from the handle. MapInputs stores it in the input's internalIndex, so
// that index must be checked before use.
constexpr uint32_t kNoInputIndex = 0xFFFFFFFFu;
constexpr const char* kOutputSizeInput = "$outputsize";
constexpr const char* kRandomSeedInput = "$randomseed";
constexpr const char* kLinkerInitFailed = "Failed to initialize procedural material linker";

// The material whose UIDs the linker's collision callback renames; set per push, cleared at the
// end of the pass.
ProceduralMaterialData* gLinkingMaterial = nullptr;

// For the UID 0x0000000500000009 this gives 5, the package's identifier, and LinkedUID gives 9,
// the one valid in the current link.
uint32_t PackageUID(uint64_t uid)
{
    return uint32_t(uid >> 32);
}

uint32_t LinkedUID(uint64_t uid)
{
    return uint32_t(uid);
}

// Only the low half changes, so the package's identifier survives each pass and the next one can
// start from it again.
void SetLinkedUID(uint64_t& uid, uint32_t linked)
{
    uid = (uid & 0xFFFFFFFF00000000ull) | linked;
}

// The shuffle channels carry floats as 32-bit words. Copying the bytes keeps the bit pattern, so
// 1.0f gives 0x3F800000, where a cast would give 1.
uint32_t FloatWord(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// True for the size and seed inputs of a material that has them fixed. FixSizeAndSeed makes these
// constant, and MapInputs accepts their absence from the handle.
bool IsFixedByFlag(const ProceduralMaterialData& material, const ProceduralMaterialInput& input)
{
    return (material.m_Flags & kProceduralFixedSizeAndSeed) && (input.name == kOutputSizeInput || input.name == kRandomSeedInput);
}

void MarkBroken(ProceduralMaterialData& material)
{
    material.m_Flags |= kProceduralBroken;
}

void MarkBroken(const std::vector<ProceduralMaterialData*>& materials)
{
    for (ProceduralMaterialData* material : materials)
        MarkBroken(*material);
}

void LogMaterialError(const std::string& message, const ProceduralMaterialData& material)
{
    KV_LOG_ERROR_OBJECT(message, material.materialInstanceID);
}

// A linker context with the collision callback and one handle; both null when any step failed.
struct Linker
{
    kit::LinkerContext* context = nullptr;
    kit::LinkerHandle* handle = nullptr;

    bool Open()
    {
        if (kit::LinkerContextInit(&context, kit::kLinkerApiVersion, kit::kLinkerContextNumber) != kit::kOk)
        {
            // Close releases any pointer that is not null, so whatever a failed initialization
            // left here must not reach it.
            context = nullptr;
            return false;
        }
        if (kit::LinkerContextSetCallback(context, kit::kLinkerCallbackUIDCollision,
                                          reinterpret_cast<void*>(&OnLinkerUIDCollision)) != kit::kOk ||
            kit::LinkerHandleInit(&handle, context) != kit::kOk)
        {
            handle = nullptr;
            Close();
            return false;
        }
        return true;
    }
    // The handle was made from the context, so it goes first. Both pointers are cleared, so the
    // destructor does nothing after an explicit Close.
    void Close()
    {
        if (handle)
            kit::LinkerHandleRelease(handle);
        if (context)
            kit::LinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
    ~Linker() { Close(); }
};

int32_t PushPackage(kit::LinkerHandle* handle, const ProceduralMaterialArchiveData& package)
{
    return kit::LinkerHandlePushAssemblyMemory(handle, reinterpret_cast<const char*>(package.m_PackageData.data()),
                                               package.m_PackageData.size());
}

// Stored materials may lack the package identifiers of their inputs; a link of the package alone
// gives an engine handle whose input descriptions carry them, by the inputs' stored indexes.
bool ResolveInputIdentifiers(ProceduralMaterialData& material, kit::Context* engineContext)
{
    // A linker of its own keeps this push and selection out of the pass. The caller must have
    // checked packageData, which is dereferenced here.
    Linker linker;
    if (!linker.Open() || PushPackage(linker.handle, *material.packageData) != kit::kOk)
        return false;
    // The kit links only selected outputs, and only their graphs' inputs.
    for (const ProceduralOutputInfo& output : material.outputs)
        if (kit::LinkerHandleSelectOutputs(linker.handle, kit::kSelectOutput, PackageUID(output.m_ProceduralTextureUID)) !=
            kit::kOk)
            return false;
    const uint8_t* linked = nullptr;
    size_t size = 0;
    kit::Handle* handle = nullptr;
    if (kit::LinkerHandleLink(linker.handle, &linked, &size) != kit::kOk || !engineContext ||
        kit::HandleInit(&handle, engineContext, linked, size) != kit::kOk)
        return false;
    // This relies on internalIndex still being the stored index into the package's own link.
    // MapInputs later overwrites it with the index in the shared handle, so the identifiers must
    // be resolved before that.
    for (ProceduralMaterialInput& input : material.m_Inputs)
    {
        kit::InputDescription description{};
        if (kit::HandleGetInputDescription(handle, input.internalIndex, &description) == kit::kOk)
            input.internalIdentifier = description.identifier;
    }
    // Released before the local linker closes on return, because the handle was built on bytes
    // that the linker supplied.
    kit::HandleRelease(handle);
    return true;
}

// A stored value truncated to an integer, held to the int32 range (NaN gives 0): converting a
// float outside it is undefined.
int32_t TruncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2 to the power 31, which a float holds exactly, while INT32_MAX would round up
    // to it. So 3e9 gives INT32_MAX, and -2.9 falls through to the cast and gives -2.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Addresses the inputs by linkedUID, so it must run after the push, when the collision callback
// has already renamed them.
void FixSizeAndSeed(kit::LinkerHandle* handle, const ProceduralMaterialData& material)
{
    for (const ProceduralMaterialInput& input : material.m_Inputs)
    {
        if (!IsFixedByFlag(material, input))
            continue;
        uint32_t values[4];
        // All four components are converted whatever the input's kind. A negative value keeps its
        // two's complement bits, so -1 becomes 0xFFFFFFFF.
        for (int c = 0; c < 4; ++c)
            values[c] = uint32_t(TruncateToInt32(input.value.scalar[c]));
        if (kit::LinkerHandleFixInput(handle, input.linkedUID, values) != kit::kOk)
            return;
    }
}

// Prepares and pushes one material into the pass; false (the material broken) when it cannot
// take part.
bool AddToPass(kit::LinkerHandle* handle, ProceduralMaterialData& material, kit::Context* engineContext)
{
    // A collision reports only an old and a new UID, so the callback needs to know whose UIDs to
    // rename. This has to be set before the package is pushed.
    gLinkingMaterial = &material;
    // An earlier pass left the UID of its shuffled output in the low half. It is reset to the
    // package's identifier, the name by which the package to be pushed knows the output.
    for (ProceduralOutputInfo& output : material.outputs)
        SetLinkedUID(output.m_ProceduralTextureUID, PackageUID(output.m_ProceduralTextureUID));
    // The first input stands for all of them: an identifier of 0 there means that the material's
    // identifiers were not stored. A material without inputs needs no resolving.
    if (!material.m_Inputs.empty() && material.m_Inputs[0].internalIdentifier == 0 &&
        (!material.packageData || !ResolveInputIdentifiers(material, engineContext)))
    {
        LogMaterialError(kLinkerInitFailed, material);
        MarkBroken(material);
        return false;
    }
    // The defaults must be in place before the push, because the callback then overwrites only the
    // UIDs that collided. Resetting them afterwards would undo the renaming.
    for (ProceduralMaterialInput& input : material.m_Inputs)
        input.linkedUID = input.internalIdentifier;
    for (ProceduralOutputInfo& output : material.outputs)
        SetLinkedUID(output.m_AlphaSourceUID, PackageUID(output.m_AlphaSourceUID));

    // Two graphs of one archive share a single push. If the names arrive as slate, brick, slate,
    // the first pushes the package, brick finds it already pushed, and the second slate is in
    // m_SeenNames and pushes another copy.
    ProceduralMaterialArchiveData* package = material.packageData;
    // A second instance of one graph needs its own copy of the package.
    const bool push = package && (!package->m_Pushed || package->m_SeenNames.count(material.m_PrototypeName) != 0);
    if (!package || (push && PushPackage(handle, *package) != kit::kOk))
    {
        LogMaterialError("Failed to pack procedural material (LinkerHandlePushAssemblyMemory)", material);
        MarkBroken(material);
        return false;
    }
    package->m_Pushed = true;
    package->m_SeenNames.insert(material.m_PrototypeName);

    // Follows the push because it reads the linked UIDs, which a collision may just have changed.
    // On failure the package stays in the linker, but the material does not enter the batch, so
    // SelectOutputs never selects its outputs.
    if (const int32_t result = ShuffleOutputs(handle, material.outputs, material.m_Inputs); result != kit::kOk)
    {
        LogMaterialError(FormatString("Failed to pack procedural material (ShuffleOutputs, %d)", result), material);
        MarkBroken(material);
        return false;
    }
    if (material.m_Flags & kProceduralFixedSizeAndSeed)
        FixSizeAndSeed(handle, material);
    return true;
}

// Selects the shuffled outputs, last material first; a material whose selection fails leaves the
// batch, and when nothing can be selected at all the batch is broken and emptied.
void SelectOutputs(kit::LinkerHandle* handle, std::vector<ProceduralMaterialData*>& batch)
{
    // Starts from an empty selection, so the link holds the shuffled outputs chosen below and not
    // the package outputs they were made from.
    if (kit::LinkerHandleSelectOutputs(handle, kit::kSelectNone, 0) != kit::kOk)
    {
        KV_LOG_ERROR("Failed to pack procedural materials (LinkerHandleSelectOutputs)");
        MarkBroken(batch);
        batch.clear();
        return;
    }
    // Going backwards makes the erase harmless to the loop: it moves only entries that were
    // already visited. The test before the decrement also ends the loop at 0 without wrapping the
    // unsigned index.
    for (size_t i = batch.size(); i-- > 0;)
    {
        ProceduralMaterialData& material = *batch[i];
        for (const ProceduralOutputInfo& output : material.outputs)
        {
            const int32_t result =
                kit::LinkerHandleSelectOutputs(handle, kit::kSelectOutput, LinkedUID(output.m_ProceduralTextureUID));
            if (result == kit::kOk)
                continue;
            LogMaterialError(FormatString("Failed to pack procedural material (kSelectOutput, %d)", result), material);
            MarkBroken(material);
            batch.erase(batch.begin() + std::ptrdiff_t(i));
            // One failure is enough. Going on to the next output could erase at the same position
            // again and drop a different material.
            break;
        }
    }
}

// Links the batch into the record's data; false (the batch broken) on failure. A single material
// keeping its linked data reuses, or else saves, its archive's link result.
bool LinkBatch(kit::LinkerHandle* handle, const std::vector<ProceduralMaterialData*>& batch,
               ProceduralMaterialLinkedData& record, size_t& size)
{
    // The batch must not be empty; PackProceduralMaterials returns earlier when it is.
    ProceduralMaterialData& first = *batch.front();
    // The archive keeps its linked data by graph name, which can describe the link of a single
    // material but not one that mixes several.
    const bool keepsLinkedData = batch.size() == 1 && (first.m_Flags & kProceduralKeepLinkedData) && first.packageData;
    ProceduralMaterialArchiveData* package = first.packageData;
    // The record points into the archive's memory instead of copying it. The extra reference keeps
    // the archive alive, and a set packageOwner tells the record's destructor not to free the
    // data.
    const auto useArchiveCopy = [&]() {
        record.data = const_cast<uint8_t*>(package->GetLinkedData(first.m_PrototypeName));
        record.packageOwner = package;
        package->Retain();
    };
    size = 0;
    if (keepsLinkedData && package->HasLinkedData(first.m_PrototypeName))
    {
        useArchiveCopy();
        return true;
    }
    const uint8_t* linked = nullptr;
    if (kit::LinkerHandleLink(handle, &linked, &size) != kit::kOk)
    {
        KV_LOG_ERROR("Failed to pack procedural materials (LinkerHandleLink)");
        MarkBroken(batch);
        return false;
    }
    // Failing to save is not fatal: after the warning, control falls through and the record gets a
    // copy of its own, as a batch of several materials does.
    if (keepsLinkedData)
    {
        if (package->SaveLinkedData(first.m_PrototypeName, linked, size))
        {
            useArchiveCopy();
            return true;
        }
        KV_LOG_WARNING_OBJECT(FormatString("Failed to save linked data for material %s", first.m_PrototypeName.c_str()),
                              first.materialInstanceID);
    }
    // The linked bytes come from the linker, which is closed before the engine handle is made, so
    // the record needs its own copy.
    if (!StoreLinkedData(record, linked, size))
    {
        KV_LOG_ERROR("Could not allocate memory for procedural material linked data");
        MarkBroken(batch);
        return false;
    }
    return true;
}

// The index of the handle's input with that identifier, or kNoInputIndex.
uint32_t FindHandleInput(kit::Handle* handle, uint32_t identifier)
{
    // Tries the indexes upward from 0 and stops at the first one the kit refuses, which is the end
    // of the handle's inputs.
    kit::InputDescription description{};
    for (uint32_t index = 0; kit::HandleGetInputDescription(handle, index, &description) == kit::kOk; ++index)
        if (description.identifier == identifier)
            return index;
    return kNoInputIndex;
}

// Maps the material's inputs to the handle; false when one the material needs is missing.
bool MapInputs(kit::Handle* handle, ProceduralMaterialData& material)
{
    // The loop goes on after a miss, so every input ends with an index of the new handle or
    // kNoInputIndex and none keeps a stale one.
    bool mapped = true;
    for (ProceduralMaterialInput& input : material.m_Inputs)
    {
        input.internalIndex = FindHandleInput(handle, input.linkedUID);
        if (input.internalIndex == kNoInputIndex && !IsFixedByFlag(material, input))
            mapped = false;
    }
    return mapped;
}

// Must be given all materials of the pass and not just the batch, since one that failed after its
// push has marked its archive too. A mark left behind would make the next pass, with a new linker,
// skip a push it needs.
void ForgetPassMarks(const std::vector<ProceduralMaterialData*>& materials)
{
    for (ProceduralMaterialData* material : materials)
        if (material->packageData)
        {
            material->packageData->m_Pushed = false;
            material->packageData->m_SeenNames.clear();
        }
}
} // namespace

// The system forgets the record and the handle is released before the data goes, because the
// handle was initialized on that data.
ProceduralMaterialLinkedData::~ProceduralMaterialLinkedData()
{
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
    {
        system->ForgetHandle(this);
        system->ReleaseHandle(handle);
    }
    else if (handle)
        kit::HandleRelease(handle);
    // The data is either borrowed from the archive or allocated by StoreLinkedData. Only in the
    // second case, where packageOwner is null, does it belong to the record and get freed here.
    if (packageOwner)
        packageOwner->Release(kMemProceduralMaterialKit);
    else if (data)
        KV_FREE(kMemProceduralMaterialKit, data);
}

void PackProceduralMaterials(const std::vector<ProceduralMaterialData*>& materials)
{
    Linker linker;
    if (!linker.Open())
    {
        KV_LOG_ERROR(kLinkerInitFailed);
        MarkBroken(materials);
        return;
    }
    // Without a system there is no engine context. Linking still runs then, but the check before
    // HandleInit fails and marks the batch broken.
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    kit::Context* engineContext = system ? system->GetEngineContext() : nullptr;

    std::vector<ProceduralMaterialData*> batch;
    batch.reserve(materials.size());
    for (ProceduralMaterialData* material : materials)
    {
        // These materials never touch the linker: broken ones have failed before, and baked ones
        // that discard their inputs are not generated.
        if ((material->m_Flags & kProceduralBroken) || material->m_LoadingBehavior == kProceduralLoadBakeAndDiscard)
            continue;
        if (AddToPass(linker.handle, *material, engineContext))
            batch.push_back(material);
    }
    // From here on the callback returns at once, so it cannot rename the UIDs of the last material
    // added.
    gLinkingMaterial = nullptr;
    if (!batch.empty())
        SelectOutputs(linker.handle, batch);
    if (batch.empty())
    {
        ForgetPassMarks(materials);
        return;
    }

    // The function holds one reference to the new record until its end. Each failure path below
    // must release it, which also frees whatever the record has gathered so far.
    ProceduralMaterialLinkedData* record = KV_NEW(ProceduralMaterialLinkedData, kMemProceduralMaterialKit);
    if (!record)
    {
        KV_LOG_ERROR("Could not allocate memory for procedural material data (PackProceduralMaterials)");
        MarkBroken(batch);
        ForgetPassMarks(materials);
        return;
    }
    size_t size = 0;
    const bool linked = LinkBatch(linker.handle, batch, *record, size);
    // Done before the result is examined, so the archives lose their marks on success and failure
    // alike.
    ForgetPassMarks(materials);
    linker.Close();
    if (!linked)
    {
        record->Release(kMemProceduralMaterialKit);
        return;
    }

    if (!engineContext || kit::HandleInit(&record->handle, engineContext, record->data, size) != kit::kOk)
    {
        // Cleared so that the record's destructor does not release a handle whose initialization
        // failed.
        record->handle = nullptr;
        KV_LOG_ERROR("Failed to pack procedural materials (HandleInit)");
        MarkBroken(batch);
        record->Release(kMemProceduralMaterialKit);
        return;
    }
    for (ProceduralMaterialData* material : batch)
    {
        // A material whose inputs cannot be mapped is broken alone. The rest of the batch keeps
        // using the shared handle.
        if (!MapInputs(record->handle, *material))
        {
            LogMaterialError("Failed to pack procedural materials (InputDescription)", *material);
            MarkBroken(*material);
            continue;
        }
        // The new reference is taken before the material's old record is released. That release
        // may destroy the old record if this material was its last user.
        record->Retain();
        record->pendingCount.fetch_add(1);
        if (material->linkedData)
            material->linkedData->Release(kMemProceduralMaterialKit);
        material->linkedData = record;
        material->m_Flags |= kProceduralLinkedByLastPass;
    }
    // Gives up the function's own reference. With three materials mapped, three references remain;
    // with none mapped, the record and its handle are destroyed here.
    record->Release(kMemProceduralMaterialKit);
}

// Makes one new output in the linker for each output of the material and stores its UID in the low
// half. The first failure is returned as the kit's code, and outputs handled before it keep their
// new UIDs.
int32_t ShuffleOutputs(kit::LinkerHandle* handle, std::vector<ProceduralOutputInfo>& outputs,
                       std::vector<ProceduralMaterialInput>& inputs)
{
    const uint32_t zero = FloatWord(0.0f), one = FloatWord(1.0f);
    for (ProceduralOutputInfo& output : outputs)
    {
        const uint32_t source = LinkedUID(output.m_ProceduralTextureUID);
        // Remembers the graph output behind the shuffled one, because its UID is overwritten
        // further down.
        output.sourceUID = source;
        kit::ShuffleChannel colour[3];
        kit::ShuffleChannel alpha;
        uint32_t levelsOn = 1;
        // A channel names its source, the index of the channel read and two level words; the pair
        // one, zero inverts, so 0.2 becomes 0.8. This mode fills all three colours with the
        // inverted channel 1 and puts channel 0 unchanged into alpha.
        if (output.usageMode == 3)
        {
            for (uint32_t c = 0; c < 3; ++c)
                colour[c] = {source, 1, one, zero};
            alpha = {source, 0, zero, one};
        }
        else if (output.usageMode == 4)
        {
            // Each channel keeps its place and only channel 1 is inverted.
            for (uint32_t c = 0; c < 3; ++c)
                colour[c] = {source, c, c == 1 ? one : zero, c == 1 ? zero : one};
            alpha = {source, 3, zero, one};
        }
        else
        {
            const uint32_t alphaUID = LinkedUID(output.m_AlphaSourceUID);
            // The alpha comes from another output only when one is configured and its UID is not
            // 0; otherwise the output supplies its own.
            const uint32_t alphaSource = output.AlphaSource != 0 && alphaUID != 0 ? alphaUID : source;
            const bool inverted = output.m_AlphaSourceIsInverted != 0;
            for (uint32_t c = 0; c < 3; ++c)
                colour[c] = {source, c, zero, one};
            // A grayscale source has its value in channel 0, other sources in channel 3. Levels
            // are switched on only for inversion, since the range zero to one would change
            // nothing.
            alpha = {alphaSource, output.AlphaSourceIsGrayscale ? 0u : 3u, inverted ? one : zero, inverted ? zero : one};
            levelsOn = inverted ? 1 : 0;
        }
        kit::ShuffleChannel channels[4];
        // ARGB32 stores alpha first, so the order is alpha, red, green, blue; for other formats
        // alpha comes last.
        if (output.textureFormat == kTexFormatARGB32)
        {
            channels[0] = alpha;
            std::copy(colour, colour + 3, channels + 1);
        }
        else
        {
            std::copy(colour, colour + 3, channels);
            channels[3] = alpha;
        }
        uint32_t shuffled = 0;
        const int32_t result = kit::LinkerHandleCreateOutputWithShuffle(
            handle, &shuffled, GetKitPixelFormat(output.textureFormat), uint32_t(output.m_Mipmaps), 2, channels, levelsOn);
        if (result != kit::kOk)
            return result;
        // SelectOutputs reads this half, so it selects the shuffled output and not its source.
        SetLinkedUID(output.m_ProceduralTextureUID, shuffled);
        // An input that alters the alpha source now alters this output too. If an input lists 7
        // and output 5 takes its alpha from 7, the input then lists 5 as well. Package identifiers
        // are used because they stay the same from pass to pass.
        if (output.AlphaSource != 0)
        {
            const uint32_t alphaPackageUID = PackageUID(output.m_AlphaSourceUID);
            for (ProceduralMaterialInput& input : inputs)
                if (input.alteredTexturesUID.count(alphaPackageUID))
                    input.alteredTexturesUID.insert(PackageUID(output.m_ProceduralTextureUID));
        }
    }
    return kit::kOk;
}

// Called by the kit when a UID of a newly pushed package is already taken. It compares the old UID
// with the package's identifiers and changes only the linked ones: with old 5 and new 9,
// 0x0000000500000005 becomes 0x0000000500000009.
void OnLinkerUIDCollision(kit::LinkerHandle*, uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterialData* material = gLinkingMaterial;
    if (!material)
        return;
    if (kind == kit::kCollisionOutput)
    {
        // The loop does not stop at a match, because several outputs may take their alpha from the
        // renamed one and each of them has to follow.
        for (ProceduralOutputInfo& output : material->outputs)
        {
            if (PackageUID(output.m_ProceduralTextureUID) == oldUID)
                SetLinkedUID(output.m_ProceduralTextureUID, newUID);
            if (PackageUID(output.m_AlphaSourceUID) == oldUID)
                SetLinkedUID(output.m_AlphaSourceUID, newUID);
        }
        return;
    }
    if (kind == kit::kCollisionInput)
        for (ProceduralMaterialInput& input : material->m_Inputs)
            if (input.internalIdentifier == oldUID)
            {
                input.linkedUID = newUID;
                return;
            }
}

// On failure the record is left unchanged. On success it owns the copy, which its destructor frees
// under the same memory label as long as packageOwner stays null.
bool StoreLinkedData(ProceduralMaterialLinkedData& record, const uint8_t* bytes, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(KV_MALLOC_NULL(kMemProceduralMaterialKit, size, int32_t(kProceduralLinkedDataAlignment)));
    if (!copy)
        return false;
    std::memcpy(copy, bytes, size);
    record.data = copy;
    return true;
}

// Both PVRTC variants share one kit format. Formats not listed, ARGB32 among them, are produced as
// RGBA8, and for ARGB32 ShuffleOutputs has already moved alpha to the front.
uint32_t GetKitPixelFormat(int32_t textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatDXT1:
        return 1;
    case kTexFormatDXT5:
        return 17;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return kit::kFormatPVRTC4;
    case kTexFormatETC_RGB4:
        return 11;
    default:
        return kit::kFormatRGBA8;
    }
}

// Step 0 gives 0x4000000, which is 64 MiB, and steps 1 and 2 double it to 128 and 256 MiB. The
// doubling ends there: step 3 gives 0 and any other step, negative ones included, gives 1.
uint64_t GetProceduralMemoryBudget(int32_t budgetStep)
{
    switch (budgetStep)
    {
    case 0:
        return 0x4000000;
    case 1:
        return 0x8000000;
    case 2:
        return 0x10000000;
    case 3:
        return 0;
    default:
        return 1;
    }
}

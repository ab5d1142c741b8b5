// How a procedural material turns input changes into new images: the input values set on the
// main thread, the requests, the work of one request on the generation thread (cache, inputs,
// outputs, start), the texture inputs the kit reads and the state handed back.
//
// The material side of a request. Main thread: SetInputValue (refused with a warning in mode 3),
// ApplyInputValue (enumerations fall back to their first value, flag 0x10 clamps, integer kinds
// round half up toward zero; an equal value marks nothing, a texture always does; modes 4 and 5
// give up the cache; "$outputsize" and "$randomseed" under 0x20 relink), RequestRegeneration (a
// clone makes its own textures first), UpdateAnimatedTime, TakeGeneratedState (the state is
// exchanged with the snapshot rather than copied, and the snapshot's references and image inputs
// are dropped next, its blocks kept for the next request; values and image-input textures set
// meanwhile survive, and stay marked changed so the next request sends them when a value differs
// from the one generated, NaN counting as equal to NaN, or a texture was set at all, the same one
// included, counted by a per-input count of texture sets that is not stored). Generation thread:
// Generate (the cache first, then the budget, inputs and outputs in two passes, the start only when
// something changed) and ApplyTextureInput, which asks the main thread for the texture's pixels at
// the texture's size in 8-bit RGBA (transparent black without a texture).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace kit = ProceduralMaterialKit;

namespace
{
// These number an input's type field, which is separate from internalType: type 8 is a texture
// here, while internalType 8 is a pair of integers.
constexpr int32_t kEnumerationInputType = 7;
constexpr int32_t kTextureInputType = 8;

// The name alone is not enough. Once ApplyInputValue has cleared the flag, the same two inputs are
// handled like ordinary ones.
bool IsSpecialInput(const ProceduralMaterialData& data, const ProceduralMaterialInput& input)
{
    return (data.m_Flags & kProceduralFixedSizeAndSeed) && (input.name == "$outputsize" || input.name == "$randomseed");
}

// A null pointer stays null; callers that go straight to the handle rely on the data having been
// linked.
ProceduralMaterialLinkedData* LinkedDataOf(const ProceduralMaterialData& data)
{
    return static_cast<ProceduralMaterialLinkedData*>(data.linkedData);
}

// Without a system the error is dropped, so callers must not depend on it being recorded.
void Report(const char* text, const ProceduralMaterialData& data, uint32_t code)
{
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
        system->ReportError(text, data.materialInstanceID, code);
}

// The stored UID joins two numbers: 0x0000100000000007 holds package UID 4096 in the high half and
// linked UID 7 in the low half. The first is used for selection and the cache, the second is what
// the kit is given.
uint32_t OutputPackageUID(const ProceduralOutputInfo& output)
{
    return uint32_t(output.m_ProceduralTextureUID >> 32);
}

uint32_t OutputLinkedUID(const ProceduralOutputInfo& output)
{
    return uint32_t(output.m_ProceduralTextureUID);
}

// The four components alike, NaN alike to NaN: an input holding NaN is no change to itself.
bool SameComponents(const float a[4], const float b[4])
{
    for (int32_t c = 0; c < 4; ++c)
        if (!(a[c] == b[c] || (std::isnan(a[c]) && std::isnan(b[c]))))
            return false;
    return true;
}
} // namespace

// Number of values an input of this internal type carries: 0 to 3 give 1 to 4 floats, 4 gives one
// integer, and 8 to 10 give 2 to 4 integers. Zero marks a type without numeric values, which
// ApplyInputs reports unless it is an image.
int32_t GetProceduralInputComponentCount(int32_t internalType)
{
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == 4)
        return 1;
    if (internalType >= 8 && internalType <= 10)
        return internalType - 6;
    return 0;
}

bool IsProceduralIntegerInput(int32_t internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// ---- Snapshots.

void ProceduralMaterialData::CopyFrom(const ProceduralMaterialData& other)
{
    if (&other == this)
        return;
    // The new data is retained before the old is released: when both sides share the same data,
    // releasing first could drop the last reference.
    if (other.linkedData)
        other.linkedData->Retain();
    if (linkedData)
        linkedData->Release(kMemProceduralMaterialKit);
    linkedData = other.linkedData;
    HoldPackageData(other.packageData);
    materialInstanceID = other.materialInstanceID;
    m_PrototypeName = other.m_PrototypeName;
    m_Flags = other.m_Flags;
    m_Inputs = other.m_Inputs;
    // The image of a texture input is held by a shared pointer, so the copy refers to the same
    // pixels until one side replaces or releases them.
    textureInputs = other.textureInputs;
    outputs = other.outputs;
    m_Hash = other.m_Hash;
    m_LoadingBehavior = other.m_LoadingBehavior;
}

// Exchanges pointers and buffers without touching a reference count, so each reference simply
// changes its owner. A field added to this type has to be added here and in CopyFrom, or the two
// sides end up mixed.
void ProceduralMaterialData::Swap(ProceduralMaterialData& other)
{
    std::swap(materialInstanceID, other.materialInstanceID);
    std::swap(linkedData, other.linkedData);
    std::swap(packageData, other.packageData);
    m_PrototypeName.swap(other.m_PrototypeName);
    std::swap(m_Flags, other.m_Flags);
    m_Inputs.swap(other.m_Inputs);
    textureInputs.swap(other.textureInputs);
    outputs.swap(other.outputs);
    std::swap(m_Hash, other.m_Hash);
    std::swap(m_LoadingBehavior, other.m_LoadingBehavior);
}

// Takes the snapshot for the generation thread and looks up the live objects now, so that Generate
// can work from the recorded presence and sizes.
void ProceduralMaterialData::CopyFromMaterial(ProceduralMaterial& material)
{
    CopyFrom(material.m_Data);
    for (ProceduralOutputInfo& output : outputs)
        output.present = output.textureInstanceID != 0 && LookUpLiveObject(output.textureInstanceID) ? 1 : 0;
    // For a procedural texture the first answer is refined: the object may be alive without having
    // an image yet, and width 0 then makes the output count as absent. ApplyOutputs uses this to
    // render it even when no input changed.
    for (ProceduralOutputInfo& output : outputs)
        if (const auto* texture = dynamic_cast<const ProceduralTexture*>(LookUpLiveObject(output.textureInstanceID)))
            output.present = texture->GetCurrentImage().width != 0 ? 1 : 0;
    for (ProceduralMaterialTextureInput& input : textureInputs)
        if (const auto* texture = dynamic_cast<const Texture2D*>(LookUpLiveObject(input.textureInstanceID)))
        {
            // ApplyTextureInput sizes its image from these numbers; an input whose texture is not
            // alive keeps the values it had.
            input.textureWidth = texture->GetDataWidth();
            input.textureHeight = texture->GetDataHeight();
        }
}

void ProceduralMaterialData::ReleaseTextureInputImages()
{
    for (ProceduralMaterialTextureInput& input : textureInputs)
    {
        input.image.reset();
        input.buffer.reset();
        // The kit image points into the pixels released above, so it is reset with them. The zero
        // size goes with that, and the next use builds a new image.
        input.kitImage = kit::ImageData{};
        input.width = input.height = 0;
    }
}

// Hands the output records to the textures, then reads presence back from each texture's current
// image. Outputs whose texture is gone are passed over.
void ProceduralMaterialData::CopyToTextures()
{
    for (ProceduralOutputInfo& output : outputs)
        if (auto* texture = dynamic_cast<ProceduralTexture*>(LookUpLiveObject(output.textureInstanceID)))
        {
            texture->SetOutputInfo(output);
            output.present = texture->GetCurrentImage().width != 0 ? 1 : 0;
        }
}

// ---- One request, on the generation thread.

void ProceduralMaterialData::Request::Clear()
{
    // Clearing the two vectors keeps their storage, so a request object that is used again need
    // not allocate each time.
    cachedOutputs.clear();
    outputsToRender.clear();
    pushedUIDs.clear();
}

// Keeps the list sorted and free of duplicates, which the binary search in RendersOutput depends
// on. Adding 8192, 4096 and 8192 again leaves 4096, 8192.
void ProceduralMaterialData::Request::AddOutputToRender(uint32_t packageUID)
{
    const auto at = std::lower_bound(outputsToRender.begin(), outputsToRender.end(), packageUID);
    if (at == outputsToRender.end() || *at != packageUID)
        outputsToRender.insert(at, packageUID);
}

bool ProceduralMaterialData::Request::RendersOutput(uint32_t packageUID) const
{
    return std::binary_search(outputsToRender.begin(), outputsToRender.end(), packageUID);
}

// Performs one request on a snapshot. It returns true when the material is broken, when the cache
// supplied everything or when a computation was started, and false when the material is not linked
// or there was nothing to compute.
bool ProceduralMaterialData::Generate(ProceduralImageMap& images, Request& request)
{
    if (m_Flags & kProceduralBroken)
        return true;
    request.Clear();
    // A failed load may still have read some outputs. Their UIDs stay in cachedOutputs, so
    // ApplyOutputs does not render them and the save below is told not to write them again.
    if (LoadCachedOutputs(images, request.cachedOutputs))
    {
        // The cached images already stand for the current inputs, so the pending marks go without
        // anything having been pushed to the kit.
        for (ProceduralMaterialInput& input : m_Inputs)
            input.flags &= ~uint32_t(kProceduralInputApplyNext);
        m_Flags &= ~uint32_t(kProceduralRegenerateAll);
        return true;
    }
    ProceduralMaterialLinkedData* linked = LinkedDataOf(*this);
    if (!linked || !linked->handle)
        return false;
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    if (system)
        system->SetActiveLinkedData(linked);
    // The flag is cleared at once but its value is kept, since it decides both which outputs are
    // selected and whether the start takes place.
    const bool regenerateAll = (m_Flags & kProceduralRegenerateAll) != 0;
    if (regenerateAll)
        m_Flags &= ~uint32_t(kProceduralRegenerateAll);
    // A readable material selects all its outputs on each request, whether or not an input
    // changed.
    const bool readable = (m_Flags & kProceduralReadable) != 0;

    // Order matters here. The first input pass pushes values and collects the outputs they alter,
    // the first output pass turns that selection into the list for the kit, and the second pair
    // repeats inputs and outputs as hints. Either output pass can set changed back to false when
    // its list is empty, so an input that affects no output to be rendered starts nothing by
    // itself.
    bool changed = ApplyInputs(0, request);
    if (regenerateAll || readable)
        for (const ProceduralOutputInfo& output : outputs)
            request.AddOutputToRender(OutputPackageUID(output));
    changed = ApplyOutputs(0, request, changed);
    changed = ApplyInputs(1, request) || changed;
    changed = ApplyOutputs(1, request, changed);

    if (regenerateAll || readable || changed)
    {
        // A failed start is reported but the request still counts as done; the flush is made on
        // this path as on the other.
        if (const int32_t code = kit::HandleStart(linked->handle); code != kit::kOk)
            Report("Failed to start procedural material computation", *this, uint32_t(code));
        kit::HandleFlush(linked->handle);
        SaveCachedOutputs(images, request.cachedOutputs);
        return true;
    }
    kit::HandleFlush(linked->handle);
    return false;
}

// Pass 0 sends values and selects outputs, pass 1 sends hints and clears the marks. The marks have
// to last through pass 0, because pass 1 finds the inputs to hint by them.
bool ProceduralMaterialData::ApplyInputs(int32_t pass, Request& request)
{
    kit::Handle* handle = LinkedDataOf(*this)->handle;
    bool changed = false;
    size_t imageRank = 0;
    for (ProceduralMaterialInput& input : m_Inputs)
    {
        const bool isImage = input.internalType == kProceduralImageInputKind;
        // The rank counts image inputs and indexes textureInputs, so it has to advance before any
        // of the skips below. For float, image, float, image the two images get ranks 0 and 1.
        const size_t rank = isImage ? imageRank++ : 0;
        if (input.flags & kProceduralInputApplyNext)
            changed = true;
        const bool special = IsSpecialInput(*this, input);
        // A special input that is not marked is left out of both passes. A marked one selects the
        // outputs it alters in pass 0, but its value is not pushed.
        if (special && (input.flags & kProceduralInputApplyNext) == 0)
            continue;
        if (pass == 0)
        {
            // Image inputs get through without a mark: they are pushed on each request and their
            // outputs are selected, though this alone does not set changed.
            if ((input.flags & (kProceduralInputApplyNext | kProceduralInputChanged)) == 0 && !isImage)
                continue;
            if (!special)
            {
                const int32_t components = GetProceduralInputComponentCount(input.internalType);
                int32_t result = kit::kOk;
                if (isImage)
                {
                    // A missing record is reported here and the result stays kOk, so the general
                    // report below does not repeat it.
                    if (rank >= textureInputs.size())
                        Report("Failed to apply procedural material input image", *this, 0);
                    else
                        result = kit::HandlePushSetInput(handle, 0, input.internalIndex, uint32_t(input.internalType),
                                                         &textureInputs[rank].kitImage, 0);
                }
                else if (components == 0)
                    Report("Unsupported procedural material input type", *this, uint32_t(input.internalType));
                else if (IsProceduralIntegerInput(input.internalType))
                {
                    // The kit is given real integers for these kinds, so the stored floats are
                    // converted into a separate array first.
                    int32_t values[4] = {};
                    for (int32_t c = 0; c < components; ++c)
                        values[c] = int32_t(input.value.scalar[c]);
                    result = kit::HandlePushSetInput(handle, 0, input.internalIndex, uint32_t(input.internalType), values, 0);
                }
                else
                    result = kit::HandlePushSetInput(handle, 0, input.internalIndex, uint32_t(input.internalType),
                                                     input.value.scalar, 0);
                if (result != kit::kOk)
                    Report("Failed to apply procedural material input", *this, uint32_t(result));
            }
            // Runs for special inputs and after a failed push too, so the outputs that depend on
            // the input are still selected.
            for (const uint32_t packageUID : input.alteredTexturesUID)
                request.AddOutputToRender(packageUID);
        }
        else
        {
            // A hinted input keeps its hint mark, so it sends a hint and counts as a change again
            // on the next request, while the changed mark is used up here.
            if (input.flags & (kProceduralInputChanged | kProceduralInputHinted))
            {
                // This mark suppresses the hint alone; the input still counts as changed.
                if ((input.flags & kProceduralInputNeverHint) == 0)
                    if (const int32_t code = kit::HandlePushSetInput(handle, kit::kPushHint, input.internalIndex,
                                                                     uint32_t(input.internalType), nullptr, 0);
                        code != kit::kOk)
                        Report("Failed to apply procedural material input as hint", *this, uint32_t(code));
                changed = true;
                input.flags &= ~uint32_t(kProceduralInputChanged);
            }
            // Written only when set: an input left as it was keeps its line clean for the main
            // thread, which reads the snapshot back.
            if (input.flags & kProceduralInputApplyNext)
                input.flags &= ~uint32_t(kProceduralInputApplyNext);
        }
    }
    return changed;
}

// Returns the incoming changed value, raised when a texture lacks its image and forced to false
// when nothing is left to push.
bool ProceduralMaterialData::ApplyOutputs(int32_t pass, Request& request, bool changed)
{
    // A texture without an image has to be rendered even if no input was touched, as after a first
    // load.
    if (pass == 0)
        for (const ProceduralOutputInfo& output : outputs)
            if (output.textureInstanceID != 0 && !output.present)
            {
                request.AddOutputToRender(OutputPackageUID(output));
                changed = true;
            }
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    if (!system)
        return changed;
    // The hint pass pushes what the first one selected: the outputs to render and the cached ones
    // stay as they are between the passes.
    std::vector<uint32_t, stl_allocator<uint32_t>>& uids = request.pushedUIDs;
    if (pass == 0)
    {
        // The table is rebuilt for each request in step with the pushed UIDs, so that an output
        // can be found again by its linked UID.
        ProceduralMaterialSystem::OutputTable& table = system->GetOutputTable();
        table.clear();
        uids.clear();
        for (const ProceduralOutputInfo& output : outputs)
        {
            // Three reasons leave an output out: no texture, not selected, or already read from
            // the cache.
            const uint32_t packageUID = OutputPackageUID(output);
            if (output.textureInstanceID == 0 || !request.RendersOutput(packageUID) ||
                request.cachedOutputs.count(packageUID))
                continue;
            // A later output of the same linked UID takes its entry.
            if (ProceduralOutputInfo* same = system->FindTableOutput(OutputLinkedUID(output)))
                *same = output;
            else
                table.push_back(output);
            uids.push_back(OutputLinkedUID(output));
        }
    }
    // With nothing to push, the selection is emptied and the change is withdrawn; Generate then
    // skips the start unless all outputs are to be regenerated or the material is readable.
    if (uids.empty())
    {
        request.outputsToRender.clear();
        return false;
    }
    // Both passes push the same list, and the second differs only by the hint flag.
    const uint32_t flags = pass == 0 ? kit::kPushOutputsFlags : kit::kPushOutputsFlags | kit::kPushHint;
    if (const int32_t code = kit::HandlePushOutputs(LinkedDataOf(*this)->handle, flags, uids.data(),
                                                    uint32_t(uids.size()), 0);
        code != kit::kOk)
        Report("Failed to apply procedural material texture outputs", *this, uint32_t(code));
    return changed;
}

// Supplies the image for one image input. The result points into the snapshot's own record, so it
// holds only until textureInputs is resized or its images are released.
const kit::ImageData* ApplyTextureInput(ProceduralMaterialData& snapshot, uint32_t inputIndex)
{
    size_t rank = 0;
    const ProceduralMaterialInput* found = nullptr;
    for (const ProceduralMaterialInput& input : snapshot.m_Inputs)
    {
        if (input.internalIndex == inputIndex && input.internalType == kProceduralImageInputKind)
        {
            found = &input;
            break;
        }
        // Counts image inputs exactly as ApplyInputs does; the two must agree or an input would
        // get another one's texture.
        rank += input.internalType == kProceduralImageInputKind;
    }
    if (!found || rank >= snapshot.textureInputs.size())
    {
        Report("Failed to push procedural material texture input : unexpected error", snapshot, 0);
        return nullptr;
    }
    ProceduralMaterialTextureInput& record = snapshot.textureInputs[rank];
    // The kit asks for eight-bit colour at the texture's size (one pixel without a texture).
    const uint32_t width = uint32_t(std::clamp(record.textureWidth, 1, 4096));
    // A size of 0 becomes 1 and 8000 becomes 4096. The limit also keeps both sides within the 16
    // bits of the kit's image.
    const uint32_t height = uint32_t(std::clamp(record.textureHeight, 1, 4096));
    // An image of the right size and format is used again, so the pointer the kit was given on an
    // earlier push stays valid.
    if (!record.image || record.width != width || record.height != height || record.pixelFormat != kit::kFormatRGBA8)
    {
        record.width = width;
        record.height = height;
        record.pixelFormat = uint8_t(kit::kFormatRGBA8);
        record.levelCount = 1;
        record.image = std::make_shared<PixelImage>(int32_t(width), int32_t(height), kTexFormatRGBA32);
        record.buffer.reset();
        // Borrows the pixels from the image above and owns nothing, so it has to be rebuilt
        // whenever that image is replaced.
        record.kitImage = kit::ImageData{record.image->data, uint16_t(width), uint16_t(height),
                                         uint8_t(kit::kFormatRGBA8), 0, 1, 0};
    }
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    // Both a texture and a system are needed to fetch pixels; if either is missing the image is
    // cleared, so old contents of a reused image do not show.
    if (record.textureInstanceID != 0 && system)
        system->RequestTextureInput(snapshot.materialInstanceID, record.textureInstanceID, record.image.get());
    else
        ClearImage(*record.image, ColorRGBA32(0, 0, 0, 0), 3);
    if (system && snapshot.linkedData)
        system->RegisterTextureInputUser(LinkedDataOf(snapshot)->handle, snapshot.materialInstanceID);
    return &record.kitImage;
}

// ---- The material, on the main thread.

kit::Handle* ProceduralMaterial::GetProceduralHandle() const
{
    // Null until the material has been linked.
    return m_Data.linkedData ? LinkedDataOf(m_Data)->handle : nullptr;
}

bool ProceduralMaterial::CheckInputsSettable() const
{
    if (m_Data.m_LoadingBehavior != kProceduralLoadBakeAndDiscard)
        return true;
    KV_LOG_WARNING_OBJECT(
        FormatString("ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName()),
        GetInstanceID());
    return false;
}

// An unknown name is ignored without a message. The system handles the change when there is one;
// without it the value is applied directly, unless the material is broken.
void ProceduralMaterial::SetInputValue(const std::string& name, const float value[4], int32_t textureInstanceID)
{
    if (!CheckInputsSettable())
        return;
    ProceduralMaterialInput* input = FindInput(name);
    if (!input)
        return;
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
        system->SetInputValue(*this, input->name.c_str(), value, textureInstanceID);
    else if (!IsBroken())
        ApplyInputValue(*input, value, textureInstanceID);
}

// Expects four readable floats even for a scalar, and an input that is an element of
// m_Data.m_Inputs and not a copy, because its position is found by address.
void ProceduralMaterial::ApplyInputValue(ProceduralMaterialInput& input, const float value[4], int32_t textureInstanceID)
{
    float next[4] = {value[0], value[1], value[2], value[3]};
    const int32_t components = GetProceduralInputComponentCount(input.internalType);
    const bool integer = IsProceduralIntegerInput(input.internalType);
    if (input.type == kEnumerationInputType && !input.enumValues.empty())
    {
        // The fraction is cut off before the search. With listed values 2 and 5, asking for 5.9
        // gives 5, while 3 is not listed and gives the first value, 2.
        const int32_t asked = int32_t(next[0]);
        const bool listed = std::any_of(input.enumValues.begin(), input.enumValues.end(),
                                        [asked](const ProceduralMaterialEnumItem& item) { return item.value == asked; });
        next[0] = float(listed ? asked : input.enumValues.front().value);
    }
    else
        for (int32_t c = 0; c < components; ++c)
        {
            if (integer)
            {
                // Adding a half and cutting off gives 3 for 2.5 and -1 for -1.7.
                float rounded = std::trunc(next[c] + 0.5f);
                // The limits are cut to whole numbers too, so the result stays an integer: a
                // maximum of 7.9 allows 7. Raising the upper limit to at least the lower one
                // matters because std::clamp is undefined when they are reversed; limits 5 and 3
                // give 5.
                if (input.flags & kProceduralInputClamp)
                    rounded = std::clamp(rounded, std::trunc(input.minimum), std::max(std::trunc(input.minimum),
                                                                                     std::trunc(input.maximum)));
                next[c] = rounded;
            }
            else if (input.flags & kProceduralInputClamp)
                next[c] = std::clamp(next[c], input.minimum, std::max(input.minimum, input.maximum));
        }

    bool changed = true;
    if (input.type == kTextureInputType)
    {
        input.value.texture.SetInstanceID(textureInstanceID);
        // Lets TakeGeneratedState notice a set that leaves the ID the same, for instance after the
        // texture's pixels changed.
        ++input.textureSetCount;
        size_t rank = 0;
        for (const ProceduralMaterialInput& other : m_Data.m_Inputs)
        {
            if (&other == &input)
                break;
            rank += other.internalType == kProceduralImageInputKind;
        }
        // The record that generation reads is kept in step with the input's value; an input whose
        // internal kind is not an image has no such record.
        if (input.internalType == kProceduralImageInputKind && rank < m_Data.textureInputs.size())
            m_Data.textureInputs[rank].textureInstanceID = textureInstanceID;
    }
    else
    {
        // An enumeration compares and stores at least one component, even where its internal type
        // reports none.
        const int32_t compared = input.type == kEnumerationInputType ? std::max(components, 1) : components;
        // Compared before the copy below, which would otherwise make the two equal. NaN differs
        // from itself here, so setting it marks the input.
        changed = !std::equal(next, next + compared, input.value.scalar);
        std::copy(next, next + compared, input.value.scalar);
    }
    if (changed)
        MarkInputChanged(input);
    // This runs even when the value was equal. The flag is cleared and the link dropped, the
    // package data is fetched again for a new link, and the material is queued unless its mode
    // generates nothing on loading.
    if (IsSpecialInput(m_Data, input))
    {
        m_Data.m_Flags &= ~uint32_t(kProceduralFixedSizeAndSeed);
        ReleaseLinkedData();
        if (ProceduralMaterialArchive* archive = m_ProceduralMaterialPackage.Dereference())
            m_Data.HoldPackageData(archive->GetPackageData());
        const int32_t mode = m_Data.m_LoadingBehavior;
        if (mode != kProceduralLoadNothing && mode != kProceduralLoadNothingAndCache)
            if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
                system->QueueForLink(*this);
    }
}

// In a caching mode a single change affects all inputs. The cache no longer matches the material,
// so it is given up, and values that a cache hit had left unsent must now reach the kit, hence the
// mark on each input.
void ProceduralMaterial::MarkInputChanged(ProceduralMaterialInput& input)
{
    input.flags |= kProceduralInputChanged;
    if (m_Data.m_LoadingBehavior == kProceduralLoadGenerateAndCache ||
        m_Data.m_LoadingBehavior == kProceduralLoadNothingAndCache)
    {
        m_Data.m_Flags |= kProceduralChangedWhileCaching | kProceduralRegenerateAll;
        for (ProceduralMaterialInput& other : m_Data.m_Inputs)
            other.flags |= kProceduralInputApplyNext;
    }
}

void ProceduralMaterial::RequestRegeneration()
{
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    // MakeOwnTextures does its own queueing, so returning here avoids a second request for the
    // same change.
    if (m_Data.m_Flags & kProceduralClonedTextures)
    {
        MakeOwnTextures();
        return;
    }
    if (m_Data.m_LoadingBehavior == kProceduralLoadBakeAndDiscard || !system)
        return;
    // Counted before the material is queued, so the request is already recorded when the system
    // receives it.
    ++m_PendingCount;
    system->QueueProceduralMaterial(*this, false);
}

// Gives a clone its own textures in place of those shared with its source, then prepares a full
// generation into them.
void ProceduralMaterial::MakeOwnTextures()
{
    // Cleared first, so the clone makes its textures once and later requests take the ordinary
    // path.
    m_Data.m_Flags &= ~uint32_t(kProceduralClonedTextures);
    if (m_Data.m_LoadingBehavior == kProceduralLoadBakeAndDiscard)
        return;
    for (ProceduralTextureReference& reference : m_Textures)
        if (auto* source = dynamic_cast<ProceduralTexture*>(DereferenceInstanceID(reference.instanceID)))
            reference.instanceID = ProceduralTexture::CloneForMaterial(*source, this)->GetInstanceID();
    // The new textures have no generated content of their own, so all inputs are sent and all
    // outputs rendered.
    for (ProceduralMaterialInput& input : m_Data.m_Inputs)
        input.flags |= kProceduralInputApplyNext;
    m_Data.m_Flags |= kProceduralRegenerateAll;
    // Set up after the references have been replaced, so the outputs belong to the new textures.
    SetupOutputs();
    const int32_t mode = m_Data.m_LoadingBehavior;
    if (mode == kProceduralLoadNothing || mode == kProceduralLoadNothingAndCache)
        m_Data.m_Flags |= kProceduralNotGeneratedAtLoad;
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
        if (!system->QueueForLink(*this))
            ++m_PendingCount;
}

void ProceduralMaterial::UpdateAnimatedTime(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds: 40 lets an update through once more than 0.04 seconds have
    // passed. A time earlier than the last one also passes, so a clock set back does not stall the
    // animation, and NaN fails both comparisons and is ignored.
    if (!(time < m_LastTime || time > m_LastTime + float(m_AnimationUpdateRate) / 1000.0f))
        return;
    m_LastTime = time;
    const float value[4] = {time, 0.0f, 0.0f, 0.0f};
    SetInputValue("$time", value);
    RequestRegeneration();
}

void ProceduralMaterial::TakeGeneratedState(ProceduralMaterialData& snapshot)
{
    // Exchanged rather than copied: the snapshot's references and image inputs are dropped right
    // after, taking the old ones with them; its blocks are kept for the next request. Each input then gets back, by position, the value the main thread holds, and each
    // image input the main thread's texture. An input set meanwhile is still to be sent: a value
    // that differs from the one generated, or a texture set at all (as a set always marks it).
    m_Data.Swap(snapshot);
    // From here on the names are crossed: m_Data holds the generated state and snapshot holds what
    // the main thread had. The shorter length keeps the loop within both lists.
    const size_t shared = std::min(snapshot.m_Inputs.size(), m_Data.m_Inputs.size());
    for (size_t i = 0; i < shared; ++i)
    {
        ProceduralMaterialInput& input = m_Data.m_Inputs[i];
        const ProceduralMaterialInput& current = snapshot.m_Inputs[i];
        // The set count catches what the values cannot show: the same texture set again gives
        // equal IDs but, say, a count of 3 against 2.
        const bool setMeanwhile = !SameComponents(current.value.scalar, input.value.scalar) ||
                                  current.value.texture.GetInstanceID() != input.value.texture.GetInstanceID() ||
                                  current.textureSetCount != input.textureSetCount;
        input.value = current.value;
        input.textureSetCount = current.textureSetCount;
        // The flags came over with the generated state, where the changed marks were used up, so
        // an input set in the meantime has to be marked again or its value would not be sent.
        if (setMeanwhile)
            MarkInputChanged(input);
    }
    // Image records are restored by rank, separately from the input values, because generation
    // takes the texture ID from these records.
    const size_t images = std::min(snapshot.textureInputs.size(), m_Data.textureInputs.size());
    for (size_t rank = 0; rank < images; ++rank)
        m_Data.textureInputs[rank].textureInstanceID = snapshot.textureInputs[rank].textureInstanceID;
    // Comes after the exchange, so the textures receive the output records of the finished
    // request.
    m_Data.CopyToTextures();
}

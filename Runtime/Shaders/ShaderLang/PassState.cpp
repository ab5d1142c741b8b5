/*
 * Turns a pass's programs and render state, whose values may be constants or bound to properties,
 * into device state objects and program parameters. Lookups try the material sheet, then the
 * global one, and report the value's origin as a packed location. CollectStateProperties records
 * the properties and the flag that decide how ApplyState picks its key, so it has to run first;
 * CreateStateObjects fills the keyed entries that ApplyState sets. Apply joins both paths: it
 * selects a variant per stage, resolves its parameters into a byte buffer, sends the programs and
 * then the state.
 */
#include "Runtime/Shaders/ShaderLang/PassState.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
constexpr uint32_t kStateHashSeed = 0x9747b28cu;
// Room for 499 floats: 1999 / 4 rounds down, and 499 values take 1996 bytes. With 500 values the
// 2000 bytes pass the limit and ComputeStateValuesHash goes to the heap.
constexpr size_t kStackHashBytes = 1999;

// Packs the source into the upper 32 bits and the offset into the lower: source 1 with offset 5
// gives 0x0000000100000005. The widening cast must come before the shift, since shifting a 32-bit
// value by 32 is undefined.
uint64_t Location(PropertySource source, uint32_t offset)
{
    return (uint64_t(source) << 32) | offset;
}

// An identifier of -1 has every bit set and so counts as built-in here. Callers must handle -1
// before they ask.
bool IsBuiltinProperty(int32_t property)
{
    return (uint32_t(property) & kShaderPropertyKindMask) != 0;
}

// The index is not checked, so a reader must compare it with the size of its table before using
// it.
uint32_t BuiltinIndex(int32_t property)
{
    return uint32_t(property) & ~kShaderPropertyKindMask;
}

// The sheet-and-default part every lookup shares: material, then global, else not found.
template <class FindInSheet>
int32_t FindInSheets(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t property,
                     FindInSheet find, const ShaderPropertySheet*& sheet, uint64_t& location)
{
    // The loop index is cast to PropertySource below, so the order here must match the enum's
    // values for the material and the global sheet.
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (uint32_t source = 0; source < 2; ++source)
    {
        if (!sheets[source])
            continue;
        const int32_t offset = find(*sheets[source], property);
        if (offset >= 0)
        {
            sheet = sheets[source];
            location = Location(PropertySource(source), uint32_t(offset));
            return offset;
        }
    }
    location = kPropertyLocationNotFound;
    return -1;
}

// Truncates towards zero, then clamps: 2.9 becomes 2, -3 becomes 0, and 12 with a maximum of 10
// becomes 10.
int32_t TruncateClamped(float value, int32_t maximum)
{
    return std::clamp(int32_t(value), 0, maximum);
}

// A value bound to a property makes the set non-default whatever the property holds, because
// bindings are compared before anything is resolved.
bool IsDefaultFaceSet(const StencilFaceValues& face)
{
    const BoundFloat* values[] = {&face.comparison, &face.pass, &face.fail, &face.depthFail};
    const float defaults[] = {8.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        if (values[i]->property != -1 || values[i]->value != defaults[i])
            return false;
    return true;
}
} // namespace

// The part every lookup shares: -1 and built-in identifiers first, then the sheets. Returns the
// sheet and offset of a sheet value, or null with the location set for the other cases.
template <class FindInSheet>
const ShaderPropertySheet* LocateProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                          int32_t property, FindInSheet find, int32_t& offset, uint64_t& location)
{
    offset = -1;
    if (property == -1)
    {
        location = Location(kSourceNoProperty, 0xFFFFFFFFu);
        return nullptr;
    }
    // A built-in goes no further: the sheets are not searched and offset stays -1, so the caller
    // reads the device's table itself.
    if (IsBuiltinProperty(property))
    {
        location = Location(kSourceBuiltin, BuiltinIndex(property));
        return nullptr;
    }
    const ShaderPropertySheet* sheet = nullptr;
    offset = FindInSheets(material, global, property, find, sheet, location);
    return sheet;
}

// Gives 0 when neither sheet has the property. For a built-in it returns the x component of the
// vector slot.
float GetFloatProperty(const GfxDevice& device, const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                       int32_t property, uint64_t& location)
{
    int32_t offset = -1;
    const ShaderPropertySheet* sheet = LocateProperty(
        material, global, property, [](const ShaderPropertySheet& s, int32_t name) { return s.FindFloat(name); },
        offset, location);
    if (sheet)
        return sheet->GetFloat(offset);
    // The upper half of the location holds the source that LocateProperty set. The sheets can be
    // null in this call, as a built-in does not read them.
    if (location >> 32 == kSourceBuiltin)
        return GetVectorProperty(device, nullptr, nullptr, property, location).x;
    return 0.0f;
}

// A built-in index beyond the vector table gives zero, as a missing property does, but the
// location still names the built-in source.
const ShaderVector4& GetVectorProperty(const GfxDevice& device, const ShaderPropertySheet* material,
                                       const ShaderPropertySheet* global, int32_t property, uint64_t& location)
{
    // Static so that the returned reference outlives the call when nothing is found.
    static const ShaderVector4 kZero;
    int32_t offset = -1;
    const ShaderPropertySheet* sheet = LocateProperty(
        material, global, property, [](const ShaderPropertySheet& s, int32_t name) { return s.FindVector(name); },
        offset, location);
    if (sheet)
        return sheet->GetVector(offset);
    // The kind bits of a built-in identifier are not checked: any built-in reads a vector slot.
    if (location >> 32 == kSourceBuiltin && BuiltinIndex(property) < uint32_t(kBuiltinVectorCount))
        return device.GetBuiltinValues().vectors[BuiltinIndex(property)];
    return kZero;
}

const Matrix4x4f& GetMatrixProperty(const GfxDevice& device, const ShaderPropertySheet* material,
                                    const ShaderPropertySheet* global, int32_t property, uint64_t& location)
{
    // A missing matrix reads as identity rather than zero, so a transform by it leaves positions
    // unchanged.
    static const Matrix4x4f kIdentity = Matrix4x4f().SetIdentity();
    int32_t offset = -1;
    const ShaderPropertySheet* sheet = LocateProperty(
        material, global, property, [](const ShaderPropertySheet& s, int32_t name) { return s.FindMatrix(name); },
        offset, location);
    if (sheet)
        return sheet->GetMatrix(offset);
    if (location >> 32 == kSourceBuiltin && BuiltinIndex(property) < uint32_t(kBuiltinMatrixCount))
        return device.GetBuiltinValues().matrices[BuiltinIndex(property)];
    return kIdentity;
}

// Searches by itself instead of through LocateProperty, since finding the entry is not enough: its
// texture must be set and fit the requested dimension. Per sheet the order is the entry's texture,
// then the entry's default built-in texture, and only then the next sheet. If all fail, the result
// has texture 0 and the requested dimension.
ShaderTextureValue GetTextureProperty(const GfxDevice& device, const ShaderPropertySheet* material,
                                      const ShaderPropertySheet* global, int32_t property, int32_t dimension,
                                      uint64_t& location)
{
    const BuiltinTextureSlot* builtins = device.GetBuiltinValues().textures;
    // Succeeds only for a built-in slot that holds a texture, and otherwise leaves value and
    // location alone so the search can go on. The dimension reported is the requested one, not one
    // read from the slot.
    auto builtinTexture = [&](int32_t name, ShaderTextureValue& value) {
        const uint32_t index = BuiltinIndex(name);
        if (!IsBuiltinProperty(name) || index >= uint32_t(kBuiltinTextureCount) || builtins[index].texture == 0)
            return false;
        value = {builtins[index].texture, dimension};
        location = Location(kSourceBuiltin, index);
        return true;
    };
    ShaderTextureValue value{0, dimension};
    if (property == -1)
    {
        location = Location(kSourceNoProperty, 0xFFFFFFFFu);
        return value;
    }
    if (IsBuiltinProperty(property))
    {
        if (!builtinTexture(property, value))
            location = kPropertyLocationNotFound;
        return value;
    }
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (uint32_t source = 0; source < 2; ++source)
    {
        const int32_t offset = sheets[source] ? sheets[source]->FindProperty(property) : -1;
        if (offset < 0)
            continue;
        const TexturePropertyValue& entry = sheets[source]->GetTexture(offset);
        // An entry of the wrong dimension counts as unset. With kTexDimAny a set texture fits
        // whatever its dimension, and its own dimension is returned.
        if (entry.textureID != 0 && (dimension == kTexDimAny || entry.textureDimension == dimension))
        {
            location = Location(PropertySource(source), uint32_t(offset));
            return {entry.textureID, entry.textureDimension};
        }
        // A material entry with a usable default ends the search, so the global sheet's texture is
        // not considered.
        if (entry.defaultTextureName != -1 && builtinTexture(entry.defaultTextureName, value))
            return value;
    }
    location = kPropertyLocationNotFound;
    return value;
}

int32_t GetBufferProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t property,
                          uint64_t& location)
{
    const ShaderPropertySheet* sheet = nullptr;
    const int32_t offset = FindInSheets(
        material, global, property,
        [](const ShaderPropertySheet& s, int32_t name) {
            // An entry holding buffer 0 is reported as absent, so an unset buffer in the material
            // lets the global sheet supply one.
            const int32_t at = s.FindBuffer(name);
            return at >= 0 && s.GetBuffer(at) != 0 ? at : -1;
        },
        sheet, location);
    return sheet ? sheet->GetBuffer(offset) : 0;
}

// Leaves value untouched when the sheet is null or lacks the name, so a caller's default survives.
// The vector and matrix versions behave the same way.
bool PropertySheetValues::FindFloat(int32_t name, float& value) const
{
    const int32_t offset = m_Sheet ? m_Sheet->FindFloat(name) : -1;
    if (offset >= 0)
        value = m_Sheet->GetFloat(offset);
    return offset >= 0;
}

bool PropertySheetValues::FindVector(int32_t name, Vector4Values& value) const
{
    const int32_t offset = m_Sheet ? m_Sheet->FindVector(name) : -1;
    if (offset >= 0)
        value = m_Sheet->GetVector(offset);
    return offset >= 0;
}

bool PropertySheetValues::FindMatrix(int32_t name, Matrix4x4f& value) const
{
    const int32_t offset = m_Sheet ? m_Sheet->FindMatrix(name) : -1;
    if (offset >= 0)
        value = m_Sheet->GetMatrix(offset);
    return offset >= 0;
}

// Unlike the float lookup, this overwrites value even when it returns false; it then holds texture
// 0. The sheet goes in the material's place with no global one, and success is read from the
// location.
bool PropertySheetValues::FindTexture(int32_t name, ShaderTextureValue& value) const
{
    uint64_t location = kPropertyLocationNotFound;
    value = GetTextureProperty(m_Device, m_Sheet, nullptr, name, kTexDimAny, location);
    return location != kPropertyLocationNotFound;
}

bool PropertySheetValues::FindBuffer(int32_t name, int32_t& value) const
{
    uint64_t location = kPropertyLocationNotFound;
    value = GetBufferProperty(m_Sheet, nullptr, name, location);
    return location != kPropertyLocationNotFound;
}

// The key depends on the resolved values, not on the sheets they come from, so two materials with
// equal values share it. Values are hashed in list order, so the list must keep the same order
// between calls. An empty list gives 0.
int32_t ComputeStateValuesHash(const GfxDevice& device, const int32_t* properties, size_t count,
                               const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (count == 0)
        return 0;
    float stackValues[kStackHashBytes / sizeof(float)];
    std::unique_ptr<float[]> heapValues;
    float* values = stackValues;
    if (count * sizeof(float) > kStackHashBytes)
    {
        heapValues.reset(new float[count]);
        values = heapValues.get();
    }
    for (size_t index = 0; index < count; ++index)
    {
        uint64_t location = kPropertyLocationNotFound;
        values[index] = GetFloatProperty(device, material, global, properties[index], location);
    }
    return int32_t(MurmurHash2A(values, uint32_t(count * sizeof(float)), kStateHashSeed));
}

// Resolves the pass's values and stores one set of device objects under the key. A later call with
// the same key does nothing, even if the sheets have changed, so a key must stand for one set of
// values.
void PassState::CreateStateObjects(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global)
{
    if (FindEntry(key))
        return;
    // A bound value ignores the constant stored beside it, so a property found in neither sheet
    // gives 0: a write mask of 15 bound to a missing property resolves to 0.
    auto resolve = [&](const BoundFloat& bound) {
        uint64_t location = kPropertyLocationNotFound;
        return bound.property == -1 ? bound.value : GetFloatProperty(device, material, global, bound.property, location);
    };
    GfxBlendState blend;
    blend.renderTargetWriteMask = uint32_t(TruncateClamped(resolve(colorWriteMask), 15));
    // Clamping happens before the narrowing to a byte, so a factor of 300 ends as 10 instead of
    // wrapping to 44.
    blend.srcBlend = uint8_t(TruncateClamped(resolve(srcColor), 10));
    blend.dstBlend = uint8_t(TruncateClamped(resolve(dstColor), 10));
    blend.srcBlendAlpha = uint8_t(TruncateClamped(resolve(srcAlpha), 10));
    blend.dstBlendAlpha = uint8_t(TruncateClamped(resolve(dstAlpha), 10));
    blend.blendOp = uint8_t(TruncateClamped(resolve(colorOperation), 35));
    blend.blendOpAlpha = uint8_t(TruncateClamped(resolve(alphaOperation), 35));
    blend.alphaToMask = resolve(alphaToMask) != 0.0f;

    GfxDepthState depth;
    depth.depthWrite = resolve(depthWrite) != 0.0f;
    depth.depthFunc = uint8_t(TruncateClamped(resolve(depthComparison), 8));

    GfxRasterState raster;
    // Must be resolved before the stencil part, which picks its face sets by the cull mode.
    raster.cullMode = TruncateClamped(resolve(cullMode), 2);
    // The constant bias loses its fraction, 1.7 becoming 1, while the slope bias stays a float.
    raster.depthBias = int32_t(resolve(depthBias));
    raster.slopeScaledDepthBias = resolve(slopeDepthBias);

    GfxStencilState stencil;
    // The masks are not clamped: the narrowing keeps the low eight bits, so 255 stays 255 and 256
    // becomes 0.
    stencil.readMask = uint8_t(int32_t(resolve(stencilReadMask)));
    stencil.writeMask = uint8_t(int32_t(resolve(stencilWriteMask)));
    const StencilFaceValues* front = &stencilFront;
    const StencilFaceValues* back = &stencilBack;
    // A generic set at its defaults is ignored and both faces use their own sets. With a
    // non-default one and cull mode 2, the front takes the generic set and the back keeps
    // stencilBack.
    if (!IsDefaultFaceSet(stencilGeneric))
    {
        // Culled faces keep their own set; visible ones take the generic set.
        front = raster.cullMode == 1 ? &stencilFront : &stencilGeneric;
        back = raster.cullMode == 2 ? &stencilBack : &stencilGeneric;
    }
    // A default set leaves the face as GfxStencilState made it and does not turn the stencil on;
    // one non-default face is enough to enable it.
    auto convertFace = [&](const StencilFaceValues& values, GfxStencilFaceState& face) {
        if (IsDefaultFaceSet(values))
            return;
        face.func = uint8_t(TruncateClamped(resolve(values.comparison), 8));
        face.pass = uint8_t(TruncateClamped(resolve(values.pass), 7));
        face.fail = uint8_t(TruncateClamped(resolve(values.fail), 7));
        face.zFail = uint8_t(TruncateClamped(resolve(values.depthFail), 7));
        stencil.stencilEnable = 1;
    };
    convertFace(*front, stencil.front);
    convertFace(*back, stencil.back);

    PassStateObjects entry;
    entry.key = key;
    entry.blend = device.CreateBlendState(blend);
    entry.depth = device.CreateDepthState(depth);
    entry.raster = device.CreateRasterState(raster);
    entry.stencil = device.CreateStencilState(stencil);
    // Adding an entry may move the others, so a pointer from FindEntry must not be kept across
    // this call.
    m_StateObjects.push_back(entry);
}

// Lists the properties the state objects depend on and adds them to the shader's list, which keeps
// what it already holds. A property missing from the shader's defaults sets the flag that makes
// ApplyState key by value.
void PassState::CollectStateProperties(const ShaderPropertySheet& shaderDefaults,
                                       std::vector<int32_t>& shaderStateProperties)
{
    m_ReferencedProperties.clear();
    m_HasUndeclaredReferences = false;
    // The stencil reference is absent because it is not part of a state object: ApplyState
    // resolves it anew each time.
    const BoundFloat* values[] = {
        &srcColor, &dstColor, &srcAlpha, &dstAlpha, &colorWriteMask, &alphaToMask, &colorOperation, &alphaOperation,
        &depthWrite, &depthComparison, &cullMode, &depthBias, &slopeDepthBias, &stencilReadMask, &stencilWriteMask,
        &stencilGeneric.comparison, &stencilGeneric.pass, &stencilGeneric.fail, &stencilGeneric.depthFail,
        &stencilFront.comparison, &stencilFront.pass, &stencilFront.fail, &stencilFront.depthFail,
        &stencilBack.comparison, &stencilBack.pass, &stencilBack.fail, &stencilBack.depthFail,
    };
    for (const BoundFloat* value : values)
    {
        const int32_t property = value->property;
        if (property == -1 || IsBuiltinProperty(property))
            continue;
        // Kept in order of first use and without duplicates; ComputeStateValuesHash sees the
        // values in this order.
        if (std::find(m_ReferencedProperties.begin(), m_ReferencedProperties.end(), property) ==
            m_ReferencedProperties.end())
            m_ReferencedProperties.push_back(property);
        if (shaderDefaults.FindFloat(property) < 0)
            m_HasUndeclaredReferences = true;
    }
    for (int32_t property : m_ReferencedProperties)
        if (std::find(shaderStateProperties.begin(), shaderStateProperties.end(), property) ==
            shaderStateProperties.end())
            shaderStateProperties.push_back(property);
}

const PassStateObjects* PassState::FindEntry(int32_t key) const
{
    for (const PassStateObjects& entry : m_StateObjects)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

void PassState::ApplyState(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                           const PassApplyContext& context)
{
    const ShaderPropertySheet* global = &context.globalSheet;
    // With undeclared references the caller's key is replaced by a hash of the resolved values,
    // and an entry is made on first use. A changed value thus leads to its own entry instead of
    // reusing an outdated one.
    if (m_HasUndeclaredReferences)
    {
        key = ComputeStateValuesHash(device, m_ReferencedProperties.data(), m_ReferencedProperties.size(), material,
                                     global);
        CreateStateObjects(device, key, material, global);
    }
    const PassStateObjects* entry = FindEntry(key);
    // An unknown key falls back to the first entry, so the state of another key is applied rather
    // than none.
    if (!entry && !m_StateObjects.empty())
        entry = &m_StateObjects.front();
    // Without state objects nothing is sent, not even the stencil reference.
    if (!entry)
        return;
    device.SetBlendState(entry->blend);
    device.SetDepthState(entry->depth);
    device.SetRasterState(entry->raster);
    uint64_t location = kPropertyLocationNotFound;
    const int32_t reference = int32_t(stencilReference.property == -1
                                          ? stencilReference.value
                                          : GetFloatProperty(device, material, global, stencilReference.property, location));
    // Without applyStencil the entry's stencil object is left out and just the reference value
    // reaches the device.
    if (context.applyStencil)
        device.SetStencilState(entry->stencil, reference);
    else
        device.SetStencilRefBits(reference);
}

// Gives back the references that SetProgram took.
PassState::~PassState()
{
    for (Program* program : m_Programs)
        if (program)
            program->Release(kMemShader);
}

namespace
{
void AddUnique(std::vector<ShaderKeywordSet>& sets, const std::vector<ShaderKeywordSet>& added)
{
    for (const ShaderKeywordSet& set : added)
        if (std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
}

// The first variant of each stage of the error shader's first pass, or nothing.
bool SelectErrorShader(SelectedSubPrograms& selected)
{
    // Cleared before the early return, so a failure leaves all stages null and nothing of an
    // earlier selection survives.
    std::fill(std::begin(selected), std::end(selected), nullptr);
    ShaderAssetHooks* hooks = GetShaderAssetHooks();
    RuntimeShader* errorShader = hooks ? hooks->GetErrorShader() : nullptr;
    const SubShader* subShader = errorShader ? errorShader->GetActiveSubShader() : nullptr;
    if (!subShader || subShader->GetPassCount() == 0)
        return false;
    const PassState& state = subShader->GetPass(0).GetState();
    for (int32_t stage = 0; stage < kStageCount; ++stage)
    {
        Program* program = state.GetProgram(stage);
        if (!program || program->GetSubProgramCount() == 0)
            continue;
        // Variant 0 is taken without matching keywords. This path bypasses GetMatchingSubProgram,
        // so the GPU program is created here if needed.
        selected[stage] = &program->GetSubProgram(0);
        selected[stage]->CreateGpuProgramIfNeeded();
    }
    return true;
}
} // namespace

// Takes a reference of its own, so the caller may release its one afterwards. An invalid program
// is not stored: the stage keeps what it had and the pass is marked invalid.
void PassState::SetProgram(int32_t stage, Program* program)
{
    if (!program)
        return;
    if (!program->IsValid())
    {
        invalid = true;
        return;
    }
    // Retain comes before the release so that setting the same program again cannot drop its last
    // reference.
    program->Retain();
    if (m_Programs[stage])
        m_Programs[stage]->Release(kMemShader);
    m_Programs[stage] = program;
    AddUnique(m_AvoidedKeywordSets, program->GetFailedKeywordSets());
    program->UpdateShadowKeywordsFlag();
}

// A keyword set that failed in one stage is removed from all of them, and the pass becomes invalid
// if that leaves a program invalid.
void PassState::RemoveAvoidedVariants()
{
    if (m_AvoidedKeywordSets.empty())
        return;
    for (Program* program : m_Programs)
    {
        if (!program)
            continue;
        program->RemoveSubProgramsMatching(m_AvoidedKeywordSets);
        if (!program->IsValid())
            invalid = true;
    }
}

// Picks a variant per stage for the requested keywords and turns to the error shader when that
// does not work out. A failure is recorded in all programs and selection starts over, so that the
// stages do not mix choices from before and after it.
void PassState::SelectSubPrograms(RuntimeShader* shader, const PassApplyContext& context,
                                  SelectedSubPrograms& selected)
{
    const ShaderKeywordSet& requested = context.keywords;
    int32_t failures = 0;
    for (int32_t stage = 0; stage < kStageCount; ++stage)
    {
        selected[stage] = nullptr;
        if (!m_Programs[stage])
            continue;
        ShaderKeywordSet chosen;
        SelectionStatus status = SelectionStatus::Ordinary;
        selected[stage] = m_Programs[stage]->GetMatchingSubProgram(requested, chosen, status);
        if (status != SelectionStatus::Failed)
            continue;
        for (Program* program : m_Programs)
        {
            if (!program)
                continue;
            program->AddFailedKeywordSet(requested);
            program->AddFailedKeywordSet(chosen);
        }
        std::fill(std::begin(selected), std::end(selected), nullptr);
        // The loop's increment turns -1 into 0, so all stages are selected again.
        // kMaxSelectionFailures bounds the restarts.
        if (++failures < kMaxSelectionFailures)
            stage = -1;
    }
    if (failures > 0)
    {
        for (Program* program : m_Programs)
            if (program)
                AddUnique(m_AvoidedKeywordSets, program->GetFailedKeywordSets());
        RemoveAvoidedVariants();
    }
    // A combined fragment half relies on the text held by the vertex stage, so it cannot stand
    // alone.
    const bool missingVertexHalf = !selected[kStageVertex] && selected[kStageFragment] &&
                                   selected[kStageFragment]->IsCombinedHalf();
    // The selection stands if the failures stayed below the limit, none of them left the pass
    // invalid and no vertex half is missing.
    if (failures < kMaxSelectionFailures && !(failures > 0 && invalid) && !missingVertexHalf)
        return;
    // Without an error shader all stages are left null. Without a shader object the error shader
    // is still used, but nothing is queued.
    if (!SelectErrorShader(selected) || !shader)
        return;
    // Not null here: SelectErrorShader succeeded, and it gets its shader from these hooks.
    ShaderAssetHooks* hooks = GetShaderAssetHooks();
    if (failures > 0)
        hooks->QueueForRevalidation(*shader);
    else
        hooks->QueueForReplacement(*shader);
}

namespace
{
// Appends the variant's resolved parameter values (material sheet, global sheet, built-ins).
void AppendSubProgramValues(const GfxDevice& device, SubProgram& subProgram, const PropertySheetValues& material,
                            const PropertySheetValues& global, std::vector<uint8_t>& values)
{
    GpuProgramParameters& parameters = subProgram.GetParameters();
    if (parameters.GetState() != GpuProgramParameters::kStateReady)
        parameters.MakeReady();
    bool texturesNeedResolve = false;
    parameters.PrepareValues(&material, &global, device.GetBuiltinValues(), values, 0, nullptr, texturesNeedResolve);
}
} // namespace

// Appends the stages' values to one shared buffer and hands out pointers into it, which hold only
// until the buffer grows or is destroyed. Stages without a GPU program get null in all three
// arrays.
void WriteShaderParameterBuffers(std::vector<uint8_t>& buffer, GpuProgram* programs[kStageCount],
                                 const GpuProgramParameters* parameters[kStageCount],
                                 const uint8_t* values[kStageCount], const SelectedSubPrograms& stagePrograms,
                                 const GfxDevice& device, const PropertySheetValues& material,
                                 const PropertySheetValues& global)
{
    // Offsets come first because appending a later stage may reallocate the buffer. If the first
    // stage writes 64 bytes into an empty buffer, the next one's offset is 64, and both pointers
    // are formed once the buffer has its final size.
    size_t offsets[kStageCount] = {};
    for (int32_t stage = 0; stage < kStageCount; ++stage)
    {
        SubProgram* subProgram = stagePrograms[stage];
        programs[stage] = subProgram ? subProgram->GetGpuProgram() : nullptr;
        parameters[stage] = nullptr;
        values[stage] = nullptr;
        if (!programs[stage])
            continue;
        offsets[stage] = buffer.size();
        parameters[stage] = &subProgram->GetParameters();
        AppendSubProgramValues(device, *subProgram, material, global, buffer);
    }
    for (int32_t stage = 0; stage < kStageCount; ++stage)
        if (programs[stage])
            values[stage] = buffer.data() + offsets[stage];
}

// Hashes the pass pointer, the keywords and the resolved values of the matching variants. The
// address makes the result meaningless outside this process. Unlike SelectSubPrograms, this does
// not record selection failures.
int32_t PassState::ComputeProgramParametersHash(const GfxDevice& device, const void* pass,
                                                const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                                                const ShaderPropertySheet* global) const
{
    std::vector<uint8_t> bytes(sizeof(pass) + sizeof(keywords.words));
    std::memcpy(bytes.data(), &pass, sizeof(pass));
    std::memcpy(bytes.data() + sizeof(pass), keywords.words, sizeof(keywords.words));
    const PropertySheetValues materialValues(device, material);
    const PropertySheetValues globalValues(device, global);
    for (Program* program : m_Programs)
    {
        if (!program)
            continue;
        ShaderKeywordSet chosen;
        SelectionStatus status = SelectionStatus::Ordinary;
        if (SubProgram* subProgram = program->GetMatchingSubProgram(keywords, chosen, status))
            AppendSubProgramValues(device, *subProgram, materialValues, globalValues, bytes);
    }
    return int32_t(MurmurHash2A(bytes.data(), uint32_t(bytes.size()), kStateHashSeed));
}

// Returns the vertex variant's channel assignments, which the caller needs for drawing, or null
// when no vertex variant was selected. They may belong to the error shader.
const ChannelAssignments* PassState::Apply(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                           const PassApplyContext& context, RuntimeShader* shader)
{
    SelectedSubPrograms selected;
    SelectSubPrograms(shader, context, selected);
    const PropertySheetValues materialValues(device, material);
    const PropertySheetValues globalValues(device, &context.globalSheet);
    // Clearing keeps the vector's capacity for the next apply. The value pointers below refer to
    // this member, so they go stale when Apply runs again.
    m_ValuesScratch.clear();
    GpuProgram* programs[kStageCount];
    const GpuProgramParameters* parameters[kStageCount];
    const uint8_t* values[kStageCount];
    WriteShaderParameterBuffers(m_ValuesScratch, programs, parameters, values, selected, device, materialValues,
                                globalValues);
    // A threadable device takes all stages in one call, null entries included; otherwise the
    // stages that have a program are applied one by one.
    if (device.IsThreadable())
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, parameters, values);
    else
    {
        for (int32_t stage = 0; stage < kStageCount; ++stage)
            if (programs[stage])
                programs[stage]->ApplyGpuProgram(*parameters[stage], values[stage]);
    }
    ApplyState(device, key, material, context);
    return selected[kStageVertex] ? &selected[kStageVertex]->GetChannels() : nullptr;
}

// Judges only the first entry's blend description against the device's capabilities. A valid pass
// without state objects counts as supported, since there is nothing to test.
bool PassState::IsBlendSupported() const
{
    if (invalid || m_StateObjects.empty() || !m_StateObjects.front().blend)
        return !invalid;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxBlendState& blend = m_StateObjects.front().blend->sourceState;
    // The side matters: 2 is tested only as a destination factor and 3 only as a source factor.
    const bool colorFactors = blend.dstBlend == 2 || blend.dstBlend == 4 || blend.srcBlend == 3 || blend.srcBlend == 6;
    if (colorFactors && !caps.hasFullBlendFactors)
        return false;
    if (!caps.hasSeparateAlphaBlend && (blend.srcBlendAlpha != blend.srcBlend || blend.blendOpAlpha != blend.blendOp ||
                                        blend.dstBlendAlpha != blend.dstBlend))
        return false;
    // Colour and alpha are tested alike, so colour operation 0 with alpha operation 3 still needs
    // hasBlendMinMax.
    for (uint8_t operation : {blend.blendOp, blend.blendOpAlpha})
    {
        if ((operation == 1 || operation == 2) && !caps.hasBlendSubtract)
            return false;
        if ((operation == 3 || operation == 4) && !caps.hasBlendMinMax)
            return false;
    }
    if (blend.blendOp >= 5 && blend.blendOp <= 20 && !caps.hasBlendLogicOps)
        return false;
    // Operations from 21 up must be equal for colour and alpha: 21 with alpha 0 fails even with
    // hasAdvancedBlend. The test after this one catches the reverse, colour 0 with alpha 21.
    if (blend.blendOp >= 21 && (!caps.hasAdvancedBlend || blend.blendOpAlpha != blend.blendOp))
        return false;
    if (blend.blendOpAlpha >= 21 && blend.blendOpAlpha != blend.blendOp)
        return false;
    return true;
}
} // namespace ShaderLang

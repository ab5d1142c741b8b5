/*
 * Turns recorded shader-value locations into patches and writes fresh values over them before a
 * replay. Preparing a stage reports where its values sit; AddDisplayListPatches shifts those
 * offsets to the stage's place in the recording. At a call, values are either written straight
 * into the commands by PatchInPlace, or evaluated into a separate buffer and copied in later by
 * ApplyPatchValues. Both routes share EvaluatePatch, so they give the same bytes, and both walk
 * the patches in stored order with the fixed size of each kind.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
// Built-in identifiers carry their kind in the top two bits and their index below.
constexpr uint32_t kBuiltinKindMask = 0xC0000000u;

// The name -1 has both top bits set and would pass the mask test, so it is ruled out first.
// 0x40000003 is built-in, 3 is a sheet property.
bool IsBuiltin(int32_t name)
{
    return name != -1 && (uint32_t(name) & kBuiltinKindMask) != 0;
}

// Drops the kind bits: 0x80000002 gives 2. The result is not checked against any table, so callers
// compare it with the table's count before indexing.
uint32_t BuiltinNumber(int32_t name)
{
    return uint32_t(name) & ~kBuiltinKindMask;
}

// Copies bytes rather than assigning through a cast pointer, since a value may sit at an offset in
// the commands that does not suit T's alignment.
template <class T>
void Store(uint8_t* destination, const T& value)
{
    std::memcpy(destination, &value, sizeof(T));
}

// Writes one value of the kind's size, taken from the built-ins, else from the sheet, else the
// kind's default. Something is written even when nothing is found, because the commands still hold
// the value of the previous play.
void EvaluatePatch(DisplayListPatchKind kind, const DisplayListPatch& patch, const ShaderPropertyValues* sheet,
                   const BuiltinValuesBlock& builtins, uint8_t* destination)
{
    // Buffer names are looked up in the sheet whatever their top bits are; there is no built-in
    // source for them.
    const bool builtin = kind != kPatchBuffer && IsBuiltin(patch.name);
    const uint32_t number = BuiltinNumber(patch.name);
    switch (kind)
    {
    case kPatchFloat:
    {
        float value = 0.0f;
        // A built-in float is the x of a built-in vector. An index past the table reads as zero
        // instead of reaching beyond the array.
        if (builtin)
            value = number < uint32_t(kBuiltinVectorCount) ? builtins.vectors[number].x : 0.0f;
        else if (!sheet || !sheet->FindFloat(patch.name, value))
            value = 0.0f;
        Store(destination, value);
        break;
    }
    case kPatchVector:
    {
        Vector4Values value;
        if (builtin)
            value = number < uint32_t(kBuiltinVectorCount) ? builtins.vectors[number] : Vector4Values();
        else if (!sheet || !sheet->FindVector(patch.name, value))
            value = Vector4Values();
        Store(destination, value);
        break;
    }
    case kPatchMatrix:
    {
        Matrix4x4f value = Matrix4x4f::identity;
        if (builtin)
            value = number < uint32_t(kBuiltinMatrixCount) ? builtins.matrices[number] : Matrix4x4f::identity;
        else if (!sheet || !sheet->FindMatrix(patch.name, value))
            value = Matrix4x4f::identity;
        Store(destination, value);
        break;
    }
    case kPatchTexture:
    {
        // A sheet texture the recording did not find is not searched again: no binding at all.
        GfxTextureBinding binding{0, 0, 0};
        // Only textures consult valueOffset here; the other kinds search the sheet by name
        // whatever it says. Once past this test, unit and sampler are kept even if the lookup now
        // fails, which leaves texture 0 bound there.
        if (builtin || patch.valueOffset >= 0)
        {
            binding.unit = patch.bindingWord1;
            binding.samplerIndex = patch.bindingWord2;
            ShaderTextureValue value;
            if (builtin)
                binding.texture = number < uint32_t(kBuiltinTextureCount) ? builtins.textures[number].texture : 0;
            else if (sheet && sheet->FindTexture(patch.name, value))
                binding.texture = value.texture;
        }
        Store(destination, binding);
        break;
    }
    case kPatchBuffer:
    {
        int32_t value = 0;
        if (!sheet || !sheet->FindBuffer(patch.name, value))
            value = 0;
        Store(destination, value);
        break;
    }
    case kPatchKindCount: break;
    }
}
}  // namespace

void AddDisplayListPatches(DisplayListPatches& patches, const GpuProgramPatchLists& stagePatches,
                           int64_t valuesOffset)
{
    // The order must follow DisplayListPatchKind, since the loop index is used both to pick the
    // list and to file the patch.
    const std::vector<GpuProgramValuePatch>* lists[kPatchKindCount] = {
        &stagePatches.floats, &stagePatches.vectors, &stagePatches.matrices, &stagePatches.textures,
        &stagePatches.buffers};
    for (int32_t kind = 0; kind < kPatchKindCount; ++kind)
        for (const GpuProgramValuePatch& reported : *lists[kind])
        {
            DisplayListPatch patch{};
            patch.name = reported.name;
            // Leaves three forms: the index for a built-in, 0 for a property found in the second
            // sheet, -1 for any other source. For textures the -1 later suppresses the binding.
            if (reported.source == kPropertyFromBuiltin)
                patch.valueOffset = int32_t(BuiltinNumber(reported.name));
            else
                patch.valueOffset = reported.source == kPropertyFromSecondSheet ? 0 : -1;
            patch.dataOffset = valuesOffset + int64_t(reported.offset);
            patch.bindingWord1 = reported.unit;
            patch.bindingWord2 = reported.samplerIndex;
            patches[size_t(kind)].push_back(patch);
        }
}

ThreadedDisplayList::ThreadedDisplayList(const uint8_t* commands, int32_t size,
                                         std::vector<ThreadedDisplayList*> called, DisplayListPatches patches,
                                         const DisplayListShaderState& shaderState)
    : m_Commands(commands, commands + size), m_Called(std::move(called)), m_Patches(std::move(patches)),
      m_ShaderState(shaderState)
{
    // Each called list is retained here and released once in the destructor, so it outlives every
    // recording that names it.
    for (ThreadedDisplayList* list : m_Called)
        list->Retain();
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_Called)
        list->Release(kMemGfxDevice);
}

// Two floats and one matrix need 2 * 4 + 64 = 72 bytes.
uint32_t ThreadedDisplayList::GetPatchValuesSize() const
{
    uint32_t size = 0;
    for (int32_t kind = 0; kind < kPatchKindCount; ++kind)
        size += uint32_t(m_Patches[size_t(kind)].size()) * kPatchValueSizes[kind];
    return size;
}

// The destination must have room for the kind's patch count times its value size. Values are
// packed without gaps, in the order ApplyPatchValues reads them back.
void ThreadedDisplayList::EvaluatePatches(DisplayListPatchKind kind, const ShaderPropertyValues* sheet,
                                          const BuiltinValuesBlock& builtins, uint8_t* destination) const
{
    for (const DisplayListPatch& patch : m_Patches[size_t(kind)])
    {
        EvaluatePatch(kind, patch, sheet, builtins, destination);
        destination += kPatchValueSizes[kind];
    }
}

// The sign is tested before the offset is made unsigned, and the sum is taken in 64 bits so that
// it cannot wrap. With 80 bytes of commands, 16 bytes at offset 72 would end at 88, so the answer
// is null.
uint8_t* ThreadedDisplayList::ValueAt(const DisplayListPatch& patch, uint32_t size)
{
    const bool inside = patch.dataOffset >= 0 && uint64_t(patch.dataOffset) + size <= m_Commands.size();
    return inside ? m_Commands.data() + patch.dataOffset : nullptr;
}

void ThreadedDisplayList::PatchInPlace(const ShaderPropertyValues* sheet, const BuiltinValuesBlock& builtins)
{
    for (int32_t kind = 0; kind < kPatchKindCount; ++kind)
        for (const DisplayListPatch& patch : m_Patches[size_t(kind)])
            if (uint8_t* value = ValueAt(patch, kPatchValueSizes[kind]))
                EvaluatePatch(DisplayListPatchKind(kind), patch, sheet, builtins, value);
}

void ThreadedDisplayList::ApplyPatchValues(DisplayListPatchKind kind, const uint8_t* values)
{
    const uint32_t size = kPatchValueSizes[kind];
    for (const DisplayListPatch& patch : m_Patches[size_t(kind)])
    {
        if (uint8_t* value = ValueAt(patch, size))
            std::memcpy(value, values, size);
        // Advances even when the value was not written: EvaluatePatches produced one for that
        // patch too, and the following ones would otherwise be read from the wrong place.
        values += size;
    }
}

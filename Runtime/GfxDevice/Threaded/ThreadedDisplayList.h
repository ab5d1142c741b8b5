#pragma once
// A recorded stretch of device commands that the worker replays as often as it is called. The
// list owns a copy of the recording (which ends with the end-of-list command) and a reference
// to each list it calls; the caller's reference and the one each call adds while the worker
// plays it keep it alive. Shader values that came from the call's property sheet or from the
// built-in values are patched before every play: each patch names where its value sits in the
// commands, and each call evaluates the patches afresh.
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Threads/ThreadSharedObject.h"

struct BuiltinValuesBlock;
struct GpuProgramPatchLists;
class ShaderPropertyValues;

enum DisplayListPatchKind : int32_t
{
    kPatchFloat = 0,
    kPatchVector = 1,
    kPatchMatrix = 2,
    kPatchTexture = 3,
    kPatchBuffer = 4,
    kPatchKindCount = 5,
};

// The bytes a patch of the kind writes: a float, four floats, a 4x4 matrix, a texture binding,
// a buffer value.
constexpr uint32_t kPatchValueSizes[kPatchKindCount] = {4, 16, 64, 12, 4};

struct DisplayListPatch
{
    // A sheet property: 0 or more when the sheet had it at recording (it is looked up by name
    // at every call), negative when it had not. A built-in parameter: its index.
    int32_t valueOffset;
    // The property identifier; a built-in one has one of the top two bits set.
    int32_t name;
    // Where the value is written in the list's commands.
    int64_t dataOffset;
    // Texture patches: the unit and sampler of the binding.
    int32_t bindingWord1;
    int32_t bindingWord2;
};

// The patches of one recording, by kind.
using DisplayListPatches = std::array<std::vector<DisplayListPatch>, kPatchKindCount>;

// Appends the patches that preparing a stage's values reported (offsets into the values) for
// values that sit at valuesOffset in the recording.
void AddDisplayListPatches(DisplayListPatches& patches, const GpuProgramPatchLists& stagePatches,
                           int64_t valuesOffset);

// What the list's shader bindings leave behind on the client when it is called.
struct DisplayListShaderState
{
    bool shadersSet = false;
    std::array<bool, 6> stageActive{};
    int32_t stencilRefBits = 0;
};

class ThreadedDisplayList final : public ThreadSharedObject
{
public:
    ThreadedDisplayList(const uint8_t* commands, int32_t size, std::vector<ThreadedDisplayList*> called,
                        DisplayListPatches patches, const DisplayListShaderState& shaderState);
    const uint8_t* GetCommands() const { return m_Commands.data(); }
    int32_t GetSize() const { return int32_t(m_Commands.size()); }
    const DisplayListPatches& GetPatches() const { return m_Patches; }
    const DisplayListShaderState& GetShaderState() const { return m_ShaderState; }

    // The bytes of every patch value, kind after kind.
    uint32_t GetPatchValuesSize() const;
    // Writes the current value of each patch of the kind, one after the other, from the sheet
    // (may be null) and the built-in values.
    void EvaluatePatches(DisplayListPatchKind kind, const ShaderPropertyValues* sheet,
                         const BuiltinValuesBlock& builtins, uint8_t* destination) const;
    // Writes every patch's current value into the commands.
    void PatchInPlace(const ShaderPropertyValues* sheet, const BuiltinValuesBlock& builtins);
    // Writes values EvaluatePatches produced for the kind into the commands.
    void ApplyPatchValues(DisplayListPatchKind kind, const uint8_t* values);

private:
    ~ThreadedDisplayList() override;
    uint8_t* ValueAt(const DisplayListPatch& patch, uint32_t size);

    std::vector<uint8_t> m_Commands;
    std::vector<ThreadedDisplayList*> m_Called;
    DisplayListPatches m_Patches;
    DisplayListShaderState m_ShaderState;
};

/*
 * Creates and destroys the state a controller keeps between frames, writes that state as a
 * relocatable byte image, and checks whether foreign bytes can stand in for it. Writer and checker
 * both take their positions from offsetof, so the image has the layout of the live structs and a
 * changed field affects both. Each pointer is written before the region it leads to, and nested
 * regions are closed before the outer record goes on. The checker compares the image with a live
 * memory of the wanted shape and follows an offset after testing its bounds. Creation gives back
 * partial results through the ordinary destroy functions.
 */
#include "Runtime/Animator/Evaluation/ControllerMemory.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Serialize/Blob/BlobWriter.h"

namespace pelvaro::animation
{
namespace
{
// Zero bytes up to a field's offset in its record, so the image keeps the record's layout.
void PadTo(BlobWriter& writer, uint64_t offset)
{
    // Padding can move forward and never back: if the cursor is already past the offset, nothing
    // happens. Fields must therefore be written in order of rising offset. With a pointer at
    // offset 8 behind a 4-byte count, the cursor stands at 4 and four zero bytes follow.
    while (writer.GetCurrentRegion().cursor < offset)
        writer.Write(uint8_t(0));
}

// Chosen over the template below for float4, as a plain function wins over an equally good
// template. The vector goes out as four separate floats in x, y, z, w order.
void WriteValue(BlobWriter& writer, const float4& value)
{
    writer.Write(value.x), writer.Write(value.y), writer.Write(value.z), writer.Write(value.w);
}

template <class T>
void WriteValue(BlobWriter& writer, const T& value)
{
    writer.Write(value);
}

// The pointer at the cursor, then (when there are elements) the array as a region of its own.
template <class T>
void WriteArray(BlobWriter& writer, const T* elements, uint32_t count)
{
    // An empty or null array gets a null pointer and no region, so the condition here must stay
    // the opposite of the early return below.
    writer.BeginOffsetPtr(count > 0 && elements, nullptr, alignof(T));
    if (count == 0 || !elements)
        return;
    // The region opens straight after its pointer was begun, and the alignment of T applies to its
    // start.
    writer.Push(uint64_t(sizeof(T)) * count, elements, alignof(T));
    for (uint32_t i = 0; i < count; ++i)
    {
        // Keeps element i at i times the element size, even if writing an element took fewer bytes
        // than sizeof(T).
        PadTo(writer, uint64_t(sizeof(T)) * i);
        WriteValue(writer, elements[i]);
    }
    // Goes back to the record that holds the pointer, so the next field lands behind the pointer
    // and not behind the array.
    writer.Pop();
}

// Expects the caller to have begun the pointer that leads to this record.
void WriteStateMachineMemory(BlobWriter& writer, const StateMachineMemory& memory)
{
    writer.Push(sizeof(StateMachineMemory), &memory, alignof(StateMachineMemory));
    writer.Write(memory.m_MotionSetCount);
    PadTo(writer, offsetof(StateMachineMemory, m_MotionSetAutoWeightArray));
    WriteArray(writer, memory.m_MotionSetAutoWeightArray.Get(), memory.m_MotionSetCount);
    // These six ints and the twelve floats after them are written without padding, as each takes
    // four bytes. The lists must keep the order of the struct's fields, or a value would be read
    // back as its neighbour.
    for (int32_t value : {memory.m_CurrentStateIndex, memory.m_NextStateIndex, memory.m_ExitStateIndex,
                          memory.m_TransitionIndex, memory.m_TransitionSourceStateIndex, memory.m_TransitionType})
        writer.Write(value);
    for (float value : {memory.m_CurrentStatePreviousTime, memory.m_NextStatePreviousTime,
                        memory.m_CurrentStateDuration, memory.m_NextStateDuration, memory.m_ExitStateDuration,
                        memory.m_CurrentStateSpeedModifier, memory.m_NextStateSpeedModifier,
                        memory.m_ExitStateSpeedModifier, memory.m_TransitionStartTime, memory.m_TransitionTime,
                        memory.m_TransitionDuration, memory.m_TransitionOffset})
        writer.Write(value);
    // Each flag becomes one byte of exactly 0 or 1, the two values the image check accepts.
    for (bool value : {memory.m_InInterruptedTransition, memory.m_InTransition, memory.m_InDynamicTransition,
                       memory.m_ActiveGotoState, memory.m_FixedTransition})
        writer.Write(uint8_t(value ? 1 : 0));
    writer.Pop();
}

// Pads to both offsets, so the count and the pointer may have other fields or alignment gaps
// before them.
template <class T>
void WriteTypedArray(BlobWriter& writer, uint64_t countOffset, uint64_t arrayOffset, uint32_t count, const T* values)
{
    PadTo(writer, countOffset);
    writer.Write(count);
    PadTo(writer, arrayOffset);
    WriteArray(writer, values, count);
}

// The calls must follow the order of the fields in ValueArray, because padding cannot step back to
// a lower offset.
void WriteValueArray(BlobWriter& writer, const ValueArray& values)
{
    writer.Push(sizeof(ValueArray), &values, alignof(ValueArray));
    WriteTypedArray(writer, offsetof(ValueArray, m_BoolCount), offsetof(ValueArray, m_BoolValues), values.m_BoolCount,
                    values.m_BoolValues.Get());
    WriteTypedArray(writer, offsetof(ValueArray, m_IntCount), offsetof(ValueArray, m_IntValues), values.m_IntCount,
                    values.m_IntValues.Get());
    WriteTypedArray(writer, offsetof(ValueArray, m_FloatCount), offsetof(ValueArray, m_FloatValues),
                    values.m_FloatCount, values.m_FloatValues.Get());
    WriteTypedArray(writer, offsetof(ValueArray, m_PositionCount), offsetof(ValueArray, m_PositionValues),
                    values.m_PositionCount, values.m_PositionValues.Get());
    WriteTypedArray(writer, offsetof(ValueArray, m_QuaternionCount), offsetof(ValueArray, m_QuaternionValues),
                    values.m_QuaternionCount, values.m_QuaternionValues.Get());
    WriteTypedArray(writer, offsetof(ValueArray, m_ScaleCount), offsetof(ValueArray, m_ScaleValues),
                    values.m_ScaleCount, values.m_ScaleValues.Get());
    writer.Pop();
}
} // namespace

void TransferBlobWrite(const ControllerMemory& memory, BlobWriter& writer)
{
    writer.Push(sizeof(ControllerMemory), &memory, alignof(ControllerMemory));
    writer.Write(memory.m_StateMachineCount);
    PadTo(writer, offsetof(ControllerMemory, m_StateMachineMemory));
    // Decides both whether the pointer is null and whether a table follows, so the two cannot
    // disagree.
    const bool hasMachines = memory.m_StateMachineCount > 0 && !memory.m_StateMachineMemory.IsNull();
    writer.BeginOffsetPtr(hasMachines, nullptr, alignof(OffsetPtr<StateMachineMemory>));
    if (hasMachines)
    {
        // The first of two levels: a table of offset pointers, one for each machine. Every
        // machine's record is pushed while the table is still open, and its pop returns to the
        // next table entry.
        writer.Push(uint64_t(sizeof(OffsetPtr<StateMachineMemory>)) * memory.m_StateMachineCount,
                    memory.m_StateMachineMemory.Get(), alignof(OffsetPtr<StateMachineMemory>));
        for (uint32_t m = 0; m < memory.m_StateMachineCount; ++m)
        {
            const StateMachineMemory* machine = memory.m_StateMachineMemory[m].Get();
            // A null machine keeps its table entry as a null pointer, so the machines after it
            // hold their indices.
            writer.BeginOffsetPtr(machine != nullptr, nullptr, alignof(StateMachineMemory));
            if (machine)
                WriteStateMachineMemory(writer, *machine);
        }
        writer.Pop();
    }
    // The table is closed by now, so this offset counts from the start of the ControllerMemory
    // record again.
    PadTo(writer, offsetof(ControllerMemory, m_LayerCount));
    writer.Write(memory.m_LayerCount);
    PadTo(writer, offsetof(ControllerMemory, m_LayerWeights));
    WriteArray(writer, memory.m_LayerWeights.Get(), memory.m_LayerCount);
    writer.BeginOffsetPtr(!memory.m_Values.IsNull(), nullptr, alignof(ValueArray));
    if (!memory.m_Values.IsNull())
        WriteValueArray(writer, *memory.m_Values);
    // Written straight after the pointer with no padding, which relies on m_FirstEval following
    // m_Values in the struct without a gap.
    writer.Write(memory.m_FirstEval);
    writer.Write(uint8_t(memory.m_InPlayback ? 1 : 0));
    writer.Pop();
}

// Gets the size by writing the whole image into a temporary buffer, so it agrees with the writer
// by construction but costs as much as a full write.
uint64_t TransferBlobSize(const ControllerMemory& memory)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BlobWriter writer(bytes, 0, -2);
    TransferBlobWrite(memory, writer);
    return bytes.size();
}

namespace
{
// Reads an image from outside field by field, any alignment, never past its end.
struct MemoryImageReader
{
    const uint8_t* bytes;
    uint64_t size;

    template <class T>
    bool Read(uint64_t at, T& value) const
    {
        // Compares by subtraction, as at + sizeof(T) could wrap round for a huge offset. The first
        // test keeps size - at from going below zero.
        if (at > size || sizeof(T) > size - at)
            return false;
        // Copies the bytes because the address may not be aligned for T.
        std::memcpy(&value, bytes + at, sizeof(T));
        return true;
    }
    // The image offset of the count elements the offset pointer at `at` leads to.
    bool Array(uint64_t at, uint64_t count, uint64_t elementSize, uint64_t alignment, uint64_t& target) const
    {
        int64_t offset = 0;
        if (!Read(at, offset))
            return false;
        // With no elements the stored offset is ignored and target is 0, so a caller must not read
        // there.
        target = 0;
        if (count == 0)
            return true;
        // An offset counts from the place of the pointer itself and may be negative. For a pointer
        // at 16 in an image of 100 bytes it may run from -16 to 83, without 0, which means null.
        if (offset == 0 || offset < -int64_t(at) || offset >= int64_t(size - at))
            return false;
        target = uint64_t(int64_t(at) + offset);
        // Divides the room left instead of multiplying the count, so a large count cannot
        // overflow. With 84 bytes left and 4-byte elements, 21 fit and 22 do not. Alignment is
        // measured from the image's start, which is enough because the image itself lies at a
        // 16-byte boundary.
        return target % alignment == 0 && count <= (size - target) / elementSize;
    }
    // A bool whose byte is neither 0 nor 1 is undefined to read in C++, so such a byte must be
    // refused before the image is used in place.
    bool Flag(uint64_t at) const
    {
        uint8_t value = 0;
        return Read(at, value) && value <= 1;
    }
    // Asks for equality, not an upper limit: the array checks use the shape's count, and later
    // readers use the one in the image.
    bool Count(uint64_t at, uint32_t expected) const
    {
        uint32_t value = 0;
        return Read(at, value) && value == expected;
    }
};

// Takes the offset of a record that the caller has already found to lie wholly inside the image.
bool MachineImageFits(const MemoryImageReader& image, uint64_t at, const StateMachineMemory& shape)
{
    uint64_t weights = 0;
    if (!image.Count(at + offsetof(StateMachineMemory, m_MotionSetCount), shape.m_MotionSetCount) ||
        !image.Array(at + offsetof(StateMachineMemory, m_MotionSetAutoWeightArray), shape.m_MotionSetCount,
                     sizeof(float), alignof(float), weights))
        return false;
    // Steps one byte at a time over the six flags, so they must stay adjacent bools in the struct.
    // A wider field or a gap between them would be tested as a flag too.
    for (uint64_t flag = offsetof(StateMachineMemory, m_InInterruptedTransition);
         flag <= offsetof(StateMachineMemory, m_SlotSwapPending); ++flag)
        if (!image.Flag(at + flag))
            return false;
    return true;
}

bool ValuesImageFits(const MemoryImageReader& image, uint64_t at, const ValueArray& shape)
{
    // One row for each typed array, so a type added to ValueArray needs a row here as well as a
    // call in the writer.
    struct Typed
    {
        uint64_t countOffset, arrayOffset, elementSize, alignment;
        uint32_t count;
    };
    const Typed arrays[] = {
        {offsetof(ValueArray, m_BoolCount), offsetof(ValueArray, m_BoolValues), 1, 1, shape.m_BoolCount},
        {offsetof(ValueArray, m_IntCount), offsetof(ValueArray, m_IntValues), 4, 4, shape.m_IntCount},
        {offsetof(ValueArray, m_FloatCount), offsetof(ValueArray, m_FloatValues), 4, 4, shape.m_FloatCount},
        {offsetof(ValueArray, m_PositionCount), offsetof(ValueArray, m_PositionValues), sizeof(float4),
         alignof(float4), shape.m_PositionCount},
        {offsetof(ValueArray, m_QuaternionCount), offsetof(ValueArray, m_QuaternionValues), sizeof(float4),
         alignof(float4), shape.m_QuaternionCount},
        {offsetof(ValueArray, m_ScaleCount), offsetof(ValueArray, m_ScaleValues), sizeof(float4), alignof(float4),
         shape.m_ScaleCount},
    };
    for (const Typed& typed : arrays)
    {
        // Filled by the check and not used further: what matters is that the elements fit, not
        // where they are.
        uint64_t target = 0;
        if (!image.Count(at + typed.countOffset, typed.count) ||
            !image.Array(at + typed.arrayOffset, typed.count, typed.elementSize, typed.alignment, target))
            return false;
    }
    return true;
}
} // namespace

bool ControllerMemoryImageFits(const void* bytes, uint64_t size, const ControllerMemory& shape)
{
    const MemoryImageReader image{static_cast<const uint8_t*>(bytes), size};
    // The null and size tests come first, as the reads after them copy from bytes.
    if (!bytes || size < sizeof(ControllerMemory) ||
        !image.Count(offsetof(ControllerMemory, m_StateMachineCount), shape.m_StateMachineCount) ||
        !image.Count(offsetof(ControllerMemory, m_LayerCount), shape.m_LayerCount) ||
        !image.Flag(offsetof(ControllerMemory, m_InPlayback)))
        return false;
    uint64_t machines = 0;
    if (!image.Array(offsetof(ControllerMemory, m_StateMachineMemory), shape.m_StateMachineCount,
                     sizeof(OffsetPtr<StateMachineMemory>), alignof(OffsetPtr<StateMachineMemory>), machines))
        return false;
    for (uint32_t m = 0; m < shape.m_StateMachineCount; ++m)
    {
        const StateMachineMemory* machineShape = shape.m_StateMachineMemory[m].Get();
        // Each table entry is itself an offset pointer, and its offset counts from its own
        // position in the table, not from the table's start.
        const uint64_t pointer = machines + uint64_t(m) * sizeof(OffsetPtr<StateMachineMemory>);
        uint64_t machine = 0;
        // Asking for one element makes a null entry fail, since Array lets a null pointer pass for
        // a count of 0 alone. The machine's own fields are looked at once its whole record is
        // known to fit.
        if (!machineShape ||
            !image.Array(pointer, 1, sizeof(StateMachineMemory), alignof(StateMachineMemory), machine) ||
            !MachineImageFits(image, machine, *machineShape))
            return false;
    }
    uint64_t weights = 0;
    if (!image.Array(offsetof(ControllerMemory, m_LayerWeights), shape.m_LayerCount, sizeof(float), alignof(float),
                     weights))
        return false;
    uint64_t values = 0;
    // A shape without values needs a null pointer in the image too, or the bytes would offer an
    // array that nothing has checked.
    if (shape.m_Values.IsNull())
    {
        int64_t offset = 0;
        return image.Read(offsetof(ControllerMemory, m_Values), offset) && offset == 0;
    }
    return image.Array(offsetof(ControllerMemory, m_Values), 1, sizeof(ValueArray), alignof(ValueArray), values) &&
           ValuesImageFits(image, values, *shape.m_Values);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>();
    if (!memory)
        return nullptr;
    float* weights = allocator.ConstructArray<float>(stateMachine.m_MotionSetCount);
    // A null result counts as failure when there was something to allocate; a machine without
    // motion sets goes on with no array.
    if (stateMachine.m_MotionSetCount > 0 && !weights)
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    memory->m_MotionSetCount = stateMachine.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(weights);
    memory->m_CurrentStateIndex = int32_t(stateMachine.m_DefaultState);
    return memory;
}

// Takes null, so a table entry whose machine could not be created needs no special case in the
// caller.
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // The array goes first, as its pointer is held in the record freed next.
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>();
    if (!memory)
        return nullptr;
    // A failed step clears this flag and the work goes on, so there is a single place for cleaning
    // up instead of one for each allocation.
    bool complete = true;
    auto* machines = allocator.ConstructArray<OffsetPtr<StateMachineMemory>>(constant.m_StateMachineCount);
    memory->m_StateMachineMemory.Set(machines);
    complete &= constant.m_StateMachineCount == 0 || machines;
    if (machines)
    {
        // The count is set once the table exists. If the table failed, the count stays 0 and the
        // destroy loop never touches it.
        memory->m_StateMachineCount = constant.m_StateMachineCount;
        for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        {
            // Goes on after a failure, so every entry is set to a machine or to null before
            // destruction might walk the table.
            machines[m].Set(CreateStateMachineMemory(*constant.m_StateMachineArray[m], allocator));
            complete &= !machines[m].IsNull();
        }
    }
    float* weights = allocator.ConstructArray<float>(constant.m_LayerCount);
    memory->m_LayerWeights.Set(weights);
    complete &= constant.m_LayerCount == 0 || weights;
    if (weights)
    {
        memory->m_LayerCount = constant.m_LayerCount;
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
            weights[l] = constant.m_LayerArray[l]->m_DefaultWeight;
    }
    if (!constant.m_Values.IsNull())
    {
        memory->m_Values.Set(CreateValueArray(*constant.m_Values, allocator));
        complete &= !memory->m_Values.IsNull();
        // The new array starts from the constant's default values when there are any; otherwise it
        // keeps what CreateValueArray gave it.
        if (!memory->m_Values.IsNull() && !constant.m_DefaultValues.IsNull())
            ValueArrayCopy(*constant.m_DefaultValues, *memory->m_Values);
    }
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // The machines go before the table that leads to them, and the record holding all these
    // pointers goes last.
    for (uint32_t m = 0; m < memory->m_StateMachineCount; ++m)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[m].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerInput* input = allocator.Construct<ControllerInput>();
    if (!input)
        return nullptr;
    // One request slot for each layer, so a layer's index serves as the index of its request.
    input->m_GotoRequests = allocator.ConstructArray<StateGotoRequest>(constant.m_LayerCount);
    if (constant.m_LayerCount > 0 && !input->m_GotoRequests)
    {
        allocator.Deallocate(input);
        return nullptr;
    }
    // Set after the allocation is known to have worked, so the count never promises slots that are
    // not there.
    input->m_GotoRequestCount = constant.m_LayerCount;
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (!input)
        return;
    allocator.Deallocate(input->m_GotoRequests);
    allocator.Deallocate(input);
}
} // namespace pelvaro::animation

#pragma once
// The procedural-material kit: a linker that turns graph packages ("KSPK") into one block of
// linked data ("KSBB"), and an engine that runs linked data into images on the calling thread.
// Every call returns 0 on success or one of the nonzero codes below. Plain C++: the engine sits on
// this interface and nothing here knows the engine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ProceduralMaterialKit
{
enum Result : int32_t
{
    kOk = 0,
    kErrorInvalidArgument = 1,
    kErrorApiVersion = 2,
    kErrorBadData = 3,
    kErrorMisaligned = 4,
    kErrorUnknownUID = 5,
    kErrorUnsupportedFormat = 6,
    kErrorNoCallback = 7,
    kErrorAllocation = 8,
    kErrorInputKind = 9,
    kErrorNotComputed = 10,
    kErrorTooManyOutputs = 11,
};

constexpr uint32_t kLinkerApiVersion = 0x10001;
constexpr uint32_t kLinkerContextNumber = 27;
constexpr uint32_t kEngineApiVersion = 0x10004;

// Input kinds: one to four floats, an integer, an image, two to four integers (6 and 7 refused).
enum InputKind : uint32_t
{
    kInputFloat1 = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInteger = 4,
    kInputImage = 5,
    kInputInteger2 = 8,
    kInputInteger3 = 9,
    kInputInteger4 = 10,
};
bool IsValidInputKind(uint32_t kind);

// Output pixel formats the engine computes: 8-bit RGBA and 4-bit-per-pixel PVRTC.
constexpr uint32_t kFormatRGBA8 = 0;
constexpr uint32_t kFormatPVRTC4 = 7;

// What an output of a graph computes, from the parameters' input identifiers.
enum class Generator : uint32_t
{
    ConstantColour = 0,     // parameter 0: a float-4 input
    Checker = 1,            // parameters 0, 1: float-4 colours; cells picked by "$randomseed"
    HorizontalGradient = 2, // parameters 0, 1: float-4 colours from the left to the right edge
    CopyImage = 3,          // parameter 0: an image input
    TimeRed = 4,            // red = fract("$time"), green and blue 0, alpha 1
};
constexpr uint32_t kGeneratorCount = 5;
constexpr int32_t kCheckerCells = 8;

// A texture image: pixels (every level, one after another), size, format, channel order and level
// count. The engine hands output images over to the caller with their allocation.
struct ImageData
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat;
    uint8_t channelOrder;
    uint8_t levelCount;
    uint8_t spare;
};
static_assert(sizeof(ImageData) == 16);

// The engine's memory budget record: a processor-use byte for each of 32 processors and the byte
// budget; a budget of 0 or 1 sets no limit.
struct MemoryBudget
{
    uint32_t reserved0;
    uint8_t processorUse[32];
    uint8_t reserved1[36];
    uint64_t bytes;
    uint64_t reserved2[4];
};
static_assert(sizeof(MemoryBudget) == 112);
static_assert(offsetof(MemoryBudget, bytes) == 72);

// Bytes of one level of a computed image.
size_t LevelByteCount(uint32_t format, uint32_t width, uint32_t height);

// ---------------------------------------------------------------------------------------------
// Packages, written for tests and content.
struct PackageInput
{
    uint32_t identifier;
    std::string name;
    uint32_t kind;
    std::array<uint32_t, 4> defaultValue; // float bits or integers by kind
};

struct PackageOutput
{
    uint32_t uid;
    uint32_t type;
    Generator generator;
    std::array<uint32_t, 2> parameters;
};

struct PackageGraph
{
    std::string prototypeName;
    uint64_t workingSetBytes = 0;
    std::vector<PackageInput> inputs;
    std::vector<PackageOutput> outputs;
};

class PackageBuilder
{
public:
    PackageGraph& AddGraph(const std::string& prototypeName, uint64_t workingSetBytes = 0);
    std::vector<uint8_t> Build() const;

private:
    std::vector<PackageGraph> m_Graphs;
};

// Reads a package; false (and nothing kept) for bad bytes.
bool ParsePackage(const uint8_t* data, size_t size, std::vector<PackageGraph>& graphs);

// Float-4 input value bits.
std::array<uint32_t, 4> FloatBits(float x, float y, float z, float w);

// Counts of what the kit was asked, for tests.
struct Counters
{
    uint32_t pushes = 0;
    uint32_t links = 0;
    uint32_t handleInits = 0;
    uint32_t starts = 0;
    uint32_t outputs = 0;
    uint32_t budgetRecords = 0;
};

// ---------------------------------------------------------------------------------------------
// Linker.
struct LinkerContext;
struct LinkerHandle;

constexpr uint32_t kLinkerCallbackUIDCollision = 4;
enum UIDCollisionKind : uint32_t
{
    kCollisionOutput = 0,
    kCollisionInput = 1,
};
using UIDCollisionCallback = void (*)(LinkerHandle* handle, uint32_t kind, uint32_t oldUID, uint32_t newUID);

constexpr uint32_t kSelectOutput = 1;
constexpr uint32_t kSelectNone = 2;
// One link carries at most this many outputs; a selection past it is refused.
constexpr uint32_t kMaxSelectedOutputs = 64;

// One channel of a shuffled output: which output and channel it takes, and its levels.
struct ShuffleChannel
{
    uint32_t sourceUID;
    uint32_t sourceChannel;
    uint32_t levelMinimum; // float bits
    uint32_t levelMaximum; // float bits
};

int32_t LinkerContextInit(LinkerContext** context, uint32_t apiVersion, uint32_t number);
int32_t LinkerContextSetCallback(LinkerContext* context, uint32_t slot, void* callback);
const Counters& LinkerContextGetCounters(const LinkerContext* context);
int32_t LinkerContextRelease(LinkerContext* context);

int32_t LinkerHandleInit(LinkerHandle** handle, LinkerContext* context);
int32_t LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const char* data, size_t size);
// `two` must be 2; `levelsOn` other than 0 applies each channel's levels.
int32_t LinkerHandleCreateOutputWithShuffle(LinkerHandle* handle, uint32_t* newUID, uint32_t format,
                                            uint32_t mipmapCount, uint32_t two,
                                            const ShuffleChannel channels[4], uint32_t levelsOn);
int32_t LinkerHandleFixInput(LinkerHandle* handle, uint32_t inputUID, const uint32_t values[4]);
int32_t LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t uid);
// The data stays valid until the handle is released.
int32_t LinkerHandleLink(LinkerHandle* handle, const uint8_t** data, size_t* size);
int32_t LinkerHandleRelease(LinkerHandle* handle);

// ---------------------------------------------------------------------------------------------
// Engine.
struct Context;
struct Handle;

constexpr uint32_t kCallbackOutputComputed = 2;
constexpr uint32_t kCallbackMemoryBudgetExceeded = 3;
constexpr uint32_t kCallbackMalloc = 5;
constexpr uint32_t kCallbackFree = 6;
constexpr uint32_t kCallbackInputImage = 9;
constexpr uint32_t kCallbackInputImageLock = 10;

using OutputComputedCallback = void (*)(Handle* handle, uint32_t outputIndex, size_t requestUserData,
                                        void* contextUserData);
// May lower the budget; asked again while the working set still exceeds a budget it lowered.
using MemoryBudgetExceededCallback = void (*)(Handle* handle, MemoryBudget* budget);
using MallocCallback = void* (*)(size_t bytes, size_t alignment);
using FreeCallback = void (*)(void* pointer);
// Sets *image to the image of the input (null: none); the request's user data comes fifth.
using InputImageCallback = void (*)(Handle* handle, void* contextUserData, uint32_t inputIndex,
                                    const ImageData** image, size_t requestUserData);
// Returns the image the kit reads for what the input image callback gave.
using InputImageLockCallback = const ImageData* (*)(const ImageData* image);

struct InputDescription
{
    uint32_t identifier;
    uint32_t kind;
    const void* value; // the current value: 4 x 32 bits, or the image pointer for an image input
    const char* name;
};

struct OutputDescription
{
    uint32_t uid;
    uint32_t type;
    uint32_t format;
    uint32_t mipmapCount;
};

constexpr uint32_t kPushHint = 0x800;
constexpr uint32_t kPushOutputsFlags = 2;

int32_t ContextInit(Context** context, void* userData, uint32_t apiVersion);
int32_t ContextSetCallback(Context* context, uint32_t slot, void* callback);
const Counters& ContextGetCounters(const Context* context);
// Handles still alive keep the released context until the last of them is released.
int32_t ContextRelease(Context* context);

// `data` must be 8-byte aligned and stay alive while the handle lives; a size of 0 takes the size
// the data holds.
int32_t HandleInit(Handle** handle, Context* context, const uint8_t* data, size_t size);
int32_t HandleGetInputDescription(Handle* handle, uint32_t index, InputDescription* description);
int32_t HandlePushSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t kind, const void* value,
                           size_t requestUserData);
int32_t HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                          size_t requestUserData);
int32_t HandleStart(Handle* handle);
int32_t HandleFlush(Handle* handle);
int32_t HandleSetMemoryBudget(Handle* handle, const MemoryBudget* budget);
int32_t HandleGetOutputDescription(Handle* handle, uint32_t index, OutputDescription* description);
uint32_t HandleGetOutputCount(const Handle* handle);
// Hands the last computed image of the output over (its pixels are freed through callback 6).
int32_t HandleGetOutputs(Handle* handle, uint32_t uid, ImageData* image);
int32_t HandleRelease(Handle* handle);
} // namespace ProceduralMaterialKit

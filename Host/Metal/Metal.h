#pragma once
// The Metal objects the engine and the shell use, as a recording double: nothing renders. A
// device makes buffers with memory, textures with CPU storage, libraries that know the function
// names their source defines (there is no compiler), and pipeline, depth-stencil and sampler
// states that keep their descriptors; a test can make library or pipeline creation fail with an
// error. Command buffers record their encoders, copies, presented drawables and completion
// handlers; a test completes them now, later, out of order or from another thread. Encoders
// record every call. A layer hands out drawables (a test can script frames without a drawable or
// with a drawable without a texture). Objects are shared (reference counted like the platform's).
// The enumeration values are the platform's.
#include <array>
#include <bit>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace mtl
{

enum PixelFormat : uint32_t
{
    kPixelFormatInvalid = 0,
    kPixelFormatA8Unorm = 1,
    kPixelFormatR8Unorm = 10,
    kPixelFormatR8Unorm_sRGB = 11,
    kPixelFormatR16Unorm = 20,
    kPixelFormatR16Float = 25,
    kPixelFormatB5G6R5Unorm = 40,
    kPixelFormatA1BGR5Unorm = 41,
    kPixelFormatABGR4Unorm = 42,
    kPixelFormatR32Uint = 53,
    kPixelFormatR32Float = 55,
    kPixelFormatRG16Float = 65,
    kPixelFormatRGBA8Unorm = 70,
    kPixelFormatRGBA8Unorm_sRGB = 71,
    kPixelFormatBGRA8Unorm = 80,
    kPixelFormatBGRA8Unorm_sRGB = 81,
    kPixelFormatRGB10A2Unorm = 90,
    kPixelFormatRG11B10Float = 92,
    kPixelFormatRG32Uint = 103,
    kPixelFormatRG32Float = 105,
    kPixelFormatRGBA16Float = 115,
    kPixelFormatRGBA32Uint = 123,
    kPixelFormatRGBA32Float = 125,
    kPixelFormatPVRTC_RGB_2BPP = 160,
    kPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    kPixelFormatPVRTC_RGB_4BPP = 162,
    kPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    kPixelFormatPVRTC_RGBA_2BPP = 164,
    kPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    kPixelFormatPVRTC_RGBA_4BPP = 166,
    kPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    kPixelFormatEAC_R11Unorm = 170,
    kPixelFormatEAC_R11Snorm = 172,
    kPixelFormatEAC_RG11Unorm = 174,
    kPixelFormatEAC_RG11Snorm = 176,
    kPixelFormatEAC_RGBA8 = 178,
    kPixelFormatEAC_RGBA8_sRGB = 179,
    kPixelFormatETC2_RGB8 = 180,
    kPixelFormatETC2_RGB8_sRGB = 181,
    kPixelFormatETC2_RGB8A1 = 182,
    kPixelFormatETC2_RGB8A1_sRGB = 183,
    kPixelFormatASTC_4x4_sRGB = 186,
    kPixelFormatASTC_5x5_sRGB = 188,
    kPixelFormatASTC_6x6_sRGB = 190,
    kPixelFormatASTC_8x8_sRGB = 194,
    kPixelFormatASTC_10x10_sRGB = 198,
    kPixelFormatASTC_12x12_sRGB = 200,
    kPixelFormatASTC_4x4_LDR = 204,
    kPixelFormatASTC_5x5_LDR = 206,
    kPixelFormatASTC_6x6_LDR = 208,
    kPixelFormatASTC_8x8_LDR = 212,
    kPixelFormatASTC_10x10_LDR = 216,
    kPixelFormatASTC_12x12_LDR = 218,
    kPixelFormatDepth32Float = 252,
    kPixelFormatStencil8 = 253,
};

// Bytes of one pixel of an uncompressed format; 0 for compressed and unknown formats.
uint32_t BytesPerPixel(PixelFormat format);

enum TextureType : uint32_t
{
    kTextureType2D = 2,
    kTextureType2DMultisample = 4,
    kTextureTypeCube = 5,
    kTextureType3D = 7,
};

enum LoadAction : uint32_t
{
    kLoadActionDontCare = 0,
    kLoadActionLoad = 1,
    kLoadActionClear = 2,
};

enum StoreAction : uint32_t
{
    kStoreActionDontCare = 0,
    kStoreActionStore = 1,
    kStoreActionMultisampleResolve = 2,
};

enum CompareFunction : uint32_t
{
    kCompareFunctionNever = 0,
    kCompareFunctionLess = 1,
    kCompareFunctionEqual = 2,
    kCompareFunctionLessEqual = 3,
    kCompareFunctionGreater = 4,
    kCompareFunctionNotEqual = 5,
    kCompareFunctionGreaterEqual = 6,
    kCompareFunctionAlways = 7,
};

enum BlendFactor : uint32_t
{
    kBlendFactorZero = 0,
    kBlendFactorOne = 1,
    kBlendFactorSourceColor = 2,
    kBlendFactorOneMinusSourceColor = 3,
    kBlendFactorSourceAlpha = 4,
    kBlendFactorOneMinusSourceAlpha = 5,
    kBlendFactorDestinationColor = 6,
    kBlendFactorOneMinusDestinationColor = 7,
    kBlendFactorDestinationAlpha = 8,
    kBlendFactorOneMinusDestinationAlpha = 9,
    kBlendFactorSourceAlphaSaturated = 10,
};

enum BlendOperation : uint32_t
{
    kBlendOperationAdd = 0,
    kBlendOperationSubtract = 1,
    kBlendOperationReverseSubtract = 2,
    kBlendOperationMin = 3,
    kBlendOperationMax = 4,
};

enum CullMode : uint32_t
{
    kCullModeNone = 0,
    kCullModeFront = 1,
    kCullModeBack = 2,
};

enum Winding : uint32_t
{
    kWindingClockwise = 0,
    kWindingCounterClockwise = 1,
};

enum PrimitiveType : uint32_t
{
    kPrimitiveTypePoint = 0,
    kPrimitiveTypeLine = 1,
    kPrimitiveTypeLineStrip = 2,
    kPrimitiveTypeTriangle = 3,
    kPrimitiveTypeTriangleStrip = 4,
};

enum IndexType : uint32_t
{
    kIndexTypeUInt16 = 0,
    kIndexTypeUInt32 = 1,
};

enum VertexFormat : uint32_t
{
    kVertexFormatInvalid = 0,
    kVertexFormatUChar2 = 1,
    kVertexFormatUChar3 = 2,
    kVertexFormatUChar4 = 3,
    kVertexFormatUChar4Normalized = 9,
    kVertexFormatHalf2 = 25,
    kVertexFormatHalf3 = 26,
    kVertexFormatHalf4 = 27,
    kVertexFormatFloat = 28,
    kVertexFormatFloat2 = 29,
    kVertexFormatFloat3 = 30,
    kVertexFormatFloat4 = 31,
};

enum VertexStepFunction : uint32_t
{
    kVertexStepFunctionConstant = 0,
    kVertexStepFunctionPerVertex = 1,
};

enum SamplerMinMagFilter : uint32_t
{
    kSamplerMinMagFilterNearest = 0,
    kSamplerMinMagFilterLinear = 1,
};

enum SamplerMipFilter : uint32_t
{
    kSamplerMipFilterNotMipmapped = 0,
    kSamplerMipFilterNearest = 1,
    kSamplerMipFilterLinear = 2,
};

enum SamplerAddressMode : uint32_t
{
    kSamplerAddressModeClampToEdge = 0,
    kSamplerAddressModeRepeat = 2,
};

struct Error
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};
using ErrorRef = std::shared_ptr<Error>;

struct Origin
{
    uint32_t x = 0, y = 0, z = 0;
};
struct Size
{
    uint32_t width = 0, height = 0, depth = 1;
};
struct Region
{
    Origin origin;
    Size size;
};

struct Buffer
{
    explicit Buffer(size_t length) : bytes(length) {}
    void* Contents() { return bytes.data(); }
    size_t Length() const { return bytes.size(); }
    std::vector<uint8_t> bytes;
    std::string label;
};
using BufferRef = std::shared_ptr<Buffer>;

struct TextureDescriptor
{
    TextureType textureType = kTextureType2D;
    PixelFormat pixelFormat = kPixelFormatBGRA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t arrayLength = 1;
    uint32_t sampleCount = 1;
};

// A texture keeps the bytes written into it, one image a (level, slice): rows of the pixel
// size for uncompressed formats, the bytes as given for compressed ones.
struct Texture
{
    struct Replace
    {
        Region region;
        uint32_t level = 0;
        uint32_t slice = 0;
        uint32_t bytesPerRow = 0;
        uint32_t bytesPerImage = 0;
    };
    // Writes the region of the level and slice; the rows beyond the texture are dropped.
    void ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, uint32_t bytesPerRow,
                       uint32_t bytesPerImage);
    // Reads the region of the level (slice 0); bytes never written read as 0.
    void GetBytes(void* destination, uint32_t bytesPerRow, const Region& region, uint32_t level) const;
    std::vector<uint8_t>& Image(uint32_t level, uint32_t slice);

    TextureDescriptor descriptor;
    std::string label;
    std::vector<Replace> replaces;
    std::vector<Region> reads;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> images;
};
using TextureRef = std::shared_ptr<Texture>;

struct Function
{
    std::string name;
};
using FunctionRef = std::shared_ptr<Function>;

struct Library
{
    // Null for a name the source does not define.
    FunctionRef NewFunctionWithName(const std::string& name) const;
    std::vector<std::string> functionNames;
};
using LibraryRef = std::shared_ptr<Library>;

struct VertexAttributeDescriptor
{
    VertexFormat format = kVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};
struct VertexBufferLayoutDescriptor
{
    uint32_t stride = 0;
    VertexStepFunction stepFunction = kVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};
constexpr int kMaxVertexAttributes = 31;
struct VertexDescriptor
{
    std::array<VertexAttributeDescriptor, kMaxVertexAttributes> attributes{};
    std::array<VertexBufferLayoutDescriptor, kMaxVertexAttributes> layouts{};
};

struct RenderPipelineColorAttachmentDescriptor
{
    PixelFormat pixelFormat = kPixelFormatInvalid;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = kBlendFactorOne;
    BlendFactor destinationRGBBlendFactor = kBlendFactorZero;
    BlendFactor sourceAlphaBlendFactor = kBlendFactorOne;
    BlendFactor destinationAlphaBlendFactor = kBlendFactorZero;
    BlendOperation rgbBlendOperation = kBlendOperationAdd;
    BlendOperation alphaBlendOperation = kBlendOperationAdd;
    uint32_t writeMask = 15;
};

constexpr int kMaxColorAttachments = 8;
struct RenderPipelineDescriptor
{
    std::string label;
    FunctionRef vertexFunction;
    FunctionRef fragmentFunction;
    std::array<RenderPipelineColorAttachmentDescriptor, kMaxColorAttachments> colorAttachments{};
    PixelFormat depthAttachmentPixelFormat = kPixelFormatInvalid;
    PixelFormat stencilAttachmentPixelFormat = kPixelFormatInvalid;
    uint32_t sampleCount = 1;
    VertexDescriptor vertexDescriptor;
};
struct RenderPipelineState
{
    RenderPipelineDescriptor descriptor;
};
using RenderPipelineStateRef = std::shared_ptr<RenderPipelineState>;

struct StencilDescriptor
{
    CompareFunction stencilCompareFunction = kCompareFunctionAlways;
    uint32_t stencilFailureOperation = 0;
    uint32_t depthFailureOperation = 0;
    uint32_t depthStencilPassOperation = 0;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};
struct DepthStencilDescriptor
{
    CompareFunction depthCompareFunction = kCompareFunctionAlways;
    bool depthWriteEnabled = false;
    std::optional<StencilDescriptor> frontFaceStencil;
    std::optional<StencilDescriptor> backFaceStencil;
    std::string label;
};
struct DepthStencilState
{
    DepthStencilDescriptor descriptor;
};
using DepthStencilStateRef = std::shared_ptr<DepthStencilState>;

struct SamplerDescriptor
{
    SamplerMinMagFilter minFilter = kSamplerMinMagFilterNearest;
    SamplerMinMagFilter magFilter = kSamplerMinMagFilterNearest;
    SamplerMipFilter mipFilter = kSamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    SamplerAddressMode sAddressMode = kSamplerAddressModeClampToEdge;
    SamplerAddressMode tAddressMode = kSamplerAddressModeClampToEdge;
    SamplerAddressMode rAddressMode = kSamplerAddressModeClampToEdge;
    std::string label;
};
struct SamplerState
{
    SamplerDescriptor descriptor;
};
using SamplerStateRef = std::shared_ptr<SamplerState>;

struct ClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 1;
};
struct RenderPassAttachmentDescriptor
{
    TextureRef texture;
    TextureRef resolveTexture;
    uint32_t level = 0;
    uint32_t slice = 0;
    LoadAction loadAction = kLoadActionDontCare;
    StoreAction storeAction = kStoreActionDontCare;
};
struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor
{
    ClearColor clearColor;
};
struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor
{
    double clearDepth = 1.0;
};
struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor
{
    uint32_t clearStencil = 0;
};
struct RenderPassDescriptor
{
    std::array<RenderPassColorAttachmentDescriptor, kMaxColorAttachments> colorAttachments{};
    RenderPassDepthAttachmentDescriptor depthAttachment;
    RenderPassStencilAttachmentDescriptor stencilAttachment;
};

// Every call an encoder receives, in order: its selector, its integer and real arguments in the
// order of the selector's parts, and the object it was given (buffer, texture, state).
enum class Selector : uint32_t
{
    setRenderPipelineState,
    setDepthStencilState,
    setStencilReferenceValue,
    setCullMode,
    setFrontFacingWinding,
    setDepthBias,
    setTriangleFillMode,
    setViewport,
    setScissorRect,
    setVertexBuffer,
    setFragmentBuffer,
    setVertexTexture,
    setFragmentTexture,
    setVertexSamplerState,
    setFragmentSamplerState,
    drawPrimitives,
    drawIndexedPrimitives,
    generateMipmapsForTexture,
    copyFromTexture,
    endEncoding,
};
const char* SelectorName(Selector selector);

// An object a call was given, by address: the encoder itself keeps the object alive.
struct EncodedObject
{
    const void* get() const { return address; }
    const void* address = nullptr;
};

struct EncoderCall
{
    Selector selector;
    std::array<int64_t, 6> values{};
    std::array<double, 6> reals{};
    EncodedObject object;
    // The second object of a call that takes two (a copy's destination).
    EncodedObject secondObject;
};

class CommandEncoder
{
public:
    void EndEncoding() { Record<0>(Selector::endEncoding); }
    bool HasEnded() const { return m_Used != 0 && m_LastSelector == Selector::endEncoding; }
    // Every call so far, in order, in the readable form.
    std::vector<EncoderCall> Calls() const;
    // The calls of one selector, in order.
    std::vector<EncoderCall> CallsOf(Selector selector) const;
    // Forgets the calls and the objects kept for them, and keeps the memory (benchmarks).
    void ClearCalls()
    {
        m_Used = 0;
        m_Retained.clear();
        m_RecentlyRetained = {};
    }

protected:
    // Appends the call packed, word by word: a header (the selector and the three counts),
    // then the words: the values (integers), the reals and the objects' addresses, in this
    // order. A draw records a few calls, and a whole readable call for each would write several
    // times the bytes (the readable form is made when a test reads the calls). Inline with the
    // calls a draw makes; the words go straight from registers into the record, as a list
    // copied through the stack is read back as one wide load before its stores have landed.
    template <size_t Values, size_t Reals = 0, size_t Objects = 0, class... Words>
    void Record(Selector selector, Words... words)
    {
        static_assert(sizeof...(Words) == Values + Reals + Objects);
        uint64_t* word = Append(1 + sizeof...(Words));
        *word++ = uint64_t(selector) | uint64_t(Values) << 8 | uint64_t(Reals) << 16 | uint64_t(Objects) << 24;
        ((*word++ = Word(words)), ...);
        m_LastSelector = selector;
    }
    // Keeps the object alive as long as the encoder, once: as the platform's command buffer
    // retains what its encoders use, not a reference a call. Answers its address.
    template <class T>
    const void* Retain(const std::shared_ptr<T>& object)
    {
        const void* address = object.get();
        if (address && !IsRetained(address))
            Keep(object);
        return address;
    }

private:
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    static uint64_t Word(T value)
    {
        return uint64_t(int64_t(value));
    }
    static uint64_t Word(double real) { return std::bit_cast<uint64_t>(real); }
    static uint64_t Word(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }

    uint64_t* Append(size_t words)
    {
        if (m_Words.size() - m_Used < words)
            Grow(words);
        uint64_t* at = m_Words.data() + m_Used;
        m_Used += words;
        return at;
    }
    // Out of line, as the first use of an object in a pass and growing are rare.
    void Grow(size_t words);
    void Keep(std::shared_ptr<const void> object);

    // Whether the object is among the last few kept (a draw rebinds the same few objects):
    // compared all at once, as a loop that stops at the match mispredicts its exit.
    bool IsRetained(const void* address) const
    {
        const auto& r = m_RecentlyRetained;
        return (int(r[0] == address) | int(r[1] == address) | int(r[2] == address) | int(r[3] == address)) != 0;
    }

    // The packed calls: the first m_Used words of the storage.
    std::vector<uint64_t> m_Words;
    size_t m_Used = 0;
    Selector m_LastSelector = Selector::endEncoding;
    std::vector<std::shared_ptr<const void>> m_Retained;
    // The addresses of the last four objects kept, the oldest replaced first.
    std::array<const void*, 4> m_RecentlyRetained{};
    uint32_t m_NextRecent = 0;
};

class RenderCommandEncoder : public CommandEncoder
{
public:
    explicit RenderCommandEncoder(const RenderPassDescriptor& pass) : descriptor(pass) {}
    void SetRenderPipelineState(const RenderPipelineStateRef& state);
    void SetDepthStencilState(const DepthStencilStateRef& state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(CullMode mode);
    void SetFrontFacingWinding(Winding winding);
    void SetDepthBias(float bias, float slopeScale, float clamp);
    void SetTriangleFillMode(uint32_t mode);
    void SetViewport(double x, double y, double width, double height, double znear, double zfar);
    void SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // The calls every draw makes are defined here, inline with the draw.
    void SetVertexBuffer(const BufferRef& buffer, uint64_t offset, uint32_t index)
    {
        Record<2, 0, 1>(Selector::setVertexBuffer, offset, index, Retain(buffer));
    }
    void SetFragmentBuffer(const BufferRef& buffer, uint64_t offset, uint32_t index)
    {
        Record<2, 0, 1>(Selector::setFragmentBuffer, offset, index, Retain(buffer));
    }
    void SetVertexTexture(const TextureRef& texture, uint32_t index);
    void SetFragmentTexture(const TextureRef& texture, uint32_t index);
    void SetVertexSamplerState(const SamplerStateRef& sampler, uint32_t index);
    void SetFragmentSamplerState(const SamplerStateRef& sampler, uint32_t index);
    void DrawPrimitives(PrimitiveType type, uint64_t vertexStart, uint64_t vertexCount)
    {
        Record<3>(Selector::drawPrimitives, type, vertexStart, vertexCount);
    }
    void DrawIndexedPrimitives(PrimitiveType type, uint64_t indexCount, IndexType indexType,
                               const BufferRef& indexBuffer, uint64_t indexBufferOffset)
    {
        Record<4, 0, 1>(Selector::drawIndexedPrimitives, type, indexCount, indexType, indexBufferOffset,
                        Retain(indexBuffer));
    }

    RenderPassDescriptor descriptor;
};
using RenderCommandEncoderRef = std::shared_ptr<RenderCommandEncoder>;

class BlitCommandEncoder : public CommandEncoder
{
public:
    void GenerateMipmapsForTexture(const TextureRef& texture);
    void CopyFromTexture(const TextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin,
                         Size sourceSize, const TextureRef& destination, uint32_t destinationSlice,
                         uint32_t destinationLevel, Origin destinationOrigin);
};
using BlitCommandEncoderRef = std::shared_ptr<BlitCommandEncoder>;

struct Drawable
{
    TextureRef texture;
};
using DrawableRef = std::shared_ptr<Drawable>;

class CommandBuffer
{
public:
    struct Copy
    {
        TextureRef source;
        TextureRef destination;
    };
    using CompletedHandler = std::function<void(CommandBuffer&)>;

    void PresentDrawable(const DrawableRef& drawable) { m_Presented.push_back(drawable); }
    void CopyTexture(const TextureRef& source, const TextureRef& destination) { m_Copies.push_back({source, destination}); }
    RenderCommandEncoderRef RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass);
    BlitCommandEncoderRef NewBlitCommandEncoder();
    void AddCompletedHandler(CompletedHandler handler);
    void Commit() { m_Committed = true; }
    // Completes the buffer (the double has no GPU): its handlers run on the calling thread.
    void WaitUntilCompleted();
    // What the GPU does when it finishes the buffer: runs every handler once, on the calling
    // thread. A second call does nothing.
    void Complete();

    bool IsCommitted() const { return m_Committed; }
    bool IsCompleted() const { return m_Completed.load(std::memory_order_acquire); }
    int32_t WaitCount() const { return m_Waits; }
    size_t HandlerCount() const;
    const std::vector<DrawableRef>& Presented() const { return m_Presented; }
    const std::vector<Copy>& Copies() const { return m_Copies; }
    const std::vector<RenderCommandEncoderRef>& RenderEncoders() const { return m_RenderEncoders; }
    const std::vector<BlitCommandEncoderRef>& BlitEncoders() const { return m_BlitEncoders; }

private:
    std::vector<DrawableRef> m_Presented;
    std::vector<Copy> m_Copies;
    std::vector<RenderCommandEncoderRef> m_RenderEncoders;
    std::vector<BlitCommandEncoderRef> m_BlitEncoders;
    mutable std::mutex m_HandlerLock;
    std::vector<CompletedHandler> m_Handlers;
    std::atomic<bool> m_Completed{false};
    bool m_Committed = false;
    int32_t m_Waits = 0;
};
using CommandBufferRef = std::shared_ptr<CommandBuffer>;

class Device;

struct CommandQueue
{
    Device* device = nullptr;
    // A new command buffer, kept in the queue's list.
    CommandBufferRef NewCommandBuffer();
    std::vector<CommandBufferRef> commandBuffers;
};
using CommandQueueRef = std::shared_ptr<CommandQueue>;

class Device
{
public:
    std::string name = "Recording Metal Device";

    // Null for a size of 0 (as the platform refuses it).
    TextureRef NewTexture(const TextureDescriptor& descriptor);
    CommandQueueRef NewCommandQueue();
    BufferRef NewBufferWithBytes(const void* bytes, size_t length, uint32_t options);
    BufferRef NewBufferWithLength(size_t length, uint32_t options);
    // The library knows every function the source defines with a vertex, fragment or kernel
    // qualifier. A failure set with FailNextLibraries gives its error, and no library unless it
    // is a warning.
    LibraryRef NewLibraryWithSource(const std::string& source, ErrorRef& error);
    // Fails (null and the error) while FailPipelines is set.
    RenderPipelineStateRef NewRenderPipelineState(const RenderPipelineDescriptor& descriptor, ErrorRef& error);
    DepthStencilStateRef NewDepthStencilState(const DepthStencilDescriptor& descriptor);
    SamplerStateRef NewSamplerState(const SamplerDescriptor& descriptor);
    // Unanswered unless a test gives the supported counts.
    bool RespondsToSupportsTextureSampleCount() const { return m_SampleCounts.has_value(); }
    bool SupportsTextureSampleCount(uint32_t count) const { return m_SampleCounts && m_SampleCounts->count(count); }
    void AnswerSampleCounts(std::set<uint32_t> counts) { m_SampleCounts = std::move(counts); }

    // Injected failures.
    void FailNextLibraries(int32_t count, Error error, bool warningOnly = false);
    void FailPipelines(std::optional<Error> error) { m_PipelineFailure = std::move(error); }

    // Everything made so far, in order.
    const std::vector<TextureRef>& Textures() const { return m_Textures; }
    const std::vector<BufferRef>& Buffers() const { return m_Buffers; }
    const std::vector<RenderPipelineStateRef>& Pipelines() const { return m_Pipelines; }
    const std::vector<DepthStencilStateRef>& DepthStencilStates() const { return m_DepthStencilStates; }
    const std::vector<SamplerStateRef>& SamplerStates() const { return m_SamplerStates; }
    int32_t PipelineRequests() const { return m_PipelineRequests; }
    // Forgets the list of buffers made (benchmarks that make many).
    void ForgetBuffers() { m_Buffers.clear(); }

private:
    std::vector<TextureRef> m_Textures;
    std::vector<BufferRef> m_Buffers;
    std::vector<RenderPipelineStateRef> m_Pipelines;
    std::vector<DepthStencilStateRef> m_DepthStencilStates;
    std::vector<SamplerStateRef> m_SamplerStates;
    std::optional<std::set<uint32_t>> m_SampleCounts;
    int32_t m_LibraryFailures = 0;
    bool m_LibraryWarningOnly = false;
    Error m_LibraryError;
    std::optional<Error> m_PipelineFailure;
    int32_t m_PipelineRequests = 0;
};
using DeviceRef = std::shared_ptr<Device>;

// A class of the framework, found by name.
struct Class
{
    std::string name;
};
using ClassRef = std::shared_ptr<const Class>;

// The framework bundle: classNamed: answers every name of the framework's prefix ("MTL"), null
// for any other name.
struct Bundle
{
    ClassRef ClassNamed(const std::string& name) const;
};
using BundleRef = std::shared_ptr<Bundle>;

struct Color
{
    double red = 0, green = 0, blue = 0, alpha = 0;
};

class Layer
{
public:
    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    Color backgroundColor;
    DeviceRef device;
    PixelFormat pixelFormat = kPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    uint32_t drawableWidth = 0;
    uint32_t drawableHeight = 0;

    // A new drawable of the drawable size and pixel format, unless the next frame is scripted
    // to have none, or one without a texture.
    DrawableRef NextDrawable();
    enum class ScriptedFrame
    {
        noDrawable,
        drawableWithoutTexture,
    };
    void ScriptNextFrame(ScriptedFrame frame) { m_Scripted.push_back(frame); }
    uint32_t DrawablesHandedOut() const { return m_HandedOut; }

private:
    std::deque<ScriptedFrame> m_Scripted;
    uint32_t m_HandedOut = 0;
};
using LayerRef = std::shared_ptr<Layer>;

} // namespace mtl

#pragma once
// The one object every GL call of the OpenGL ES layer goes through: the entry-point table
// loaded by name for an API level and the driver's extensions, the enum and format tables, and
// the cache of GL state that lets the layer skip calls that would change nothing. It also holds
// the thin GL operations the device shares: shaders and programs, draws and clears, textures and
// samplers, buffers, framebuffers and renderbuffers, object labels. All calls happen on the
// thread that owns the current GL context.
//
// The device's own calls go through it too. Init (level, caps) loads the entry points, detects the
// capabilities, fills the enum tables and makes the wrapper the active one (GetActiveGLWrapper,
// which the buffer code uses).
//
// Extensions: level 1 searches the GL_EXTENSIONS string (first occurrence only), other levels
// compare each glGetStringi name; GetExtensionString precedes each name by a space.
//
// Objects: shader compile and link checks with their reports (console for compile failures, error
// log for link failures), draws (instanced, base-vertex, patches), clears; texture storage
// (immutable where the row allows, mip count down to the format's block), uploads, parameters,
// swizzles, sparse textures, samplers; buffer operations (mapped-range clear where clear-buffer is
// missing); framebuffers with the detailed completeness report, renderbuffers, blits with two-step
// resolve, draw buffers, object labels (GL_EXT_debug_label).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GLES/GLEnumTablesGLES.h"
#include "Runtime/GfxDevice/GLES/GLFunctionsGLES.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"

struct GraphicsCaps;
class DeviceStateGLES;
class GLContextDataGLES;

// The API level: 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 with the extension pack, 6 to 13 desktop
// core profiles 3.2 to 4.5; 0 none, 5 is never produced.
enum GLApiLevel : int32_t
{
    kGLApiNone = 0,
    kGLApiES20 = 1,
    kGLApiES30 = 2,
    kGLApiES31 = 3,
    kGLApiES31AEP = 4,
    kGLApiCore32 = 6,
    kGLApiCore33 = 7,
    kGLApiCore40 = 8,
    kGLApiCore41 = 9,
    kGLApiCore42 = 10,
    kGLApiCore43 = 11,
    kGLApiCore44 = 12,
    kGLApiCore45 = 13,
};

inline bool IsGLES2Level(int32_t level) { return level == kGLApiES20; }
inline bool IsGLES3Level(int32_t level) { return level >= kGLApiES30 && level <= kGLApiES31AEP; }
inline bool IsGLESLevel(int32_t level) { return level >= kGLApiES20 && level <= kGLApiES31AEP; }
inline bool IsGLCoreLevel(int32_t level) { return level >= kGLApiCore32 && level <= kGLApiCore45; }

// The name the layer gives an object it deleted, and the "unknown" value of a cache entry.
constexpr uint32_t kGLNoName = 0xFFFFFFFFu;

constexpr int32_t kMaxCachedTextureUnits = 32;
constexpr int32_t kMaxCachedVertexAttributes = 11;
constexpr int32_t kMaxCachedUniformBuffers = 64;
constexpr int32_t kMaxCachedTransformFeedbackBuffers = 4;
constexpr int32_t kMaxCachedShaderStorageBuffers = 24;
constexpr int32_t kMaxCachedAtomicCounterBuffers = 8;

// Framebuffer binding indices of the cache.
enum FramebufferBindingGLES : int32_t
{
    kFramebufferBindingDraw = 0,
    kFramebufferBindingRead = 1,
};

// Vertex-attribute kinds.
enum VertexAttribKindGLES : int32_t
{
    kVertexAttribFloat = 0,
    kVertexAttribNormalized = 1,
    kVertexAttribInteger = 2,
    kVertexAttribDouble = 3,
};

// A rectangle of a blit: origin and size.
struct GLRectGLES
{
    int32_t x, y, width, height;
};

// What QueryFramebufferBits reads; missing values are 0.
struct FramebufferBitsGLES
{
    int32_t red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    int32_t samples = 0, sampleBuffers = 0, coverageSamples = 0, coverageBuffers = 0;
};

// Sampling parameters of SetTextureParams: filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat,
// 1 clamp; shadow mode 0 compare, 1 none, else unchanged; sRGB decode 0 decode, 1 skip, else
// unchanged.
struct TextureParamsGLES
{
    int32_t filter = 0;
    int32_t wrap = 0;
    int32_t anisotropy = 0;
    bool hasMipmaps = false;
    int32_t shadowMode = -1;
    float mipBias = 0.0f;
    int32_t sRGBDecode = -1;
    friend bool operator==(const TextureParamsGLES&, const TextureParamsGLES&) = default;
};

class GLWrapperGLES
{
public:
    GLWrapperGLES();
    ~GLWrapperGLES();
    GLWrapperGLES(const GLWrapperGLES&) = delete;
    GLWrapperGLES& operator=(const GLWrapperGLES&) = delete;

    // Loads the entry points, detects the capabilities into `caps` (which must outlive the
    // wrapper) and fills the enum tables; the context must be current. The detection may lower
    // the level; GetLevel tells the one in use. This wrapper becomes the active one.
    void Init(int32_t level, GraphicsCaps& caps);
    // Fills the entry-point table for the level (Init does it first): core names from the GL
    // library, extension names only when the driver lists their extension.
    void LoadEntryPoints(int32_t level);
    int32_t GetLevel() const { return m_Level; }
    GraphicsCaps& GetCaps() const { return *m_Caps; }
    const GLEnumTablesGLES& GetTables() const { return *m_Tables; }

    // Whether the context lists the extension; false for every name with "-no-extensions".
    bool QueryExtension(const char* name) const;
    // Every extension name; at levels above 1 each is preceded by one space.
    std::string GetExtensionString() const;
    // glGetString of GL_VENDOR + index: 0 vendor, 1 renderer, 2 version, 3 extensions ("" for null).
    const char* GetString(int32_t index) const;
    // 0 flushes, 1 finishes, anything else does nothing.
    void Submit(int32_t kind);
    // One glGetIntegerv value, 0 when GL writes nothing.
    int32_t GetInteger(uint32_t parameter) const;

    // --- State cache: a setter calls GL only when caching is off or the value differs. ---
    bool IsCaching() const { return m_Caching; }
    void Enable(int32_t capability);
    void Disable(int32_t capability);
    bool IsEnabled(int32_t capability) const { return (m_EnabledCapabilities >> capability) & 1u; }
    void UseProgram(uint32_t program, bool drawsPatches = false);
    uint32_t GetCurrentProgram() const { return m_Program; }
    void ActiveTexture(int32_t unit);
    int32_t GetActiveTextureUnit() const { return m_ActiveUnit; }
    // On the active unit; cached on the name alone.
    void BindTexture(uint32_t name, int32_t dimension);
    void BindTextureOnUnit(int32_t unit, uint32_t name, int32_t dimension);
    uint32_t GetBoundTexture(int32_t unit) const { return m_Units[unit].texture; }
    // Binds none on every unit cached as holding it, so the next bind of the name reaches GL
    // (a texture its owner deletes unseen, whose name GL may hand out again).
    void UnbindTexture(uint32_t name);
    // Unbinds it from every unit first; the name becomes kGLNoName.
    void DeleteTexture(uint32_t& name);
    void BindSampler(int32_t unit, uint32_t sampler);
    void BindBuffer(uint32_t name, int32_t targetIndex);
    void UnbindBuffer(int32_t targetIndex);
    void BindElementArrayBuffer(uint32_t name);
    void BindDrawIndirectBuffer(uint32_t name);
    void BindUniformBuffer(int32_t index, uint32_t name);
    void BindTransformFeedbackBuffer(int32_t index, uint32_t name);
    void BindShaderStorageBuffer(int32_t index, uint32_t name);
    void BindAtomicCounterBuffer(int32_t index, uint32_t name);
    uint32_t GetBoundBuffer(int32_t targetIndex) const { return m_Buffers[targetIndex]; }
    // Resets every binding that holds it (pixel pack and unpack excepted); the name becomes kGLNoName.
    void DeleteBuffer(uint32_t& name);
    uint32_t GenVertexArray();
    void DeleteVertexArray(uint32_t& name);
    void BindVertexArray(uint32_t name);
    bool IsVertexArray(uint32_t name);
    void SetVertexAttrib(int32_t attribute, uint32_t buffer, int32_t kind, int32_t components, int32_t typeIndex,
                         int32_t stride, uint64_t offset);
    void DisableVertexAttrib(int32_t attribute);
    void SetPatchVertices(int32_t count);
    // Skipped whenever state and reference equal the last ones.
    void SetStencilState(const StencilStateGLES* state, int32_t reference);
    void SetPolygonMode(bool wireframe);
    void SetCullMode(int32_t mode);
    int32_t GetCullMode() const { return m_CullMode; }
    // Brings GL and the cache to a known state (caching off while it runs, on afterwards), with
    // the context's default framebuffer bound for drawing and its vertex array object bound.
    void ResetState(GLContextDataGLES& context);
    // The device state whose draw-state dirty bits a change of the element-array binding sets
    // (that binding belongs to the vertex array object); null for none.
    void SetDeviceState(DeviceStateGLES* state) { m_DeviceState = state; }

    // --- Shaders, programs, draws and clears. ---
    uint32_t CompileShader(int32_t stage, const char* source);
    // True when compiled; otherwise reports the failure, deletes the shader and sets it to kGLNoName.
    bool CheckShaderCompile(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                           uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t compute);
    void LinkProgram(uint32_t program);
    bool CheckProgramLink(uint32_t& program);
    void DeleteProgram(uint32_t& program);
    void DrawArrays(int32_t topology, int32_t first, int32_t count, int32_t instances);
    void DrawElements(int32_t topology, uintptr_t indexByteOffset, int32_t count, int32_t baseVertex,
                      int32_t instances);
    void DrawTransformFeedback(int32_t topology, int32_t count);
    void DrawArraysIndirect(int32_t topology, uintptr_t bufferOffset);
    void Clear(uint32_t glBufferBits, const std::array<float, 4>& color, int32_t stencil, float depth);

    // --- Textures and samplers; every operation restores the active unit's binding. ---
    uint32_t GenTexture();
    uint32_t CreateTexture(int32_t dimension, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                           int32_t depth);
    // Returns the number of mip levels allocated.
    int32_t AllocateTextureStorage(uint32_t name, int32_t dimension, int32_t row, int32_t mipCount, int32_t width,
                                   int32_t height, int32_t depth);
    bool CreateSparseTexture(uint32_t name, int32_t dimension, int32_t row, int32_t levels, int32_t width,
                             int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels);
    void CommitSparsePages(int32_t dimension, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                           int32_t height, int32_t depth, bool commit);
    // face 0..5 for a cube face, -1 for none.
    void UploadTextureImage(uint32_t name, int32_t dimension, int32_t face, int32_t row, int32_t level, int32_t width,
                            int32_t height, int32_t depth, int32_t imageSize, const void* data);
    void UploadTextureSubImage(uint32_t name, int32_t dimension, int32_t row, int32_t level, int32_t x, int32_t y,
                               int32_t z, int32_t width, int32_t height, int32_t depth, int32_t imageSize,
                               const void* data);
    void GenerateMipmaps(uint32_t name, int32_t dimension);
    // On the texture bound to the active unit.
    void SetTextureParams(int32_t dimension, const TextureParamsGLES& params);
    void SetTextureSwizzle(int32_t dimension, int32_t swizzleKind);
    uint32_t CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy);
    void DeleteSampler(uint32_t& name);

    // --- Buffers; each binds through BindBuffer and leaves the buffer bound. ---
    uint32_t CreateBuffer(int32_t targetIndex, int64_t size, const void* data, uint32_t usageHint);
    void BufferData(uint32_t name, int32_t targetIndex, int64_t size, const void* data, uint32_t usageHint);
    void BufferSubData(uint32_t name, int32_t targetIndex, int64_t offset, int64_t size, const void* data);
    void* MapBufferRange(uint32_t name, int32_t targetIndex, int64_t offset, int64_t length, uint32_t access);
    void UnmapBuffer(uint32_t name, int32_t targetIndex);
    void FlushMappedBufferRange(uint32_t name, int32_t targetIndex, int64_t offset, int64_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, int64_t sourceOffset, int64_t destinationOffset,
                           int64_t size);
    void ClearBuffer(uint32_t name, int32_t targetIndex);
    // Zeroes the range: with clear-buffer support, else through a mapping, else nothing.
    void ClearBufferRange(uint32_t name, int32_t targetIndex, int64_t offset, int64_t size);

    // --- Framebuffers and renderbuffers. ---
    uint32_t GenFramebuffer();
    // Cached; a binding index whose target is GL_FRAMEBUFFER binds both.
    void BindFramebuffer(int32_t bindingIndex, uint32_t name);
    uint32_t GetFramebufferBinding(int32_t bindingIndex) const { return m_Framebuffers[bindingIndex & 1]; }
    // A bound name is replaced by `replacement` (0 when that is the name itself); the name becomes kGLNoName.
    void DeleteFramebuffer(uint32_t& name, uint32_t replacement);
    // Whether the framebuffer is complete; with bit 0 of report an incomplete one is logged in detail.
    bool CheckFramebufferStatus(uint32_t name, uint32_t report);
    uint32_t CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height);
    void DeleteRenderbuffer(uint32_t& name);
    void BlitFramebuffer(uint32_t source, int32_t readBufferIndex, uint32_t destination, uint32_t intermediate,
                         const GLRectGLES& sourceRect, const GLRectGLES& destinationRect, int32_t bufferBitsIndex);
    void CopyFramebuffer(uint32_t source, int32_t readBufferIndex, uint32_t destination, int32_t width, int32_t height,
                         int32_t bufferBitsIndex);
    void DrawBuffers(int32_t count, const uint32_t* buffers);
    FramebufferBitsGLES QueryFramebufferBits();

    // --- Object labels (with the debug-label extension; otherwise nothing). ---
    void SetObjectLabel(int32_t labelNamespace, uint32_t name, const char* label);
    // Reads the label into a buffer of kObjectLabelLength characters.
    static constexpr int32_t kObjectLabelLength = 128;
    void GetObjectLabel(int32_t labelNamespace, uint32_t name, char* buffer);

    // The entry points; a null slot is a function the driver lacks.
    GLFunctionsGLES gl;

private:
    struct TextureUnit
    {
        uint32_t texture;
        int32_t dimension;
        uint32_t sampler;
    };
    struct VertexAttribRecord
    {
        uint64_t offset;
        int32_t stride;
        uint32_t buffer;
        uint8_t descriptor;
        bool operator==(const VertexAttribRecord&) const = default;
    };
    // Remembers the active unit's texture and binds `name` there; Restore binds the remembered one back.
    struct SavedTextureBinding
    {
        uint32_t texture;
        int32_t dimension;
    };
    SavedTextureBinding BindForUpdate(uint32_t name, int32_t dimension);
    void RestoreBinding(const SavedTextureBinding& saved);
    void SetCapability(int32_t capability, bool enable);
    void BindIndexedBuffer(uint32_t* cache, int32_t count, int32_t targetIndex, int32_t index, uint32_t name);
    void ResetIndexedBuffers(uint32_t* cache, int32_t count, int32_t targetIndex, uint32_t name);
    // Whether GL was called.
    bool SetBufferBinding(int32_t targetIndex, uint32_t name);
    void MarkDrawStateDirty();
    void ApplyFallbacks(int32_t level);
    void ClearStateCaches();
    void ReportShaderFailure(uint32_t shader);

    std::unique_ptr<GLEnumTablesGLES> m_OwnedTables;
    const GLEnumTablesGLES* m_Tables;
    GraphicsCaps* m_Caps = nullptr;
    int32_t m_Level = kGLApiNone;
    // The driver's own extension list, whole names separated by spaces; the fallbacks' gate.
    std::string m_DriverExtensions;

    uint32_t m_Program = 0;
    bool m_DrawsPatches = false;
    std::array<uint32_t, 2> m_Framebuffers = {};
    std::array<uint32_t, kBufferTargetGenericCount> m_Buffers = {};
    std::array<uint32_t, kMaxCachedUniformBuffers> m_UniformBuffers = {};
    std::array<uint32_t, kMaxCachedTransformFeedbackBuffers> m_TransformFeedbackBuffers = {};
    std::array<uint32_t, kMaxCachedShaderStorageBuffers> m_ShaderStorageBuffers = {};
    std::array<uint32_t, kMaxCachedAtomicCounterBuffers> m_AtomicCounterBuffers = {};
    uint32_t m_VertexArray = 0;
    std::array<VertexAttribRecord, kMaxCachedVertexAttributes> m_Attributes = {};
    uint32_t m_EnabledAttributes = 0;
    int32_t m_CullMode = kCullBack;
    int32_t m_PatchVertices = -1;
    const StencilStateGLES* m_StencilState = nullptr;
    int32_t m_StencilReference = -1;
    uint64_t m_EnabledCapabilities = 0;
    bool m_Wireframe = false;
    int32_t m_ActiveUnit = 0;
    std::array<TextureUnit, kMaxCachedTextureUnits> m_Units = {};

    DeviceStateGLES* m_DeviceState = nullptr;
    void* m_Context = nullptr;
    std::thread::id m_Thread;
    bool m_Caching = false;
};

// The wrapper of the device being initialised or used last; the buffer and framebuffer code
// reaches GL through it. Null before any Init.
GLWrapperGLES* GetActiveGLWrapper();

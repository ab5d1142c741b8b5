#pragma once
// A device that draws nothing and records every call it receives, in order, for the tests of
// the player loop, start-up and shutdown. It can be told to fail its initialisation, to report
// an invalid state (recovering or not), to be not ready for a frame, and to report a GPU that is
// not supported. Its present reaches the platform layer like a real device's.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Testing/RecordingGfxDevice/RecordingDynamicVBO.h"

enum class GfxDeviceCall : uint8_t
{
    Initialize,
    InvalidateState,
    SetInvertProjectionMatrix,
    SetSRGBWrite,
    GetSRGBWrite,
    IsReadyToBeginFrame,
    BeginFrame,
    EndFrame,
    PresentBackBuffer,
    PresentFrame,
    EndDynamicVBOFrame,
    IsValidState,
    HandleInvalidState,
    FinishRendering,
    EndGeometryJobFrame,
    SetActiveDisplay,
    SetStereoTarget,
    SetAsyncUploadParams,
    ResetFrameStats,
    BeginFrameStats,
    EndFrameStats,
    SetWorldMatrix,
    SetNegativeScaleWinding,
    CreateVertexBuffer,
    CreateIndexBuffer,
    UpdateBuffer,
    BeginBufferWrite,
    EndBufferWrite,
    DeleteBuffer,
    BeforePluginCallback,
    AfterPluginCallback,
    CreateGlslGpuProgram,
    UploadTexture2D,
    UploadTextureCube,
    SetTextureParams,
    SetTextureName,
    CreateBlendState,
    CreateDepthState,
    CreateRasterState,
    CreateStencilState,
    SetBlendState,
    SetDepthState,
    SetRasterState,
    SetStencilState,
    SetStencilRefBits,
    Destroy,
};

// The operation's name as it appears in messages, e.g. "BeginFrame".
std::string_view GetGfxDeviceCallName(GfxDeviceCall call);

struct RecordedGfxDeviceCall
{
    GfxDeviceCall call;
    // The call's integer arguments (bools as 0 or 1), zero where it has none.
    int64_t first = 0;
    int64_t second = 0;

    bool operator==(const RecordedGfxDeviceCall&) const = default;
};

struct RecordingGfxDeviceConfig
{
    bool failInitialize = false;
    // IsValidState answers false until HandleInvalidState recovers (when allowed to).
    bool invalidState = false;
    bool recoverFromInvalidState = true;
    bool notReady = false;
    // The capabilities then name a driver below the API level's version.
    bool unsupportedGPU = false;
    // BeginBufferWrite gives null, as when a buffer cannot be mapped.
    bool failBufferWrites = false;
    // Texture uploads are rejected.
    bool failTextureUploads = false;
};

class RecordingGfxDevice final : public GfxDevice
{
public:
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config = {},
                                std::vector<RecordedGfxDeviceCall>* destroyLog = nullptr);
    ~RecordingGfxDevice() override;

    bool Initialize() override;
    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() const override;
    bool IsReadyToBeginFrame() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    void PresentFrame(RenderSurfaceBase* surface) override;
    void EndDynamicVBOFrame(uint64_t frameNumber) override;
    bool IsValidState() const override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void EndGeometryJobFrame() override;
    int32_t SetActiveDisplay(int32_t displayIndex) override;
    void SetStereoTarget(int32_t eye) override;
    void SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetNegativeScaleWinding(bool flip) override;
    VertexBuffer* CreateVertexBuffer() override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void BeforePluginCallback() override;
    void AfterPluginCallback() override;
    GpuProgram* CreateGlslGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output) override;
    bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags) override;
    void SetTextureParams(TextureID texture, int32_t dimension, uint32_t settings) override;
    void SetTextureName(TextureID texture, const char* name) override;
    // State objects are kept one per distinct description; a creation is recorded only when it
    // makes a new one (first: its position among the objects of its kind). The setters record
    // that position (-1 for null) and, for stencil, the reference.
    const GfxBlendState* CreateBlendState(const GfxBlendStateDesc& desc) override;
    const GfxDepthState* CreateDepthState(const GfxDepthStateDesc& desc) override;
    const GfxRasterState* CreateRasterState(const GfxRasterStateDesc& desc) override;
    const GfxStencilState* CreateStencilState(const GfxStencilStateDesc& desc) override;
    void SetBlendState(const GfxBlendState* state) override;
    void SetDepthState(const GfxDepthState* state) override;
    void SetRasterState(const GfxRasterState* state) override;
    void SetStencilState(const GfxStencilState* state, int32_t reference) override;
    void SetStencilRefBits(int32_t bits) override;

    // The state objects made so far, and the ones last set (null before any).
    size_t CountStateObjects() const
    {
        return m_BlendStates.size() + m_DepthStates.size() + m_RasterStates.size() + m_StencilStates.size();
    }
    const GfxBlendState* GetCurrentBlendState() const { return m_CurrentBlend; }
    const GfxDepthState* GetCurrentDepthState() const { return m_CurrentDepth; }
    const GfxRasterState* GetCurrentRasterState() const { return m_CurrentRaster; }
    const GfxStencilState* GetCurrentStencilState() const { return m_CurrentStencil; }
    int32_t GetCurrentStencilReference() const { return m_CurrentStencilReference; }

    // The device's dynamic vertex buffer (made on first use).
    RecordingDynamicVBO& GetRecordingDynamicVBO() { return static_cast<RecordingDynamicVBO&>(*GetDynamicVBO()); }

    RecordingGfxDeviceConfig& Config() { return m_Config; }
    const std::vector<RecordedGfxDeviceCall>& GetCalls() const { return m_Calls; }
    // Only the operations, in order.
    std::vector<GfxDeviceCall> GetCallSequence() const;
    size_t CountCalls(GfxDeviceCall call) const;
    void ClearCalls() { m_Calls.clear(); }
    // Adds to the frame statistics as drawing would, so the present's copy can be checked.
    GfxDeviceStats& MutableFrameStats() { return m_Stats; }

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    // Plain declarations, one per distinct layout.
    class DeclarationCache final : public VertexDeclarationCache
    {
    public:
        ~DeclarationCache() override { Clear(); }

    protected:
        VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
        void DestroyDeclaration(VertexDeclaration* declaration) override;
    };

    // Queries are const in the interface but are recorded too.
    void Record(GfxDeviceCall call, int64_t first = 0, int64_t second = 0) const;

    template <class State, class Desc>
    const State* FindOrCreateState(std::vector<std::unique_ptr<State>>& states, const Desc& desc, GfxDeviceCall call);
    template <class State>
    int64_t StatePosition(const std::vector<std::unique_ptr<State>>& states, const State* state) const;

    RecordingGfxDeviceConfig m_Config;
    bool m_SRGBWrite = false;
    std::vector<std::unique_ptr<GfxBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<GfxDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<GfxRasterState>> m_RasterStates;
    std::vector<std::unique_ptr<GfxStencilState>> m_StencilStates;
    const GfxBlendState* m_CurrentBlend = nullptr;
    const GfxDepthState* m_CurrentDepth = nullptr;
    const GfxRasterState* m_CurrentRaster = nullptr;
    const GfxStencilState* m_CurrentStencil = nullptr;
    int32_t m_CurrentStencilReference = 0;
    mutable std::vector<RecordedGfxDeviceCall> m_Calls;
    // Receives the calls and a final Destroy when the device is destroyed, so a test can see
    // what reached a device that set-up owns and deletes.
    std::vector<RecordedGfxDeviceCall>* m_DestroyLog;
    DeclarationCache m_Declarations;
};

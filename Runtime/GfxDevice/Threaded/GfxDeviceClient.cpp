/*
 * Receives graphics calls on one thread and either writes them as commands into a ring for a
 * worker or makes them directly on the real device, as m_Serialize decides. StartWorker must
 * succeed before other calls, because it sets the real device and the preset states. Calls that
 * create objects return client-side proxies at once, whose `real` pointer is filled in when the
 * creation is carried out. Calls that need an answer either write to the ring and wait, or go
 * through Borrow, which takes the real device over for the length of one call. While a display
 * list is recorded, m_Writer points at m_Recording instead of the ring.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandArguments.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"

// Proxy declarations, one per distinct layout; the real one is made by the render thread.
class GfxDeviceClient::DeclarationCache final : public VertexDeclarationCache
{
public:
    explicit DeclarationCache(GfxDeviceClient& client) : m_Client(client) {}
    // Virtual calls no longer reach this class once the base destructor runs, so Clear is called
    // here, while DestroyDeclaration still resolves to the override below.
    ~DeclarationCache() override { Clear(); }

protected:
    // When threaded, the proxy goes back to the caller before its `real` exists. Draws can name it
    // straight away, because their commands come after this one and are read in order.
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override
    {
        auto* declaration = new ThreadedVertexDeclaration(layout);
        if (GfxCommandWriter* writer = m_Client.Threaded())
        {
            writer->Command(kGfxCmdGetVertexDeclaration);
            writer->Pointer(declaration);
            writer->Value(layout);
            writer->Publish();
        }
        else
            declaration->real = m_Client.m_Real->GetVertexDeclaration(layout);
        return declaration;
    }
    // The real declaration belongs to the real device's own cache.
    void DestroyDeclaration(VertexDeclaration* declaration) override { delete declaration; }

private:
    GfxDeviceClient& m_Client;
};

// Runs a callable on the real device from the calling thread and hands back its result. The call
// happens at once even during a recording, so it never becomes part of the display list. Inside an
// ownership already held it only moves the depth counter; otherwise it costs two round trips to
// the worker, one to acquire and one to release.
template <class Call>
auto GfxDeviceClient::Borrow(Call&& call)
{
    // A scope object does the release because its destructor runs after the return expression has
    // been evaluated, which also covers an early exit by exception.
    struct OwnershipScope
    {
        GfxDeviceClient& client;
        explicit OwnershipScope(GfxDeviceClient& owner) : client(owner) { client.AcquireThreadOwnership(); }
        ~OwnershipScope() { client.ReleaseThreadOwnership(); }
    } scope(*this);
    return call(*m_Real);
}

// Sends one operation in either of two ways with the same arguments. The written types come from
// the operation's parameter list, not from what the caller passed, so the reading side can rely on
// the signature alone. The fold over the comma operator keeps the arguments in declaration order.
template <class... Parameters, class... Arguments>
void GfxDeviceClient::SendOperation(GfxCommand command, bool published, void (GfxDevice::*operation)(Parameters...),
                                    const Arguments&... arguments)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(command);
        (WriteGfxArgument<std::decay_t<Parameters>>(*writer, arguments), ...);
        // An unpublished command may stay unseen by the worker until a later command publishes or
        // FlushCommands is called. That suits state changes, which matter only once a draw
        // follows.
        if (published)
            writer->Publish();
    }
    else
        (m_Real->*operation)(GfxRealArgument(arguments)...);
}

// The sending half of every pass-through operation, and the whole method of those the client
// keeps nothing of.
#define KOLVI_CLIENT_SEND(name, id, kind, ...)                                                               \
    KOLVI_GFX_IF_PASS(kind, void GfxDeviceClient::Send##name(KOLVI_GFX_PARAMETERS(__VA_ARGS__)) {          \
        SendOperation(kGfxCmd##name, KOLVI_GFX_PUBLISHED(kind),                                            \
                      &GfxDevice::name __VA_OPT__(, ) KOLVI_GFX_ARGUMENTS(__VA_ARGS__));                   \
    })                                                                                                     \
    KOLVI_GFX_IF_FORWARDED(kind, void GfxDeviceClient::name(KOLVI_GFX_PARAMETERS(__VA_ARGS__)) {           \
        Send##name(KOLVI_GFX_ARGUMENTS(__VA_ARGS__));                                                      \
    })
// An operation that leaves a trace in the client gets only its Send half here and needs a
// handwritten method below. SetViewport is one: it stores the rectangle and then calls
// SendSetViewport. Changing an entry's kind in the list therefore decides which definitions must
// exist by hand.
KOLVI_GFX_COMMANDS(KOLVI_CLIENT_SEND)
#undef KOLVI_CLIENT_SEND

GfxDeviceClient::GfxDeviceClient(bool threaded, int32_t ringSize)
    : GfxThreadableDevice(kGfxRendererNull), m_Threaded(threaded), m_Serialize(threaded),
      m_Declarations(std::make_unique<DeclarationCache>(*this))
{
    // The ring exists only for a threaded client, while the recording buffer is made in both
    // modes, since display lists can be recorded without a worker thread too.
    if (threaded)
        m_MainRing.Create(StreamBuffer::kModeThreaded, ringSize);
    m_Recording.Create(StreamBuffer::kModeGrowable, 0);
}

// Resources are released first, while the worker still reads commands and the real device still
// exists. The shutdown command goes last, and its reply is awaited before the worker object is
// destroyed. After a failed StartWorker m_Real is null and nothing is sent.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Real)
    {
        ReleaseDynamicVBO();
        ReleaseBaseResources();
        m_Declarations.reset();
        if (m_Threaded)
        {
            GfxCommandWriter main(m_MainRing);
            main.Command(kGfxCmdShutdown);
            main.Publish();
            WaitForWorker();
        }
    }
    m_Worker.reset();
}

// Starts the worker and takes the real device from it. On false the client has no real device and
// can only be destroyed.
bool GfxDeviceClient::StartWorker(GfxDeviceRenderer renderer)
{
    m_Worker = std::make_unique<GfxDeviceWorker>(&m_MainRing);
    m_Real = m_Worker->Startup(renderer, m_Threaded);
    if (!m_Real)
        return false;
    // Without its render thread the client forwards every call on this thread.
    if (m_Threaded && !m_Worker->IsThreaded())
    {
        // These three change together: m_Threaded turns the ownership calls into no-ops,
        // m_Serialize sends calls straight to m_Real, and the ring has no reader left. This must
        // come before LinkToRealDevice, whose Borrow would otherwise wait for a thread that is not
        // there.
        m_Threaded = false;
        m_Serialize = false;
        m_MainRing.Destroy();
    }
    LinkToRealDevice();
    // The real device's creation hook runs on this thread, so ownership is held around it.
    AcquireThreadOwnership();
    m_Real->OnCreatedByClient(false);
    ReleaseThreadOwnership();
    return true;
}

// Copies what the client answers by itself later: renderer, API level, default formats, statistics
// and the two back buffer descriptions. One Borrow spans all the reads, so the device changes
// hands once and not for each value.
void GfxDeviceClient::LinkToRealDevice()
{
    m_Renderer = m_Real->GetRenderer();
    Borrow([this](GfxThreadableDevice& real) {
        m_ApiLevel = real.GetApiLevel();
        m_DefaultRTFormat = real.GetDefaultRTFormat();
        m_DefaultHDRRTFormat = real.GetDefaultHDRRTFormat();
        m_Stats = real.GetFrameStats();
        // Each pair joins a real surface with the address of the member that will own its record,
        // so that one loop can fill both.
        const std::pair<RenderSurfaceBase*, std::unique_ptr<ClientRenderSurface>*> backBuffers[] = {
            {real.GetBackBufferColorSurface(), &m_BackBufferColorRecord},
            {real.GetBackBufferDepthSurface(), &m_BackBufferDepthRecord}};
        for (const auto& [surface, record] : backBuffers)
        {
            *record = std::make_unique<ClientRenderSurface>();
            // Only the shared base part is copied. The record is made even where the real device
            // has no such surface; its `real` is then null.
            if (surface)
                static_cast<RenderSurfaceBase&>(**record) = *surface;
            (*record)->backBuffer = 1;
            (*record)->real = surface;
        }
        // Set after the copying, so that neither a copied description nor a default value can
        // leave the depth record marked as colour.
        m_BackBufferDepthRecord->colorSurface = 0;
        MakePresetStates(real);
    });
}

namespace
{
// Sixteen masks are the values 0 to 15, every combination of four bits.
constexpr uint32_t kPresetBlendMasks = 16;
// Depth functions 0 to 8 have presets; the number is also the row length in the index of
// m_PresetDepthStates.
constexpr int32_t kDepthFunctions = 9;
constexpr int32_t kCullModes = 3;

// Puts the default mask into a copy and compares the bytes, so the write mask is the one field in
// which the state may differ from the defaults.
bool IsDefaultBlendButMask(const GfxBlendState& state)
{
    const GfxBlendState defaults;
    GfxBlendState masked = state;
    masked.renderTargetWriteMask = defaults.renderTargetWriteMask;
    return std::memcmp(&masked, &defaults, sizeof(GfxBlendState)) == 0;
}
}  // namespace

// Fills the preset tables with client objects whose real states are made at once on this thread.
// The order of insertion is the contract here: the Create methods compute an index from the
// description and do not search.
void GfxDeviceClient::MakePresetStates(GfxThreadableDevice& real)
{
    for (int32_t cull = 0; cull < kCullModes; ++cull)
    {
        GfxRasterState raster;
        raster.cullMode = cull;
        auto& made = *m_PresetRasterStates.emplace_back(std::make_unique<ClientDeviceRasterState>(raster));
        made.real = real.CreateRasterState(raster);
    }
    // The write flag must stay the outer loop, since the lookup uses write * 9 + function. Write 1
    // with function 4 is entry 13 of the 18.
    for (uint8_t write = 0; write < 2; ++write)
        for (int32_t function = 0; function < kDepthFunctions; ++function)
        {
            const GfxDepthState depth{write, uint8_t(function)};
            auto& made = *m_PresetDepthStates.emplace_back(std::make_unique<ClientDeviceDepthState>(depth));
            made.real = real.CreateDepthState(depth);
        }
    for (uint32_t mask = 0; mask < kPresetBlendMasks; ++mask)
    {
        GfxBlendState blend;
        blend.renderTargetWriteMask = mask;
        auto& made = *m_PresetBlendStates.emplace_back(std::make_unique<ClientDeviceBlendState>(blend));
        made.real = real.CreateBlendState(blend);
    }
}

// Blocks until the worker replies. The command that causes the reply must be published first, or
// the worker may never see it and the wait would not end.
void GfxDeviceClient::WaitForWorker()
{
    m_Worker->WaitForReply();
}

// Makes this thread the user of the real device and counts nested requests. With depth 0 the
// handover is carried out; at depth 1 or more the call only counts up and returns true. A client
// without a worker thread owns the device anyway and counts nothing.
bool GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || ++m_OwnershipDepth > 1)
        return true;
    // Always through the ring, also while a display list is recorded.
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdAcquireThreadOwnership);
    main.Publish();
    // The ring is read in order, so the reply also means that the commands written before this one
    // have been dealt with. Only then may this thread touch the real device.
    WaitForWorker();
    const bool acquired = m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // Switched last: from here on calls go directly to m_Real instead of into a buffer.
    m_Serialize = false;
    return acquired;
}

// Undoes one acquire. With depth 2 it drops to 1 and returns; from 1 to 0 it gives the device
// back. A call without a matching acquire is ignored, which keeps the counter from going below
// zero.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_OwnershipDepth == 0 || --m_OwnershipDepth > 0)
        return;
    // This thread lets go before the worker is told to take over, so the two do not hold the
    // device at the same time.
    m_Real->ReleaseThreadOwnership();
    m_Serialize = true;
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdReleaseThreadOwnership);
    main.Publish();
    WaitForWorker();
}

// Display lists.

bool GfxDeviceClient::BeginRecording()
{
    // Recordings do not nest. A second begin is refused and leaves the running one untouched.
    if (m_RecordDepth > 0)
        return false;
    m_RecordDepth = 1;
    m_Unrecordable = false;
    m_RecordingShaderState = {};
    m_Recording.ResetPositions();
    // From here the writer fills the recording instead of the ring, so the ordinary methods record
    // without knowing it.
    m_Writer = GfxCommandWriter(m_Recording);
    // Set even for an unthreaded client, or for one that owns the device, whose calls would
    // otherwise be forwarded and never reach the recording.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** list, const ShaderPropertyValues* patchValues)
{
    *list = nullptr;
    // Ending without a matching begin fails and leaves the caller's pointer null.
    if (m_RecordDepth == 0)
        return false;
    // The end marker has to be written while m_Writer still points at the recording; the next
    // lines turn it back to the ring.
    m_Writer.Command(kGfxCmdEndDisplayList);
    m_RecordDepth = 0;
    m_Writer = GfxCommandWriter(m_MainRing);
    // Restores the mode that held outside the recording: an unthreaded client forwards again, and
    // so does a thread that still owns the device.
    m_Serialize = m_Threaded && m_OwnershipDepth == 0;
    // The stage flags as they stand at the end are stored in the list, so that each later call can
    // bring m_StageActive to the same result without reading the commands.
    if (m_RecordingShaderState.shadersSet)
        std::copy(std::begin(m_StageActive), std::end(m_StageActive), m_RecordingShaderState.stageActive.begin());
    // The called lists and patches move into the new list, which keeps nested lists alive as long
    // as it needs them.
    auto* recorded = KV_NEW(ThreadedDisplayList, kMemGfxDevice, m_Recording.GetBuffer(), m_Recording.GetDataSize(),
                            std::move(m_CalledLists), std::move(m_RecordingPatches), m_RecordingShaderState);
    // A moved-from vector has an unspecified content, so these are emptied explicitly before the
    // next recording adds to them.
    m_CalledLists.clear();
    for (std::vector<DisplayListPatch>& patches : m_RecordingPatches)
        patches.clear();
    m_RecordingShaderState = {};
    // The recorded work is done now; what cannot be played again is played only now.
    CallDisplayList(recorded, patchValues);
    // The work has been played once by now, but it cannot be repeated, so the caller gets false
    // and a null list. A call queued on the ring retained its own reference, so dropping this one
    // does not free the list too early.
    if (m_Unrecordable)
    {
        recorded->Release(kMemGfxDevice);
        return false;
    }
    *list = recorded;
    return true;
}

// Plays a list through the ring, inside another recording, or at once on this thread. Afterwards
// the client copies the shader and stencil state that the list leaves behind, because the commands
// inside it never pass through the client's own setters.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList* list, const ShaderPropertyValues* patchValues)
{
    if (!list)
        return;
    if (m_Serialize)
    {
        // A call inside a recording is kept alive by the recording; one on the ring by the
        // reference the worker drops when the list ends.
        if (m_RecordDepth > 0)
            m_CalledLists.push_back(list);
        else
            list->Retain();
        m_Writer.Command(kGfxCmdCallDisplayList);
        m_Writer.Pointer(list);
        // The values of each kind, one piece after the other, applied by the worker before it
        // plays the list.
        for (int32_t kind = 0; kind < kPatchKindCount; ++kind)
        {
            // No size is written into the command, since the reader can work it out from the same
            // list: number of patches times the value size of the kind. A kind without patches
            // takes no bytes at all, and both sides must skip it alike.
            const uint32_t size = uint32_t(list->GetPatches()[size_t(kind)].size()) * kPatchValueSizes[kind];
            if (size == 0)
                continue;
            // The values are worked out now, on this thread, so property changes made after the
            // call do not affect a list that is still waiting in the ring.
            if (auto* values = static_cast<uint8_t*>(m_Writer.Reserve(size)))
                list->EvaluatePatches(DisplayListPatchKind(kind), patchValues, GetBuiltinValues(), values);
        }
        m_Writer.Publish();
    }
    else
    {
        // With no command to carry the values, they are written into the list's own data before it
        // is played.
        list->PatchInPlace(patchValues, GetBuiltinValues());
        m_Worker->CallDisplayList(list);
    }
    const DisplayListShaderState& state = list->GetShaderState();
    if (state.shadersSet)
        std::copy(state.stageActive.begin(), state.stageActive.end(), std::begin(m_StageActive));
    // Goes through the setter so that a list called during a recording also passes its stencil
    // bits on to the outer list.
    SetStencilRefBits(state.stencilRefBits);
}

// State.

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    // With world and view both identity, their product is identity too, so the value set above is
    // already right.
    m_WorldViewStale = false;
    SendInvalidateState();
}

void GfxDeviceClient::BeforePluginCallback()
{
    Borrow([](GfxThreadableDevice& real) { real.BeforePluginCallback(); });
}

void GfxDeviceClient::AfterPluginCallback()
{
    Borrow([](GfxThreadableDevice& real) { real.AfterPluginCallback(); });
}

void GfxDeviceClient::SetDeviceParameter(int32_t value)
{
    // The base class keeps the client's copy. SendOperation is called by hand because the command
    // and the operation have different names here, while the generated senders derive both from
    // one.
    GfxDevice::SetDeviceParameter(value);
    SendOperation(kGfxCmdSetStateWord, false, &GfxDevice::SetDeviceParameter, value);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    // An unchanged value writes no command.
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    SendSetInvertProjectionMatrix(invert);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    SendSetSRGBWrite(enable);
}

void GfxDeviceClient::SetInvertCulling(bool invert)
{
    m_InvertCulling = invert;
    SendSetInvertCulling(invert);
}

void GfxDeviceClient::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
    SendSetForceCullMode(cullMode);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    SendSetGlobalDepthBias(bias, slopeBias);
}

namespace
{
// The client's object for the description; a new one is made real on the render thread (or at
// once when forwarding).
template <class Cache, class Description, class Create>
const auto* FindClientState(Cache& cache, const Description& description, GfxCommandWriter* writer,
                            GfxCommand command, Create&& createReal)
{
    // Find adds an unknown description by itself, so a grown cache is the sign that the object is
    // new. The size must be read before the call for that comparison to work.
    const size_t before = cache.Size();
    const auto* state = cache.Find(description);
    if (cache.Size() == before)
        return state;
    // The cache hands out const objects, but a new one still lacks its real state, which has to be
    // filled in here or by the worker.
    auto* made = const_cast<std::remove_const_t<std::remove_pointer_t<decltype(state)>>*>(state);
    if (writer)
    {
        // The pointer is all that is sent; the description must therefore be readable from the
        // object itself. For a known description nothing is written.
        writer->Command(command);
        writer->Pointer(made);
        writer->Publish();
    }
    else
        made->real = createReal(description);
    return state;
}
}  // namespace

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    // A state that differs from the defaults in its mask alone needs neither a search nor a
    // command: mask 7 gives preset 7. The range check comes first and protects the index.
    if (state.renderTargetWriteMask < kPresetBlendMasks && IsDefaultBlendButMask(state))
        return m_PresetBlendStates[state.renderTargetWriteMask].get();
    return FindClientState(m_BlendStates, state, Serialized(), kGfxCmdCreateBlendState,
                           [this](const GfxBlendState& s) { return m_Real->CreateBlendState(s); });
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    // Function 3 with writing on gives 1 * 9 + 3, entry 12. A value outside the table falls
    // through to the cache.
    if (state.depthWrite < 2 && state.depthFunc < kDepthFunctions)
        return m_PresetDepthStates[size_t(state.depthWrite * kDepthFunctions + state.depthFunc)].get();
    return FindClientState(m_DepthStates, state, Serialized(), kGfxCmdCreateDepthState,
                           [this](const GfxDepthState& s) { return m_Real->CreateDepthState(s); });
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    // Stencil states have no presets, so each request searches the cache.
    return FindClientState(m_StencilStates, state, Serialized(), kGfxCmdCreateStencilState,
                           [this](const GfxStencilState& s) { return m_Real->CreateStencilState(s); });
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    // The presets were made without depth bias, so a biased state must go to the cache even if its
    // cull mode is in range. The lower bound matters because cullMode is signed and becomes an
    // index.
    const bool unbiased = state.depthBias == 0 && state.slopeScaledDepthBias == 0.0f;
    if (unbiased && state.cullMode >= 0 && state.cullMode < kCullModes)
        return m_PresetRasterStates[size_t(state.cullMode)].get();
    return FindClientState(m_RasterStates, state, Serialized(), kGfxCmdCreateRasterState,
                           [this](const GfxRasterState& s) { return m_Real->CreateRasterState(s); });
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    m_CurrentBlendState = state;
    SendSetBlendState(state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    m_CurrentDepthState = state;
    SendSetDepthState(state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_CurrentStencilState = state;
    m_CurrentStencilRef = stencilRef;
    SendSetStencilState(state, stencilRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    // A null state is still passed on, but it does not replace the last requested one.
    if (state)
        m_RequestedRasterState = state;
    if (GfxCommandWriter* writer = Serialized())
    {
        // Not published here; the command travels with the next one that is.
        writer->Command(kGfxCmdSetRasterState);
        writer->Pointer(state);
    }
    else
        m_Real->SetRasterState(RealState(state));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdClear);
        // The four colour components go into the record by value, because the caller's array may
        // be gone by the time the worker reads the command.
        writer->Value(GfxClearRecord{clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil});
        writer->Publish();
    }
    else
        m_Real->Clear(clearFlags, color, depth, stencil);
}


void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    SendSetWireframe(wireframe);
}

void GfxDeviceClient::SetViewport(const GfxRect& rect)
{
    m_Viewport = rect;
    SendSetViewport(rect);
}

void GfxDeviceClient::SetScissorRect(const GfxRect& rect)
{
    // Setting a rectangle also switches the scissor on. DisableScissor clears only the flag and
    // leaves the rectangle as it was.
    m_ScissorEnabled = true;
    m_ScissorRect = rect;
    SendSetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = false;
    SendDisableScissor();
}

// Matrices.

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // The product with the view matrix is put off until GetWorldViewMatrix asks for it, so a run
    // of world matrices that nobody reads costs no multiplication.
    m_WorldViewStale = true;
    SendSetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    // The world matrix starts again from identity with every view.
    m_WorldMatrix.SetIdentity();
    // With the world matrix at identity the product is the view matrix itself, so it is stored
    // directly and marked as current.
    m_WorldViewMatrix = matrix;
    m_WorldViewStale = false;
    WriteViewProjectionBuiltins(m_ViewMatrix, m_DeviceProjectionMatrix);
    SendSetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two versions are kept: the matrix as given, and one adjusted for the device's depth range
    // and for inversion. The built-in shader values use the adjusted one, while the command
    // carries the matrix as given.
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, GetGraphicsCaps().usesOpenGLDepthRange,
                                    m_InvertProjectionMatrix);
    WriteViewProjectionBuiltins(m_ViewMatrix, m_DeviceProjectionMatrix);
    SendSetProjectionMatrix(matrix);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    // The multiplication happens at the first read after a world matrix change; further reads
    // return the stored product.
    if (m_WorldViewStale)
    {
        m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
        m_WorldViewStale = false;
    }
    return m_WorldViewMatrix;
}

void GfxDeviceClient::SetLODFadeParams(float fade)
{
    GfxDevice::SetLODFadeParams(fade);
    SendSetLODFadeParams(fade);
}

void GfxDeviceClient::SetNegativeScaleWinding(bool flip)
{
    m_NegativeScaleWinding = flip;
    SendSetNegativeScaleWinding(flip);
}

// Programs.

GpuProgram* GfxDeviceClient::CreateGlslGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output)
{
    // Threaded, the render thread makes it, also while a list is recorded; while this thread
    // owns the device it makes it itself.
    if (!m_Threaded || m_OwnershipDepth > 0)
        return m_Real->CreateGlslGpuProgram(programType, source, output);
    GpuProgram* program = nullptr;
    // A null source counts as length 0, which avoids calling strlen on null.
    const uint32_t size = source ? uint32_t(std::strlen(source)) : 0;
    // A writer of its own on the main ring, since m_Writer may point at a recording. The program
    // is needed now, not when the list is played.
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdCreateGpuProgram);
    // The record holds the addresses of `output` and of the local `program`. That is possible only
    // because the function waits for the reply before its stack frame ends.
    main.AlignedValue(GfxCreateGpuProgramRecord{programType, 0, source, size, 0, &output, &program});
    main.Publish();
    WaitForWorker();
    return program;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // Direct destruction applies without a worker thread, while this thread owns the device, and
    // when the caller is itself the render thread, which must not write to the ring it reads.
    if (!m_Threaded || !m_Serialize || IsRealGfxDeviceThread())
    {
        m_Real->DestroyGpuProgram(program);
        return;
    }
    // In the ring the destruction comes after the commands already written, which may still use
    // the program.
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdDestroyGpuProgram);
    main.Pointer(program);
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertyValues& sheet)
{
    Borrow([&](GfxThreadableDevice& real) { real.SetShaderPropertiesCopied(sheet); });
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertyValues& sheet)
{
    Borrow([&](GfxThreadableDevice& real) { real.SetShaderPropertiesShared(sheet); });
}

void GfxDeviceClient::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        // A negative count is sent as 0, so it cannot turn into a huge byte size below. The record
        // carries the corrected count, and exactly that many bindings follow it: count 2 is
        // followed by two.
        const int32_t sent = count > 0 ? count : 0;
        writer->Command(kGfxCmdSetTextures);
        writer->Value(GfxTexturesRecord{shaderStage, sent});
        writer->InlineBytes(bindings, uint32_t(sent) * sizeof(GfxTextureBinding));
    }
    else
        m_Real->SetTextures(shaderStage, count, bindings);
}

bool GfxDeviceClient::IsShaderActive(int32_t stage) const
{
    // The range is tested before the array is read, so an unknown stage simply counts as inactive.
    return stage >= 0 && stage < kShaderStageSlots && m_StageActive[stage];
}

namespace
{
// The bytes of a values buffer as GpuProgramParameters writes it (GpuProgram.h): the value
// table and each constant buffer as (index, value) pairs ending with -1, the texture bindings
// after their count, then (index, buffer) pairs ending with -1.
uint32_t MeasureValues(const GpuProgramParameters& parameters, const uint8_t* values)
{
    // Walks the buffer with the same layout knowledge that wrote it and returns the distance
    // covered. The buffer carries no total length, so any change of the layout has to be made here
    // as well.
    const uint8_t* cursor = values;
    // Reads one 32-bit word and steps over it. The copy through memcpy puts no demand on the
    // alignment of the cursor.
    auto next = [&cursor] {
        int32_t word;
        std::memcpy(&word, cursor, sizeof(word));
        cursor += sizeof(word);
        return word;
    };
    auto skipTable = [&](const std::vector<GpuProgramParameters::ValueParameter>& table) {
        for (int32_t index = next(); index != kGpuProgramValuesEnd; index = next())
        {
            const GpuProgramParameters::ValueParameter& entry = table[size_t(index)];
            // Each entry takes 4 bytes of index plus 16 or 64 of value. A table with one plain
            // vector and one matrix measures 20 + 68 + 4 for the end mark, 92 bytes.
            cursor += entry.isMatrix || entry.count > 1 ? 64 : 16;
        }
    };
    skipTable(parameters.GetValues());
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        skipTable(buffer.values);
    // The right side of += is evaluated before the cursor is read, so the four bytes that next()
    // steps over are kept in the sum.
    cursor += size_t(next()) * sizeof(GfxTextureBinding);
    // The loop condition reads the index and the body steps over the buffer that goes with it. Two
    // pairs and the end mark take 8 + 8 + 4 = 20 bytes.
    while (next() != kGpuProgramValuesEnd)
        cursor += sizeof(int32_t);
    return uint32_t(cursor - values);
}
}  // namespace

void GfxDeviceClient::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                           const uint8_t* const* values)
{
    // No patch lists are given, so values recorded this way stay fixed each time the list is
    // played.
    SetShadersWithPatches(programs, parameters, values, nullptr);
}

void GfxDeviceClient::SetShadersWithPatches(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                            const uint8_t* const* values, const GpuProgramPatchLists* const* patches)
{
    GfxShadersRecord record{};
    for (int32_t stage = 0; stage < kShaderStageSlots; ++stage)
    {
        // A stage counts as active only with a program, its parameters and its values together. A
        // partly filled stage is sent as fully empty, so the reader can test the program pointer
        // alone.
        const bool active = programs[stage] && parameters[stage] && values[stage];
        m_StageActive[stage] = active;
        record.programs[stage] = active ? programs[stage] : nullptr;
        record.parameters[stage] = active ? parameters[stage] : nullptr;
    }
    if (!m_Serialize)
    {
        m_Real->SetShadersThreadable(record.programs, record.parameters, values);
        return;
    }
    m_Writer.Command(kGfxCmdSetShadersMainThread);
    // The record goes first because its non-null programs tell the reader which stages are
    // followed by a size and a block of values.
    m_Writer.AlignedValue(record);
    for (int32_t stage = 0; stage < kShaderStageSlots; ++stage)
    {
        if (!record.programs[stage])
            continue;
        const uint32_t size = MeasureValues(*parameters[stage], values[stage]);
        m_Writer.Value(size);
        const void* written = m_Writer.InlineBytes(values[stage], size);
        // Patch positions are stored as offsets from the start of the recording, which keep their
        // meaning when the bytes move to another buffer. Outside a recording no patches are noted,
        // since the values are used just once.
        if (m_RecordDepth > 0 && patches && patches[stage] && written)
            AddDisplayListPatches(m_RecordingPatches, *patches[stage],
                                  static_cast<const uint8_t*>(written) - m_Recording.GetBuffer());
    }
    if (m_RecordDepth > 0)
        m_RecordingShaderState.shadersSet = true;
}

void GfxDeviceClient::SetStencilRefBits(int32_t bits)
{
    GfxDevice::SetStencilRefBits(bits);
    // The last value set during a recording is remembered, so that CallDisplayList can restore it
    // in the client after playing the list.
    if (m_RecordDepth > 0)
        m_RecordingShaderState.stencilRefBits = bits;
}


// Buffers.

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    // The caller gets the proxy at once, and `real` follows when the worker reaches the command.
    // Later commands may name the proxy because they are read after this one.
    auto* buffer = new ThreadedVertexBuffer();
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdCreateVertexBuffer);
        writer->Pointer(buffer);
        writer->Publish();
    }
    else
        buffer->real = m_Real->CreateVertexBuffer();
    return buffer;
}

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    auto* buffer = new ThreadedIndexBuffer();
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdCreateIndexBuffer);
        writer->Pointer(buffer);
        writer->Publish();
    }
    else
        buffer->real = m_Real->CreateIndexBuffer();
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size,
                                   const void* data)
{
    // Noted before the null check, so even a call without a buffer counts as a change.
    NotePictureChange();
    if (!buffer)
        return;
    // The size is kept on the proxy at once, without waiting for the worker to carry out the
    // update.
    buffer->size = size;
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdUpdateBuffer);
        // The last field tells the reader whether a payload follows. With null data only the
        // usage, mode and size are sent.
        writer->AlignedValue(GfxUpdateBufferRecord{buffer, usage, mode, size, 0, data != nullptr});
        if (data)
            writer->Payload(data, size, false);
        writer->Publish();
    }
    else
        m_Real->UpdateBuffer(RealBuffer(buffer), usage, mode, size, data);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    if (!buffer)
        return nullptr;
    // When forwarding, the caller writes into the memory that the real device returns, and no
    // staging copy is involved.
    if (!m_Serialize)
        return m_Real->BeginBufferWrite(RealBuffer(buffer), offset, size);
    // The caller fills client memory, which EndBufferWrite sends on. There is one staging area, so
    // one write can be open at a time: a second begin takes the area over and may invalidate the
    // first pointer.
    m_Staging.resize(size);
    m_StagingBuffer = buffer;
    m_StagingOffset = offset;
    return m_Staging.data();
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    if (!buffer)
        return;
    if (!m_Serialize)
    {
        m_Real->EndBufferWrite(RealBuffer(buffer), bytesWritten);
        return;
    }
    // Data is sent only for the buffer that was begun and only up to the staged size. After a
    // begin with 256 bytes, an end with 100 sends the first 100, to be placed at the offset given
    // at the beginning.
    const bool staged = buffer == m_StagingBuffer && bytesWritten <= m_Staging.size();
    if (staged && bytesWritten > 0)
    {
        m_Writer.Command(kGfxCmdEndBufferWrite);
        m_Writer.AlignedValue(GfxEndBufferWriteRecord{buffer, m_StagingOffset, bytesWritten});
        m_Writer.Payload(m_Staging.data(), bytesWritten, false);
    }
    // The staging area is given up whether or not something was sent, so the next write has to
    // start with BeginBufferWrite again.
    m_StagingBuffer = nullptr;
    m_Staging.clear();
    m_Staging.shrink_to_fit();
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    if (GfxCommandWriter* writer = Serialized())
    {
        // When the deletion is sent, this method leaves the proxy alive, because commands still
        // waiting in the ring hold its address. Only the direct path below deletes it here.
        writer->Command(kGfxCmdDeleteBuffer);
        writer->Pointer(buffer);
        writer->Publish();
        return;
    }
    m_Real->DeleteBuffer(RealBuffer(buffer));
    delete buffer;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount,
                                  const VertexDeclaration* declaration, const ChannelAssignments& channels)
{
    if (GfxCommandWriter* writer = Threaded())
    {
        // Negative counts become 0 before they are turned into byte sizes.
        const size_t streamBytes = size_t(std::max(streamCount, 0)) * sizeof(VertexStream);
        const size_t rangeBytes = size_t(std::max(rangeCount, 0)) * sizeof(DrawBuffersRange);
        // Nearly every draw: one reservation and copies of known sizes.
        if (uint8_t* trailing = writer->CommandWithRecord<GfxDrawBuffersRecord>(
                kGfxCmdDrawBuffers, uint32_t(streamBytes + rangeBytes), indexBuffer, streamCount, rangeCount,
                declaration, channels, 0u))
        {
            // With one stream and one range the sizes are compile-time constants, so the compiler
            // can turn the copies into a few moves.
            if (streamCount == 1 && rangeCount == 1)
            {
                std::memcpy(trailing, streams, sizeof(VertexStream));
                std::memcpy(trailing + sizeof(VertexStream), ranges, sizeof(DrawBuffersRange));
            }
            else
            {
                // Empty parts are skipped, since memcpy may not be given a null pointer even for
                // zero bytes.
                if (streamBytes)
                    std::memcpy(trailing, streams, streamBytes);
                if (rangeBytes)
                    std::memcpy(trailing + streamBytes, ranges, rangeBytes);
            }
            writer->Publish();
            return;
        }
        // Reached when no single piece for the whole command was available. The same parts are
        // written one after the other in the same order: record, streams, ranges.
        writer->Command(kGfxCmdDrawBuffers);
        writer->AlignedRecord<GfxDrawBuffersRecord>(indexBuffer, streamCount, rangeCount, declaration, channels, 0u);
        if (void* piece = writer->Reserve(uint32_t(streamCount) * sizeof(VertexStream), true); piece && streamCount)
            std::memcpy(piece, streams, size_t(streamCount) * sizeof(VertexStream));
        writer->InlineBytes(ranges, uint32_t(rangeCount) * sizeof(DrawBuffersRange));
        writer->Publish();
        return;
    }
    // The direct path translates the streams into an array on the stack and passes on at most
    // eight; with a count of 10 the last two are left out.
    constexpr int32_t kMaxStreams = 8;
    VertexStream real[kMaxStreams];
    const int32_t count = std::min(streamCount, kMaxStreams);
    for (int32_t i = 0; i < count; ++i)
        real[i] = {RealBuffer(streams[i].buffer), streams[i].stride};
    m_Real->DrawBuffers(RealBuffer(indexBuffer), real, count, ranges, rangeCount, RealDeclaration(declaration),
                        channels);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations->GetVertexDeclaration(layout);
}

void GfxDeviceClient::ReleaseSharedMeshData(GfxSharedData* data)
{
    // The release takes its place behind the commands already written, which may still read the
    // data. The other two shared-data releases below work the same way.
    if (GfxCommandWriter* writer = Threaded())
    {
        writer->Command(kGfxCmdReleaseSharedMeshData);
        writer->Pointer(data);
    }
    else
        m_Real->ReleaseSharedMeshData(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(GfxSharedData* data)
{
    if (GfxCommandWriter* writer = Threaded())
    {
        writer->Command(kGfxCmdReleaseSharedTextureData);
        writer->Pointer(data);
    }
    else
        m_Real->ReleaseSharedTextureData(data);
}

void GfxDeviceClient::ReleaseSharedData(GfxSharedData* data)
{
    if (GfxCommandWriter* writer = Threaded())
    {
        writer->Command(kGfxCmdReleaseSharedData);
        writer->Pointer(data);
    }
    else
        m_Real->ReleaseSharedData(data);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // The object returned is the real device's own and not a proxy, so the other pose buffer
    // methods pass it on untranslated.
    return Borrow([](GfxThreadableDevice& real) { return real.CreateGPUSkinPoseBuffer(); });
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose)
{
    Borrow([pose](GfxThreadableDevice& real) { real.DeleteGPUSkinPoseBuffer(pose); });
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* pose, const Matrix4x4f* bones, int32_t boneCount)
{
    Borrow([&](GfxThreadableDevice& real) { real.UpdateSkinPoseBuffer(pose, bones, boneCount); });
}

void GfxDeviceClient::SkinOnGPU(const GPUSkinningInfo& info)
{
    Borrow([&](GfxThreadableDevice& real) { real.SkinOnGPU(info); });
}

// Statistics.

// The client's own statistics follow every call, as the real device's do.
#define KOLVI_CLIENT_STATS_CALL(name) \
    void GfxDeviceClient::name()      \
    {                                 \
        GfxDevice::name();            \
        Send##name();                 \
    }
KOLVI_CLIENT_STATS_CALL(ResetFrameStats)
KOLVI_CLIENT_STATS_CALL(BeginFrameStats)
KOLVI_CLIENT_STATS_CALL(EndFrameStats)
KOLVI_CLIENT_STATS_CALL(SaveStats)
KOLVI_CLIENT_STATS_CALL(RestoreStats)
#undef KOLVI_CLIENT_STATS_CALL

void GfxDeviceClient::SynchronizeStats()
{
    // Without a worker thread the counters can be copied directly from the real device.
    if (!m_Threaded)
    {
        m_Stats.CopyCountersFrom(m_Real->GetFrameStats());
        return;
    }
    // Takes the figures the worker has at hand and then asks for new ones without waiting, so the
    // result of this request shows only in a later call.
    m_Worker->GetLastFrameStats(m_Stats);
    m_Writer.Command(kGfxCmdSynchronizeStats);
}

// Render surfaces.

void GfxDeviceClient::WriteSurfaceCommand(GfxCommand command, RenderSurfaceBase* surface)
{
    // Writes without looking at m_Serialize; callers test it first.
    m_Writer.Command(command);
    m_Writer.Pointer(surface);
    m_Writer.Publish();
}

void GfxDeviceClient::WriteObjectName(GfxCommand command, const void* object, const char* name)
{
    // The length is worked out once and used for both the record and the text, so the two cannot
    // disagree. As with WriteSurfaceCommand, the caller has tested m_Serialize.
    const uint32_t length = GfxCommandWriter::NameLength(name);
    m_Writer.Command(command);
    m_Writer.AlignedValue(GfxObjectNameRecord{object, length, 0});
    m_Writer.Name(name, length);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Borrow([&](GfxThreadableDevice& real) {
        real.SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
    });
    // The client's records are refreshed after the real device has switched. A null surface leaves
    // its record as it was.
    const std::pair<RenderSurfaceBase*, ClientRenderSurface*> records[] = {{color, m_BackBufferColorRecord.get()},
                                                                           {depth, m_BackBufferDepthRecord.get()}};
    for (const auto& [source, record] : records)
    {
        if (!source)
            continue;
        static_cast<RenderSurfaceBase&>(*record) = *source;
        // The copy above overwrote this flag with the source's value. It must be set again,
        // because DeallocRenderSurface uses it to leave the records alone.
        record->backBuffer = 1;
    }
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool isColor)
{
    auto* surface = new ClientRenderSurface();
    surface->colorSurface = isColor ? 1 : 0;
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdAllocRenderSurface);
        writer->Pointer(surface);
        // The bool is widened to a 32-bit word, and the reader has to take the same width.
        writer->Value<uint32_t>(isColor);
        writer->Publish();
    }
    else
        surface->real = m_Real->AllocRenderSurface(isColor);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // The back buffer records belong to the client's own members, so freeing one here would delete
    // it twice.
    if (!surface || surface->backBuffer)
        return;
    if (m_Serialize)
    {
        WriteSurfaceCommand(kGfxCmdDeallocRenderSurface, surface);
        return;
    }
    m_Real->DeallocRenderSurface(RealSurface(surface));
    // Deleted as the type AllocRenderSurface created, so only surfaces that came from there may be
    // passed in.
    delete static_cast<ClientRenderSurface*>(surface);
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source)
{
    // The client's description changes at once and can be read without waiting. The real surfaces
    // follow when the worker reaches the command.
    destination = source;
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdCopyRenderSurfaceDesc);
        writer->Pointer(&destination);
        writer->Pointer(&source);
        writer->Publish();
    }
    else
        m_Real->CopyRenderSurfaceDesc(*RealSurface(&destination), *RealSurface(&source));
}

bool GfxDeviceClient::CreateSurfacePlatform(RenderSurfaceBase& surface, int32_t format, bool color)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        // The worker sets the no-storage flag of both records when the platform part fails.
        writer->Command(color ? kGfxCmdCreateColorRenderSurfacePlatform : kGfxCmdCreateDepthRenderSurfacePlatform);
        writer->Pointer(&surface);
        writer->Value(format);
        writer->Publish();
        // True means only that the request was written; the outcome is not known yet.
        return true;
    }
    RenderSurfaceBase& real = *RealSurface(&surface);
    // The caller has set up the client's description, so the real surface gets it before the
    // platform part reads it.
    real = surface;
    return color ? m_Real->CreateColorRenderSurfacePlatform(real, format)
                 : m_Real->CreateDepthRenderSurfacePlatform(real, format);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t colorFormat)
{
    return CreateSurfacePlatform(surface, colorFormat, true);
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t depthFormat)
{
    return CreateSurfacePlatform(surface, depthFormat, false);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase& surface)
{
    if (m_Serialize)
        WriteSurfaceCommand(kGfxCmdDestroyRenderSurfacePlatform, &surface);
    else
        m_Real->DestroyRenderSurfacePlatform(*RealSurface(&surface));
}

void GfxDeviceClient::UpdateRenderSurfaceFlags(RenderSurfaceBase& surface, uint32_t set, uint32_t keep)
{
    Borrow([&](GfxThreadableDevice& real) { real.UpdateRenderSurfaceFlags(*RealSurface(&surface), set, keep); });
}

// Translates client surfaces for the direct path. An empty colour slot below colorCount becomes
// the real back buffer: with colorCount 1 and a null first colour, slot 0 is the back buffer and
// the other slots stay as translated. A missing depth surface is replaced in the same way.
RenderTargetSet GfxDeviceClient::RealTargets(const RenderTargetSet& targets) const
{
    RenderTargetSet real = targets;
    for (int32_t i = 0; i < kMaxRenderTargetColorSurfaces; ++i)
    {
        real.color[i] = RealSurface(targets.color[i]);
        if (!real.color[i] && i < targets.colorCount)
            real.color[i] = m_Real->GetBackBufferColorSurface();
    }
    real.depth = RealSurface(targets.depth);
    if (!real.depth)
        real.depth = m_Real->GetBackBufferDepthSurface();
    return real;
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetSet& targets)
{
    const RenderSurfaceBase* color = targets.colorCount > 0 ? targets.color[0] : nullptr;
    // A mismatch is only reported, and the targets are set all the same. The check leaves out a
    // back buffer colour surface.
    if (color && !color->backBuffer && targets.depth &&
        (color->width != targets.depth->width || color->height != targets.depth->height))
        KV_LOG_ERROR("Dimensions of color surface does not match dimensions of depth surface");
    // Keeps the client's own surfaces, so that GetActiveRenderColorSurface returns pointers the
    // caller knows and not the real ones.
    m_ActiveTargets = targets;
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdSetRenderTargets);
        writer->AlignedValue(targets);
        writer->Publish();
    }
    else
        m_Real->SetRenderTargets(RealTargets(targets));
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const
{
    return index >= 0 && index < m_ActiveTargets.colorCount ? m_ActiveTargets.color[index] : nullptr;
}


void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdResolveDepthIntoTexture);
        writer->AlignedValue(GfxSurfacePairRecord{color, depth});
    }
    else
        m_Real->ResolveDepthIntoTexture(RealSurface(color), RealSurface(depth));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdDiscardContents);
        writer->Pointer(surface);
        return;
    }
    // The real device gets a local variable by reference, so a change it makes to the pointer does
    // not reach the caller's surface.
    RenderSurfaceBase* realSurface = RealSurface(surface);
    m_Real->DiscardContents(realSurface);
}

void GfxDeviceClient::ResetActiveTargetsContentState()
{
    Borrow([](GfxThreadableDevice& real) { real.ResetActiveTargetsContentState(); });
}

void GfxDeviceClient::ResetTargetContentState(RenderSurfaceBase* surface)
{
    Borrow([&](GfxThreadableDevice& real) { real.ResetTargetContentState(RealSurface(surface)); });
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                                            int32_t width, int32_t height)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdGrabIntoRenderTexture);
        writer->AlignedValue(GfxGrabRecord{color, depth, x, y, width, height});
        writer->Publish();
    }
    else
        m_Real->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
}

bool GfxDeviceClient::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination)
{
    if (!AnswersThroughTheRing())
        return m_Real->CaptureScreenshot(x, y, width, height, destination);
    // The worker writes its answer through the address in the record. The variable lives long
    // enough because the function waits for the reply before it returns.
    uint8_t result = 0;
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdCaptureScreenshot);
    main.AlignedValue(GfxCaptureRecord{x, y, width, height, destination, &result});
    main.Publish();
    WaitForWorker();
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t destinationX, int32_t destinationY)
{
    if (!AnswersThroughTheRing())
        return m_Real->ReadbackImage(image, x, y, width, height, destinationX, destinationY);
    uint8_t result = 0;
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdReadbackImage);
    // The image is sent by address as well, so it too depends on the wait below.
    main.AlignedValue(GfxReadbackRecord{&image, x, y, width, height, destinationX, destinationY, &result});
    main.Publish();
    WaitForWorker();
    return result != 0;
}

// Textures.

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdRegisterNativeTexture);
        // The native pointer is widened to 64 bits, which gives the field the same size on 32-bit
        // and 64-bit platforms.
        writer->AlignedValue(
            GfxNativeTextureRecord{texture, 0, uint64_t(reinterpret_cast<uintptr_t>(nativeTexture)), dimension, {}});
        writer->Publish();
    }
    else
        m_Real->RegisterNativeTexture(texture, nativeTexture, dimension);
}


void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture) const
{
    return Borrow([&](GfxThreadableDevice& real) { return real.GetNativeTexturePointer(texture); });
}

bool GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                      int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace)
{
    NotePictureChange();
    // An upload cannot be repeated from a list, so a recording that contains one is played once
    // and then refused by EndRecording.
    MarkUnrecordable();
    // The record stores the size in 32 bits. Larger data is uploaded directly through Borrow,
    // which also returns the real result.
    if (!m_Serialize || size > UINT32_MAX)
        return Borrow([&](GfxThreadableDevice& real) {
            return real.UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags,
                                        usageMode, colorSpace);
        });
    m_Writer.Command(kGfxCmdUploadTexture2D);
    // The caller may free the pixels when the call returns, so they always travel as a copy.
    const uint32_t flags = uploadFlags & ~1u;
    m_Writer.Value(
        GfxUploadTexture2DRecord{texture, dimension, uint32_t(size), width, height, format, mipCount, flags, usageMode,
                                 colorSpace});
    m_Writer.Payload(data, uint32_t(size), false);
    // Reports that the upload was written, not that it succeeded.
    return true;
}

bool GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel,
                                             int32_t x, int32_t y, int32_t width, int32_t height, int32_t format)
{
    NotePictureChange();
    MarkUnrecordable();
    // The same split as in UploadTexture2D: a size beyond 32 bits, or a client that is not
    // serializing, goes straight to the real device.
    if (!m_Serialize || size > UINT32_MAX)
        return Borrow([&](GfxThreadableDevice& real) {
            return real.UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format);
        });
    m_Writer.Command(kGfxCmdUploadTextureSubData2D);
    m_Writer.Value(GfxUploadSubDataRecord{texture, uint32_t(size), mipLevel, x, y, width, height, format});
    m_Writer.Payload(data, uint32_t(size), false);
    return true;
}

bool GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth,
                                        int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    NotePictureChange();
    MarkUnrecordable();
    if (!m_Serialize || size > UINT32_MAX)
        return Borrow([&](GfxThreadableDevice& real) {
            return real.UploadTextureCube(texture, data, size, faceWidth, format, mipCount, uploadFlags);
        });
    m_Writer.Command(kGfxCmdUploadTextureCube);
    // The lowest flag bit is cleared as for 2D textures, because the pixels travel with the
    // command.
    m_Writer.Value(GfxUploadCubeRecord{texture, uint32_t(size), faceWidth, format, mipCount, uploadFlags & ~1u});
    m_Writer.Payload(data, uint32_t(size), false);
    return true;
}

bool GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags)
{
    NotePictureChange();
    MarkUnrecordable();
    if (!m_Serialize || size > UINT32_MAX)
        return Borrow([&](GfxThreadableDevice& real) {
            return real.UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
        });
    m_Writer.Command(kGfxCmdUploadTexture3D);
    m_Writer.Value(
        GfxUpload3DRecord{texture, uint32_t(size), width, height, depth, format, mipCount, uploadFlags & ~1u});
    m_Writer.Payload(data, uint32_t(size), false);
    return true;
}


SparseTextureTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                           int32_t format, int32_t mipCount)
{
    // The tile size is an answer only the real device can give, so the call cannot be left in the
    // ring.
    return Borrow([&](GfxThreadableDevice& real) {
        return real.CreateSparseTexture(texture, width, height, format, mipCount);
    });
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                              const uint8_t* data, size_t size, int32_t rowBytes)
{
    NotePictureChange();
    // Borrow carries the upload out at once and leaves nothing in the recording, so a list played
    // again would miss it.
    MarkUnrecordable();
    Borrow([&](GfxThreadableDevice& real) {
        real.UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, size, rowBytes);
    });
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                       int32_t anisotropy, bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode,
                                       float mipBias)
{
    NotePictureChange();
    // Unlike the uploads, this does not mark a recording as unrecordable: the whole command is a
    // small record that can be played again.
    if (m_Serialize)
    {
        m_Writer.Command(kGfxCmdSetTextureParams);
        m_Writer.Value(GfxTextureParamsRecord{texture, dimension, filterMode, wrapMode, anisotropy, colorSpace,
                                              depthCompareMode, mipBias, uint8_t(hasMipmaps ? 1 : 0), {}});
        m_Writer.Publish();
    }
    else
        m_Real->SetTextureParams(texture, dimension, filterMode, wrapMode, anisotropy, hasMipmaps, colorSpace,
                                 depthCompareMode, mipBias);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    MarkUnrecordable();
    if (GfxCommandWriter* writer = Serialized())
    {
        const uint32_t length = GfxCommandWriter::NameLength(name);
        writer->Command(kGfxCmdSetTextureName);
        writer->Value(texture);
        writer->Value(length);
        writer->Name(name, length);
    }
    else
        m_Real->SetTextureName(texture, name);
}

// Frames, presents and fences.

bool GfxDeviceClient::IsReadyToBeginFrame() const
{
    // A threaded client is ready at any time, because BeginFrame does the waiting itself.
    return m_Threaded || m_Real->IsReadyToBeginFrame();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (GfxCommandWriter* writer = Serialized())
    {
        // Waits for the worker to finish the first present since the last BeginFrame. This keeps
        // the client from running ahead of the worker frame after frame while the ring fills up.
        if (m_PresentPending)
        {
            m_Worker->WaitForSignal(GfxDeviceWorker::kSignalPresent);
            m_PresentPending = false;
        }
        writer->Command(kGfxCmdBeginFrame);
    }
    else
        m_Real->BeginFrame();
}

void GfxDeviceClient::EndFrame()
{
    // An end without a begin is dropped, so the real device does not see an unmatched EndFrame.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    SendEndFrame();
}

void GfxDeviceClient::PresentFrame(RenderSurfaceBase* surface)
{
    GfxCommandWriter* writer = Serialized();
    if (!writer)
    {
        // A null surface stands for the back buffer.
        if (surface)
            m_Real->PresentFrame(RealSurface(surface));
        else
            m_Real->PresentBackBuffer();
        return;
    }
    // Only the first present since the last BeginFrame asks to be told it is done.
    const bool signal = !m_PresentPending;
    // With two presents before the next BeginFrame, the first asks for the signal and the second
    // does not. BeginFrame waits once, so a second signal would be left over and would end a later
    // wait too soon.
    m_PresentPending = true;
    ++m_PresentsIssued;
    writer->Command(kGfxCmdPresentFrame);
    // The second field tells the reader whether a surface pointer follows the record.
    writer->Value(GfxPresentRecord{signal, surface != nullptr, {0, 0}, m_PresentsIssued});
    if (surface)
        writer->Pointer(surface);
    writer->Publish();
}

void GfxDeviceClient::EndDynamicVBOFrame(uint64_t frameNumber)
{
    GfxCommandWriter* writer = Threaded();
    if (!writer)
    {
        m_Real->EndDynamicVBOFrame(frameNumber);
        return;
    }
    // The client has dynamic vertex data of its own, so its base class ends the frame here, and
    // the worker gets the number for the real device.
    GfxDevice::EndDynamicVBOFrame(frameNumber);
    writer->Command(kGfxCmdEndDynamicVBOFrame);
    writer->AlignedValue(frameNumber);
    writer->Publish();
}

bool GfxDeviceClient::IsValidState() const
{
    return Borrow([](GfxThreadableDevice& real) { return real.IsValidState(); });
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // Remembered now, because EndFrame clears m_InsideFrame.
    const bool wasInsideFrame = m_InsideFrame;
    EndGeometryJobFrame();
    if (wasInsideFrame)
        EndFrame();
    const bool recovered = Borrow([](GfxThreadableDevice& real) { return real.HandleInvalidState(); });
    // The frame is opened again only after a successful recovery, so the caller finds the same
    // frame state as before. After a failure the client stays outside a frame.
    if (wasInsideFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::FinishRendering()
{
    if (!AnswersThroughTheRing())
    {
        m_Real->FinishRendering();
        return;
    }
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdFinishRendering);
    main.Publish();
    WaitForWorker();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    // Without a worker thread there is nothing to wait for, and 0 stands for no fence.
    if (!m_Threaded)
        return 0;
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdInsertCPUFence);
    main.Publish();
    // Fences are numbered from 1 in the order they enter the ring, so the count is also the number
    // of the newest one.
    return ++m_FencesInserted;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // The number that the next InsertCPUFence will return. Waiting on it before that insertion is
    // refused by WaitOnCPUFence.
    return m_Threaded ? m_FencesInserted + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right when the counter wraps. With 5 fences inserted,
    // fence 5 gives 0 and is waited for, while fence 6 gives 1 and is refused, since no command
    // would ever complete it. Fence 0xFFFFFFFF against a count of 2 gives -3 and counts as an old
    // one.
    if (int32_t(fence - m_FencesInserted) < 1)
        m_Worker->WaitOnCPUFence(fence);
    else
        KV_LOG_ERROR("CPU fence is invalid or very old!");
}

void GfxDeviceClient::SetActiveContext(void* key)
{
    Borrow([key](GfxThreadableDevice& real) { real.SetActiveContext(key); });
}

void GfxDeviceClient::RecreateResources()
{
    Borrow([](GfxThreadableDevice& real) { real.RecreateResources(); });
}

void GfxDeviceClient::FlushCommands()
{
    // Makes commands that were written without a publish visible to the worker. It acts on the
    // ring itself, so a recording in progress is not affected.
    if (m_Threaded)
        m_MainRing.PublishWrites();
    else
        m_Real->FlushCommands();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    return Borrow([](GfxThreadableDevice& real) { return real.GetNativeGfxDevice(); });
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    MarkUnrecordable();
    if (m_Serialize)
        WriteObjectName(kGfxCmdSetRenderSurfaceName, surface, name);
    else
        m_Real->SetRenderSurfaceName(RealSurface(surface), name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    MarkUnrecordable();
    if (m_Serialize)
        WriteObjectName(kGfxCmdSetBufferName, buffer, name);
    else
        m_Real->SetBufferName(RealBuffer(buffer), name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    MarkUnrecordable();
    if (m_Serialize)
        WriteObjectName(kGfxCmdSetGpuProgramName, program, name);
    else
        m_Real->SetGpuProgramName(program, name);
}

void GfxDeviceClient::IssuePluginEvent(void (*callback)(int32_t eventId), int32_t eventId)
{
    if (GfxCommandWriter* writer = Serialized())
    {
        writer->Command(kGfxCmdIssuePluginEventCallback);
        // Only the address and the number are sent, and the callback is not called here, so it
        // must still be valid when the worker gets to the command.
        writer->Pointer(reinterpret_cast<const void*>(callback));
        writer->Value(eventId);
    }
    else
        m_Real->IssuePluginEvent(callback, eventId);
}

// Compute, displays and uploads.

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    return Borrow([&](GfxThreadableDevice& real) { return real.CreateComputeProgram(code, size); });
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    // The program pointer is passed by reference, and Borrow finishes before the method returns,
    // so a change the real device makes to it reaches the caller.
    Borrow([&](GfxThreadableDevice& real) { real.DestroyComputeProgram(program); });
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, ComputeProgramResources& resources,
                                                     bool resolved)
{
    Borrow([&](GfxThreadableDevice& real) { real.ResolveComputeProgramResources(program, resources, resolved); });
}

void GfxDeviceClient::SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                                        const void* data)
{
    Borrow([&](GfxThreadableDevice& real) { real.SetComputeUniform(program, uniform, size, data); });
}



void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    MarkUnrecordable();
    GfxCommandWriter* writer = Serialized();
    // As with textures, a size that does not fit into 32 bits goes directly to the real device.
    if (!writer || size > UINT32_MAX)
        return Borrow([&](GfxThreadableDevice& real) { real.SetComputeBufferData(buffer, data, size); });
    writer->Command(kGfxCmdSetComputeBufferData);
    writer->Value(buffer);
    // The size is written as 64 bits although it fits into 32 here; GetComputeBufferData writes
    // the same two leading fields.
    writer->AlignedValue(uint64_t(size));
    writer->Streamed(data, uint32_t(size));
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (!AnswersThroughTheRing())
        return m_Real->GetComputeBufferData(buffer, destination, size);
    GfxCommandWriter main(m_MainRing);
    main.Command(kGfxCmdGetComputeBufferData);
    main.Value(buffer);
    main.AlignedValue(uint64_t(size));
    // The worker fills the caller's memory, which must stay valid until the wait below has ended.
    main.Pointer(destination);
    main.Publish();
    WaitForWorker();
}


void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* buffers)
{
    Borrow([&](GfxThreadableDevice& real) { real.CreateComputeConstantBuffers(count, sizes, buffers); });
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* buffers)
{
    Borrow([&](GfxThreadableDevice& real) { real.DestroyComputeConstantBuffers(count, buffers); });
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirty,
                                                   const uint32_t* sizes, const uint8_t* data,
                                                   const uint32_t* offsets, const int32_t* bindings)
{
    // The arrays are handed over as plain pointers while this thread owns the device, so none of
    // them has to be written into a command.
    Borrow([&](GfxThreadableDevice& real) {
        real.UpdateComputeConstantBuffers(count, buffers, dirty, sizes, data, offsets, bindings);
    });
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    Borrow([&](GfxThreadableDevice& real) { real.UpdateComputeResources(bindings); });
}

void GfxDeviceClient::PrepareDispatch(ComputeProgram* program)
{
    Borrow([&](GfxThreadableDevice& real) { real.PrepareDispatch(program); });
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    // Preparing and dispatching each take the device over separately. A caller with a series of
    // compute calls can hold AcquireThreadOwnership around them, and the inner calls then only
    // move the depth counter.
    Borrow([&](GfxThreadableDevice& real) { real.DispatchComputeProgram(program, x, y, z); });
}



void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // The base class call keeps the client's own state in step before the operation is sent.
    GfxDevice::SetRandomWriteTargetTexture(index, texture);
    SendSetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    GfxDevice::SetRandomWriteTargetBuffer(index, buffer);
    SendSetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    GfxDevice::ClearRandomWriteTargets();
    SendClearRandomWriteTargets();
}




int32_t GfxDeviceClient::SetActiveDisplay(int32_t displayIndex)
{
    GfxCommandWriter* writer = Serialized();
    if (!writer)
        return m_Real->SetActiveDisplay(displayIndex);
    writer->Command(kGfxCmdSetActiveDisplay);
    writer->Value(displayIndex);
    writer->Publish();
    // Returned without waiting for the worker, so it does not reflect the real device's answer.
    return 1;
}



bool GfxDeviceClient::AsyncResourceUpload(AsyncUploadCommand& command, uint32_t rememberedCount, int32_t bufferSizeMB)
{
    NotePictureChange();
    return Borrow([&](GfxThreadableDevice& real) {
        return real.AsyncResourceUpload(command, rememberedCount, bufferSizeMB);
    });
}

std::unique_ptr<DynamicVBO> GfxDeviceClient::CreateDynamicVBO()
{
    // The object keeps working through this client, so it must not outlive it; the destructor
    // calls ReleaseDynamicVBO before shutting the worker down.
    return std::make_unique<ThreadedDynamicVBO>(*this);
}

// Creation.

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    // Tested first, so it wins over the other flags: the caller gets a real device with no client
    // in front of it.
    if (flags & kGfxClientDirect)
        return CreateInitializedGfxDevice(renderer).release();
    if (flags & (kGfxClientNoDevice | kGfxClientUnreadRing))
    {
        KV_LOG_ERROR("GfxDevice: a client without a reader of its commands cannot be created");
        return nullptr;
    }
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    char message[64];
    std::snprintf(message, sizeof(message), "GfxDevice: creating device client; threaded=%i\n", int(threaded));
    KV_LOG_INFO(message);
    auto client = std::make_unique<GfxDeviceClient>(threaded);
    // On failure the unique_ptr destroys the client, whose destructor sends nothing because there
    // is no real device.
    if (!client->StartWorker(renderer))
        return nullptr;
    // Ownership passes to the caller, who has to delete the device.
    return client.release();
}

/*
 * Replays a recorded byte stream of rendering commands against the graphics device and a pass
 * context. Execute makes one CommandBufferExecution per walk: Run measures and checks a record,
 * Perform copies it out of the stream and picks its handler, and texture references are turned
 * into textures by ResolveRenderTarget. The walk shares the buffer's table of temporaries, which
 * get and release commands change and later commands search, so a temporary has to be obtained
 * before it is used. Entries not released by a command stay in the table after the walk until
 * ReleaseTemporaries is called.
 */
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/RenderCommandRecords.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCompute.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

RenderingCommandBuffer::RenderingCommandBuffer(std::string name) : m_Name(std::move(name)) {}

// The base is default constructed and not copied, so the copy starts with a reference count of its
// own. m_Stream is left out of the list and starts empty, to be filled in the body.
RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& source)
    : ThreadSharedObject(), m_Temporaries(source.m_Temporaries), m_Name(source.m_Name)
{
    // Reserving first gives the copy the source's capacity and not just its used size. If the
    // reserve reports failure the stream stays empty, and Execute then has nothing to replay.
    if (m_Stream.reserve(source.m_Stream.capacity()))
        m_Stream.assign(source.m_Stream.begin(), source.m_Stream.end());
}

void RenderingCommandBuffer::ReleaseTemporaries()
{
    // Without a pool nothing is given back, yet the table is still emptied below. Entries without
    // a texture are passed over.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        for (const CommandBufferTemporary& temporary : m_Temporaries)
            if (temporary.texture)
                pool->ReleaseTemporary(temporary.texture->GetInstanceID());
    // The swap empties the member and moves its old storage into the local, which gives it up at
    // the end of the scope; clearing alone could keep the capacity.
    dynamic_array<CommandBufferTemporary> emptied(kMemRenderer);
    m_Temporaries.swap(emptied);
}

namespace
{
constexpr int32_t kLogOnceError = kLogModeScriptError;
constexpr int32_t kLogOnceWarning = kLogModeWarning;
// The transform kind of a caller's matrix: uniform scale.
constexpr uint32_t kTransformUniformScale = 1;

template <class... Arguments>
void LogOnce(int32_t mode, const char* format, Arguments... arguments)
{
    // snprintf cuts a longer text to 1023 characters and the terminator, so a long buffer name
    // shortens the message and cannot overrun the array.
    char message[1024];
    std::snprintf(message, sizeof(message), format, arguments...);
    LogMessageOnce(message, mode, 0);
}

// The parameter is a reference to an array, so sizeof covers all 16 floats (64 bytes); with a
// pointer parameter it would give only the pointer's size.
Matrix4x4f ToMatrix(const float (&values)[16])
{
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, values, sizeof(values));
    return matrix;
}

// Both ends are valid. The topology comes from the stream as a plain integer, and DrawProcedural
// asks here before casting it to GfxPrimitiveType.
bool IsValidTopology(int32_t topology)
{
    return topology >= kPrimitiveTriangles && topology <= kPrimitivePoints;
}

// The texture a built-in type names in the camera's frame. The camera's own target stands for the
// target it renders into until the render set-up keeps that; no render loop fills slots 3-14 yet.
Texture* GetCameraBuiltinTexture(const Camera& camera, int32_t type)
{
    if (type == kBuiltinTextureCameraTarget)
        return camera.GetTargetTexture().Dereference();
    // The device reports a surface, so the render texture that owns it is looked up.
    // ResolveRenderTarget takes a null answer as the back buffer.
    if (type == kBuiltinTextureCurrentActive && IsGfxDevice())
        return RenderTexture::FindBySurface(GetGfxDevice().GetActiveRenderColorSurface(0));
    return nullptr;
}

// A texture that can be bound as a target: created on demand, none without render textures or
// surfaces.
RenderTexture* GetTargetTexture(Texture* texture)
{
    // The cast gives null for a null texture as well as for one that is not a render texture, so
    // the caller falls back to the back buffer's surface in both cases.
    RenderTexture* target = dynamic_cast<RenderTexture*>(texture);
    if (!target || !GetGraphicsCaps().hasRenderToTexture)
        return nullptr;
    if (!target->IsCreated() && !target->Create())
        return nullptr;
    return target->IsCreated() ? target : nullptr;
}
} // namespace

// One walk of a buffer's stream with the state it saves, changes and puts back.
class CommandBufferExecution
{
public:
    // The device reference is taken here, so a device has to exist before construction; Execute
    // checks that first.
    CommandBufferExecution(RenderingCommandBuffer& buffer, PassApplyContext& context)
        : m_Buffer(buffer), m_Context(context), m_Device(GetGfxDevice())
    {
    }

    void Run();

private:
    // For a record without properties, block is null and blockSize is 0.
    void Perform(int32_t kind, const uint8_t* record, const uint8_t* block, int32_t blockSize);
    void DrawRenderer(const DrawRendererRecord& record);
    void DrawMesh(const DrawMeshRecord& record, const uint8_t* block, int32_t blockSize);
    // Serves both procedural commands: first and second are the vertex and instance counts for the
    // direct one, and the compute buffer identifier and argument offset for the indirect one.
    void DrawProcedural(int32_t material, int32_t pass, const float (&matrix)[16], const uint8_t* block,
                        int32_t blockSize, const char* commandName, bool indirect, int32_t topology,
                        int32_t first, int32_t second);
    void SetRenderTarget(const SetRenderTargetRecord& record);
    void SetRenderTargetMulti(const SetRenderTargetMultiRecord& record);
    void Blit(const BlitRecord& record);
    void GetTemporaryTexture(const GetTemporaryTextureRecord& record);
    void ReleaseTemporaryTexture(int32_t name);
    void SetGlobalTexture(const SetGlobalTextureRecord& record);
    void SetShadowSamplingMode(const SetShadowSamplingModeRecord& record);
    // The touched shadow map's sampling and filter modes put back, and the record cleared.
    void RestoreTouchedShadowMap();
    // The texture argument is both input and output: the caller presets it, and a built-in type or
    // a temporary name replaces it. False means that a warning was logged and the command has to
    // be dropped.
    bool ResolveRenderTarget(int32_t builtinType, int32_t temporaryName, const char* label, Texture*& texture);
    // False, with the message once, for a pass the material does not have.
    bool CheckPass(Material& material, int32_t pass, const char* commandName);

    // Not const, because get and release commands change the table of temporaries while the stream
    // is being walked.
    RenderingCommandBuffer& m_Buffer;
    PassApplyContext& m_Context;
    GfxDevice& m_Device;
    // Set once a command has bound other targets, so a walk without such a command skips the
    // rebinding at the end.
    bool m_TargetsChanged = false;
    RenderTexture* m_TouchedShadowMap = nullptr;
    // Has a meaning only while m_TouchedShadowMap is set.
    int32_t m_TouchedShadowMapFilterMode = 0;
};

void CommandBufferExecution::Run()
{
    const dynamic_array<uint8_t, 64>& stream = m_Buffer.m_Stream;
    const size_t used = stream.size();
    if (used == 0)
        return;
    const uint8_t* data = stream.data();

    // Puts the matrices back when it is destroyed at the end of Run, thus after the targets have
    // been rebound.
    DeviceMatricesState savedMatrices(m_Device);
    RenderSurfaceBase* savedColors[kMaxRenderTargetColorSurfaces] = {};
    // The clamp keeps the index within savedColors whatever count the device reports.
    const int32_t savedColorCount = std::clamp(m_Device.GetActiveRenderTargetCount(), 0, kMaxRenderTargetColorSurfaces);
    for (int32_t index = 0; index < savedColorCount; ++index)
        savedColors[index] = m_Device.GetActiveRenderColorSurface(index);
    RenderSurfaceBase* savedDepth = m_Device.GetActiveRenderDepthSurface();
    // The device keeps no current cube face apart from its targets; the saved set is 2D.
    const int32_t savedCubeFace = -1;
    const bool savedStencilPermission = m_Context.applyStencil;
    m_Context.applyStencil = true;

    // The type count is no valid kind, so in a message it shows that no command came before.
    int32_t previous = kRenderCommandTypeCount;
    size_t offset = 0;
    // Kinds start at multiples of 4. A block that ends at offset 57 is followed by a kind at 60,
    // and if 57 is also the used size, the rounded offset is past it and the walk ends normally.
    while ((offset = AlignStreamOffset(offset, 4)) < used)
    {
        // A tail too short to hold a kind leaves this value in place, so it is reported as an
        // unknown command and never read.
        int32_t kind = kRenderCommandTypeCount;
        if (offset + sizeof(kind) <= used)
            std::memcpy(&kind, data + offset, sizeof(kind));
        const size_t recordSize = RecordSize(kind);
        const size_t recordOffset = RecordOffsetAfterKind(kind, offset + sizeof(kind));
        // A record size of 0 marks an unknown kind. This test has to come before
        // PropertyBlockSize, which reads the record and may be called only when its bytes lie
        // within the stream.
        bool fits = recordSize != 0 && recordOffset + recordSize <= used;
        const size_t blockOffset = AlignStreamOffset(recordOffset + recordSize, 4);
        const int32_t blockSize = fits ? PropertyBlockSize(kind, data + recordOffset) : 0;
        // A block length below 1 carries no block.
        const size_t blockBytes = blockSize > 0 ? size_t(blockSize) : 0;
        // The block is compared with the space left and not by adding it to the offset, so a huge
        // length cannot wrap around. With 200 bytes used and a block at 160, a length of 40 fits
        // and 41 does not.
        fits = fits && (blockBytes == 0 || (blockOffset <= used && blockBytes <= used - blockOffset));
        if (!fits)
        {
            // A record that runs past the stream is as unreadable as an unknown kind.
            LogOnce(kLogOnceError, "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", kind,
                    previous, m_Buffer.m_Name.c_str());
            // Leaves only the loop: the commands already performed stand, and the restoring steps
            // below still run.
            break;
        }
        Perform(kind, data + recordOffset, blockBytes ? data + blockOffset : nullptr, int32_t(blockBytes));
        offset = blockBytes ? blockOffset + blockBytes : recordOffset + recordSize;
        previous = kind;
    }

    RestoreTouchedShadowMap();
    if (m_TargetsChanged)
        SetRenderTargetsFromSurfaces(m_Device, savedColorCount, savedColors, savedDepth, 0, savedCubeFace, 0);
    m_Context.applyStencil = savedStencilPermission;
}

// Records lie in the stream as raw bytes. Copying them into a local avoids the alignment and
// aliasing rules that a cast pointer would have to meet, but it suits only types that can be
// copied byte by byte.
template <class Record>
Record ReadRecord(const uint8_t* bytes)
{
    Record record;
    std::memcpy(&record, bytes, sizeof(Record));
    return record;
}

// Run has already checked that the record and its block lie within the stream, so no size is
// tested again here. Handlers get a copy of the record, while the block still points into the
// stream.
void CommandBufferExecution::Perform(int32_t kind, const uint8_t* record, const uint8_t* block, int32_t blockSize)
{
    switch (kind)
    {
        case kRenderCommandDrawRenderer: DrawRenderer(ReadRecord<DrawRendererRecord>(record)); break;
        case kRenderCommandDrawMesh: DrawMesh(ReadRecord<DrawMeshRecord>(record), block, blockSize); break;
        case kRenderCommandDrawProcedural:
        {
            const auto draw = ReadRecord<DrawProceduralRecord>(record);
            DrawProcedural(draw.material, draw.pass, draw.matrix, block, blockSize, "DrawProcedural", false,
                           draw.topology, draw.vertexCount, draw.instanceCount);
            break;
        }
        case kRenderCommandDrawProceduralIndirect:
        {
            const auto draw = ReadRecord<DrawProceduralIndirectRecord>(record);
            DrawProcedural(draw.material, draw.pass, draw.matrix, block, blockSize, "DrawProceduralIndirect", true,
                           draw.topology, draw.computeBuffer, draw.argumentOffset);
            break;
        }
        case kRenderCommandSetRenderTarget: SetRenderTarget(ReadRecord<SetRenderTargetRecord>(record)); break;
        case kRenderCommandSetRenderTargetMulti:
            SetRenderTargetMulti(ReadRecord<SetRenderTargetMultiRecord>(record));
            break;
        case kRenderCommandBlit: Blit(ReadRecord<BlitRecord>(record)); break;
        case kRenderCommandClearRenderTarget:
        {
            const auto clear = ReadRecord<ClearRenderTargetRecord>(record);
            ClearRenderTarget(clear.clearFlags, clear.color, clear.depth, clear.stencil);
            break;
        }
        case kRenderCommandGetTemporaryTexture:
            GetTemporaryTexture(ReadRecord<GetTemporaryTextureRecord>(record));
            break;
        case kRenderCommandReleaseTemporaryTexture:
            ReleaseTemporaryTexture(ReadRecord<ReleaseTemporaryTextureRecord>(record).name);
            break;
        case kRenderCommandSetGlobalFloat:
        {
            const auto value = ReadRecord<SetGlobalFloatRecord>(record);
            m_Context.globalSheet.SetFloat(value.name, value.value);
            break;
        }
        case kRenderCommandSetGlobalVector:
        {
            const auto value = ReadRecord<SetGlobalVectorRecord>(record);
            m_Context.globalSheet.SetVector(value.name, ShaderVector4{value.value[0], value.value[1], value.value[2],
                                                                      value.value[3]});
            break;
        }
        case kRenderCommandSetGlobalMatrix:
        {
            // Both fields are copied from their offsets, so the 16 floats go straight into the
            // Matrix4x4f without a record in between.
            int32_t name = 0;
            std::memcpy(&name, record + offsetof(SetGlobalMatrixRecord, name), sizeof(name));
            Matrix4x4f value;
            std::memcpy(value.m_Data, record + offsetof(SetGlobalMatrixRecord, value), sizeof(value.m_Data));
            m_Context.globalSheet.SetMatrix(name, value);
            break;
        }
        case kRenderCommandSetGlobalTexture: SetGlobalTexture(ReadRecord<SetGlobalTextureRecord>(record)); break;
        case kRenderCommandSetShadowSamplingMode:
            SetShadowSamplingMode(ReadRecord<SetShadowSamplingModeRecord>(record));
            break;
        case kRenderCommandIssuePluginEvent:
        {
            const auto event = ReadRecord<IssuePluginEventRecord>(record);
            // A null callback is skipped and the walk goes on.
            if (event.callback)
                m_Device.IssuePluginEvent(event.callback, event.eventID);
            break;
        }
        default: break;
    }
}

bool CommandBufferExecution::CheckPass(Material& material, int32_t pass, const char* commandName)
{
    if (IsValidMaterialPass(pass, material.GetPassCount()))
        return true;
    LogOnce(kLogOnceError, "RenderingCommandBuffer: invalid pass index %i in %s", pass, commandName);
    return false;
}

void CommandBufferExecution::DrawRenderer(const DrawRendererRecord& record)
{
    Material* material = PPtr<Material>(record.material).Dereference();
    Renderer* renderer = PPtr<Renderer>(record.renderer).Dereference();
    // A missing object drops this draw without a message, and the walk goes on.
    if (!material || !renderer || !material->GetShader())
        return;
    // Refreshed here when either stale flag is set.
    const TransformInfo& placement = renderer->GetTransformInfo();
    // Set before the pass check, so a refused pass still leaves this matrix current until another
    // draw sets its own or the walk ends.
    m_Device.SetWorldMatrixAndType(placement.worldMatrix, uint32_t(placement.transformType));
    if (!CheckPass(*material, record.pass, "DrawRenderer"))
        return;
    const int32_t subset = renderer->GetSubsetIndex(record.subMeshIndex);
    ForEachSelectedPass(*material, record.pass, m_Context, [&](const ChannelAssignments* channels) {
        if (channels)
            renderer->Render(subset, *channels);
    });
}

void CommandBufferExecution::DrawMesh(const DrawMeshRecord& record, const uint8_t* block, int32_t blockSize)
{
    // Without a block the sheet stays empty but is still handed to the device before the draw.
    ShaderPropertySheet properties(kMemTempAlloc);
    if (block)
        properties.ViewFlat(block, size_t(blockSize));
    Material* material = PPtr<Material>(record.material).Dereference();
    Mesh* mesh = PPtr<Mesh>(record.mesh).Dereference();
    if (!material || !mesh)
        return;
    m_Device.SetWorldMatrixAndType(ToMatrix(record.matrix), kTransformUniformScale);
    if (!CheckPass(*material, record.pass, "DrawMesh"))
        return;
    ForEachSelectedPass(*material, record.pass, m_Context, [&](const ChannelAssignments* channels) {
        if (!channels)
            return;
        // The properties go to the device again for each selected pass, just before its draw. The
        // leading :: below picks the global function; without it the name would mean this member.
        m_Device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(m_Device, &properties));
        ::DrawMesh(*channels, *mesh, record.subMeshIndex);
    });
}

void CommandBufferExecution::DrawProcedural(int32_t materialID, int32_t pass, const float (&matrix)[16],
                                            const uint8_t* block, int32_t blockSize, const char* commandName,
                                            bool indirect, int32_t topology, int32_t first, int32_t second)
{
    ShaderPropertySheet properties(kMemTempAlloc);
    if (block)
        properties.ViewFlat(block, size_t(blockSize));
    Material* material = PPtr<Material>(materialID).Dereference();
    if (!material || !IsValidTopology(topology))
        return;
    m_Device.SetWorldMatrixAndType(ToMatrix(matrix), kTransformUniformScale);
    if (!CheckPass(*material, pass, commandName))
        return;
    ForEachSelectedPass(*material, pass, m_Context, [&](const ChannelAssignments* channels) {
        if (!channels)
            return;
        m_Device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(m_Device, &properties));
        // The two integers get their meaning here: an indirect draw takes them as buffer
        // identifier and argument offset, a direct one as counts.
        if (indirect)
            ::DrawProceduralIndirect(GfxPrimitiveType(topology), ComputeBufferID(first), uint32_t(second));
        else
            ::DrawProcedural(GfxPrimitiveType(topology), first, second);
    });
}

// Tries a built-in type first, then a temporary name; if neither is given, the caller's preset
// texture stands. A true result can still come with a null texture.
bool CommandBufferExecution::ResolveRenderTarget(int32_t builtinType, int32_t temporaryName, const char* label,
                                                 Texture*& texture)
{
    if (builtinType >= kBuiltinTextureCurrentActive && builtinType <= kBuiltinTextureReflections)
    {
        const Camera* camera = GetCameraManager().GetCurrentCamera();
        // Overwrites the caller's preset even with null, so a built-in type never falls through to
        // the instance identifier's texture here.
        texture = camera ? GetCameraBuiltinTexture(*camera, builtinType) : nullptr;
        // None stands for the back buffer for these two.
        if (texture || builtinType == kBuiltinTextureCurrentActive || builtinType == kBuiltinTextureCameraTarget)
            return true;
        LogOnce(kLogOnceWarning, "CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                builtinType, m_Buffer.m_Name.c_str(), label);
        return false;
    }
    // -1 means that no temporary is named, and the preset texture is left as it is, null included.
    if (temporaryName == -1)
        return true;
    // The first entry of the name decides. If it holds no texture the search stops, and the
    // reference counts as not found even if a later entry has the same name.
    for (const CommandBufferTemporary& temporary : m_Buffer.m_Temporaries)
    {
        if (temporary.name != temporaryName)
            continue;
        if (temporary.texture)
        {
            texture = temporary.texture;
            return true;
        }
        break;
    }
    texture = nullptr;
    FastPropertyName property;
    // The name is stored as a property index; wrapping it in a FastPropertyName gives the text for
    // the message.
    property.index = temporaryName;
    LogOnce(kLogOnceWarning, "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
            property.GetName(), m_Buffer.m_Name.c_str(), label);
    return false;
}

void CommandBufferExecution::SetRenderTarget(const SetRenderTargetRecord& record)
{
    Texture* texture = PPtr<Texture>(record.target.instanceID).Dereference();
    if (!ResolveRenderTarget(record.target.builtinType, record.target.temporaryName, "SetRenderTarget", texture))
        return;
    // A texture that is not a render texture becomes null in the cast and so selects the back
    // buffer, like a missing one.
    RenderTexture::SetActive(dynamic_cast<RenderTexture*>(texture), record.mipLevel, record.cubeFace, 0);
    m_TargetsChanged = true;
}

void CommandBufferExecution::SetRenderTargetMulti(const SetRenderTargetMultiRecord& record)
{
    // The count comes from the stream and indexes fixed arrays below, so one outside 1 to the
    // maximum drops the command.
    if (record.colorCount < 1 || record.colorCount > kMaxCommandBufferColorTargets)
        return;
    // Surfaces are only collected at first. Binding waits until every color and the depth have
    // been resolved, so one failure leaves the previous targets in place as a whole.
    RenderSurfaceBase* colors[kMaxCommandBufferColorTargets] = {};
    for (int32_t index = 0; index < record.colorCount; ++index)
    {
        Texture* texture = PPtr<Texture>(record.colorInstanceIDs[index]).Dereference();
        if (!ResolveRenderTarget(record.colorBuiltinTypes[index], record.colorTemporaryNames[index],
                                 "SetRenderTarget color buffer", texture))
            return;
        RenderTexture* target = GetTargetTexture(texture);
        colors[index] = target ? target->GetColorSurface() : m_Device.GetBackBufferColorSurface();
    }
    Texture* depthTexture = PPtr<Texture>(record.depth.instanceID).Dereference();
    if (!ResolveRenderTarget(record.depth.builtinType, record.depth.temporaryName, "SetRenderTarget depth buffer",
                             depthTexture))
        return;
    RenderTexture* depthTarget = GetTargetTexture(depthTexture);
    RenderSurfaceBase* depth = depthTarget ? depthTarget->GetDepthSurface() : m_Device.GetBackBufferDepthSurface();
    SetRenderTargetsFromSurfaces(m_Device, record.colorCount, colors, depth, record.mipLevel, record.cubeFace, 0);
    m_TargetsChanged = true;
}

void CommandBufferExecution::Blit(const BlitRecord& record)
{
    // Starts from null, unlike the destination: the source's instance identifier is consulted only
    // when resolving gives no texture. A camera target without a texture thus falls back to the
    // identifier as a source, but means the back buffer as a destination.
    Texture* resolvedSource = nullptr;
    if (!ResolveRenderTarget(record.source.builtinType, record.source.temporaryName, "Blit source", resolvedSource))
        return;
    Texture* source = resolvedSource ? resolvedSource : PPtr<Texture>(record.source.instanceID).Dereference();
    Texture* destination = PPtr<Texture>(record.destination.instanceID).Dereference();
    if (!ResolveRenderTarget(record.destination.builtinType, record.destination.temporaryName, "Blit destination",
                             destination))
        return;
    RenderTexture* destinationTarget = dynamic_cast<RenderTexture*>(destination);
    if (Material* material = PPtr<Material>(record.material).Dereference())
        Graphics::BlitWithMaterial(source, destinationTarget, *material, record.pass, true);
    else
        Graphics::Blit(source, destinationTarget);
    // Either blit counts as a change of targets, so Run rebinds the saved ones.
    m_TargetsChanged = true;
}

void CommandBufferExecution::GetTemporaryTexture(const GetTemporaryTextureRecord& record)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return;
    const int32_t instanceID = pool->GetTemporary(record.width, record.height, record.depthFormat, record.format, 0,
                                                  record.readWrite, record.antiAliasing);
    RenderTexture* texture = PPtr<RenderTexture>(instanceID).Dereference();
    if (!texture)
        return;
    texture->SetFilterMode(record.filterMode);
    // Published under its name at once, so shaders can sample it without a separate global texture
    // command.
    m_Context.globalSheet.SetTexture(record.name, texture);
    // A name already in the table gets a second entry behind the first. Lookups and releases take
    // the first, while the global property now holds the newer texture.
    m_Buffer.m_Temporaries.push_back(CommandBufferTemporary{record.name, texture});
}

// Gives back one entry per call, the first of that name; an unknown name does nothing.
void CommandBufferExecution::ReleaseTemporaryTexture(int32_t name)
{
    dynamic_array<CommandBufferTemporary>& temporaries = m_Buffer.m_Temporaries;
    for (size_t index = 0; index < temporaries.size(); ++index)
    {
        if (temporaries[index].name != name)
            continue;
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool(); pool && temporaries[index].texture)
            pool->ReleaseTemporary(temporaries[index].texture->GetInstanceID());
        // The last entry fills the gap, so removal moves no others but changes the order:
        // releasing A from A, B, C leaves C, B.
        temporaries[index] = temporaries.back();
        temporaries.pop_back();
        return;
    }
}

void CommandBufferExecution::SetGlobalTexture(const SetGlobalTextureRecord& record)
{
    Texture* texture = PPtr<Texture>(record.texture.instanceID).Dereference();
    // A reference that resolves to null is still written; only a failed one leaves the property's
    // earlier value.
    if (ResolveRenderTarget(record.texture.builtinType, record.texture.temporaryName, "SetGlobalTexture", texture))
        m_Context.globalSheet.SetTexture(record.name, texture);
}

// Called when another map takes over and at the end of the walk. The comparison mode goes back to
// a fixed value, as only the filter mode was saved; clearing the pointer makes a repeated call do
// nothing.
void CommandBufferExecution::RestoreTouchedShadowMap()
{
    if (!m_TouchedShadowMap)
        return;
    m_TouchedShadowMap->SetDepthCompareMode(Texture::kDepthCompareReference);
    m_TouchedShadowMap->SetFilterMode(m_TouchedShadowMapFilterMode);
    m_TouchedShadowMap = nullptr;
}

void CommandBufferExecution::SetShadowSamplingMode(const SetShadowSamplingModeRecord& record)
{
    Texture* texture = PPtr<Texture>(record.shadowMap.instanceID).Dereference();
    if (!ResolveRenderTarget(record.shadowMap.builtinType, record.shadowMap.temporaryName, "Shadowmap", texture))
        return;
    RenderTexture* shadowMap = dynamic_cast<RenderTexture*>(texture);
    if (!shadowMap || shadowMap->GetColorFormat() != RenderTexture::kColorFormatShadowMap)
        return;
    // One shadow map is remembered at a time: the one it replaces is put back now, and a second
    // command on the same map keeps the filter mode saved first.
    if (shadowMap != m_TouchedShadowMap)
    {
        RestoreTouchedShadowMap();
        // Read before the filter is set to 0 below. If a map with filter mode 1 gets two commands
        // for raw depth, the second skips this line, so 1 is put back at the end and not 0.
        m_TouchedShadowMapFilterMode = shadowMap->GetFilterMode();
    }
    shadowMap->SetDepthCompareMode(record.mode);
    // Raw depth is read unfiltered.
    if (record.mode == Texture::kDepthCompareNone)
        shadowMap->SetFilterMode(0);
    m_TouchedShadowMap = shadowMap;
}

// The device test has to come before the temporary object is built, since its constructor takes
// the device.
void RenderingCommandBuffer::Execute(PassApplyContext& context)
{
    if (m_Stream.empty() || !IsGfxDevice())
        return;
    CommandBufferExecution(*this, context).Run();
}

// The OpenGL ES device's programs, buffers and draws: program binding with the built-in
// matrices it reads, the buffer operations over pooled GL buffers, vertex declarations,
// DrawBuffers with its statistics, and the skinning and compute entry points.
//
// Per draw (BeforeDrawCall): the world, view and projection setters set the dirty bits; the
// combined matrix goes to "glstate_matrix_mvp" whenever any bit is set (the projection bit is never
// cleared), the model-view family when world or view changed, _Object2World and its inverse when
// the world changed (a new view resets the world to identity); into a uniform block when the
// program keeps the matrix there. Changed uniform blocks are then uploaded and bound.
#include <algorithm>
#include <optional>

#include "Runtime/Core/Math/VertexTransformKernels.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/ComputeGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The per-object matrices by their index in the parameters' instance-matrix bindings.
enum BuiltinInstanceMatrixGLES : int32_t
{
    // These values are positions in the array that GetInstanceMatrixBindings returns. Renumbering
    // one here would send its matrix to the register of another.
    kInstanceMatrixMVP = 0,
    kInstanceMatrixModelView = 1,
    kInstanceMatrixObjectToWorld = 2,
    kInstanceMatrixWorldToObject = 3,
    kInstanceMatrixTransposeModelView = 4,
    kInstanceMatrixInverseTransposeModelView = 5,
};

// Turns the kernel's output parameter into a return value, so a transposed matrix can be passed
// straight to UploadBuiltinMatrix.
Matrix4x4f TransposedMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f transposed;
    MatrixTranspose4(&matrix, &transposed);
    return transposed;
}

}  // namespace

// State that only exists once something needs it. DrawResources() makes it on first use,
// ReleaseDrawResources() ends it, and the methods that only want to look test m_Draw instead of
// creating it.
struct GfxDeviceGLES::DrawResourcesGLES
{
    ConstantBufferManagerGLES constantBuffers{BufferPoolGLES::Get()};
    VertexDeclarationCacheGLES declarations;
    // Not owned. DestroyGpuProgram clears it before deleting the program it points to.
    GlslGpuProgramGLES* currentProgram = nullptr;
    // Borrowed from the caller of SetShadersThreadable, so it must outlive its time as the current
    // set. It is set and cleared together with currentProgram.
    const GpuProgramParameters* currentParameters = nullptr;
    // Kept between calls so that SetShaderPropertiesCopied can reuse its capacity instead of
    // allocating each time.
    std::vector<uint8_t> scratchValues;
    // Null until the first pose update or skinning job, whichever comes first.
    std::unique_ptr<TransformFeedbackSkinningGLES> skinning;
    // Null until Compute() is called on a device with compute support. BeforeDrawCall reads it
    // directly to avoid making it for plain draws.
    std::unique_ptr<ComputeGLES> compute;
};

// The struct is complete only in this source file, so the owning pointer needs a deleter whose
// body is defined here.
void GfxDeviceGLES::DrawResourcesDeleter::operator()(DrawResourcesGLES* resources) const
{
    delete resources;
}

// Makes the resources on first call and never returns null. Calling it just to look would create
// them, and with them the constant buffer manager on the pool.
GfxDeviceGLES::DrawResourcesGLES& GfxDeviceGLES::DrawResources()
{
    if (!m_Draw)
        m_Draw.reset(new DrawResourcesGLES());
    return *m_Draw;
}

void GfxDeviceGLES::ReleaseDrawResources()
{
    if (!m_State)
        return;
    // The dynamic vertex buffer and the default vertex buffers are the base's, made through this
    // device's buffers from its pool.
    ReleaseDynamicVBO();
    // The order matters from here on: whatever holds pool buffers goes first, then the draw
    // resources, whose constant buffer manager was built on the pool, and the pool itself last.
    ReleaseBaseResources();
    m_Draw.reset();
    BufferPoolGLES::Destroy();
}

void GfxDeviceGLES::EndDrawFrame()
{
    if (m_Draw)
        BufferPoolGLES::Get().EndFrame();
}

// Forgets the program on the device's side only; GL's binding is untouched. Until another program
// is set, BeforeDrawCall uploads no built-in matrices and SetShaderPropertiesCopied does nothing.
void GfxDeviceGLES::ForgetCurrentProgram()
{
    if (!m_Draw)
        return;
    m_Draw->currentProgram = nullptr;
    m_Draw->currentParameters = nullptr;
}

// The first argument is ignored, and a null source is built as an empty string. Null is returned
// only when there is no device state; whether the build worked is asked of the program through
// IsSupported, as SetShadersThreadable does.
GpuProgram* GfxDeviceGLES::CreateGlslGpuProgram(int32_t, const char* source, GpuProgramOutput& output)
{
    if (!m_State)
        return nullptr;
    auto* program = new GlslGpuProgramGLES(source ? source : "", output, m_Api, *this);
    // Building made the program current behind the device state's back.
    m_State->BindProgram(m_Draw && m_Draw->currentProgram ? m_Draw->currentProgram->GetGLProgram() : 0, false, 0);
    return program;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The current pointers must go before the delete, or the next draw would read the matrix
    // bindings through a program that no longer exists.
    if (m_Draw && program == m_Draw->currentProgram)
        ForgetCurrentProgram();
    delete program;
}

GlslGpuProgramGLES* GfxDeviceGLES::GetCurrentProgram() const
{
    return m_Draw ? m_Draw->currentProgram : nullptr;
}

// Only the vertex slot of the three arrays is read: one linked GLSL program stands for all its
// stages, which is why IsShaderActive asks that same program about each stage.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    if (!m_State)
        return;
    DrawResourcesGLES& draw = DrawResources();
    auto* program = dynamic_cast<GlslGpuProgramGLES*>(programs[kShaderStageVertex]);
    // A program of another type, one that failed to build, or missing parameters leave the device
    // with no current program, rather than with the previous one still remembered.
    if (!program || !program->IsSupported() || !parameters[kShaderStageVertex])
    {
        ForgetCurrentProgram();
        return;
    }
    draw.currentProgram = program;
    draw.currentParameters = parameters[kShaderStageVertex];
    ApplyGlslProgramGLES(*program, *draw.currentParameters, values[kShaderStageVertex], *m_State, m_Api,
                         draw.constantBuffers, *this);
}

// Evaluates the property sheet against the current program's parameters and applies the result by
// the same route as SetShadersThreadable. It therefore has to come after a successful
// SetShadersThreadable; without a current program the sheet is ignored.
void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertyValues& sheet)
{
    if (!m_Draw || !m_Draw->currentProgram || !m_Draw->currentParameters)
        return;
    DrawResourcesGLES& draw = *m_Draw;
    draw.scratchValues.clear();
    // CopyValues may make the table ready, which only reorders what it holds.
    auto& parameters = const_cast<GpuProgramParameters&>(*draw.currentParameters);
    parameters.CopyValues(sheet, draw.scratchValues);
    ApplyGlslProgramGLES(*draw.currentProgram, parameters, draw.scratchValues.data(), *m_State, m_Api,
                         draw.constantBuffers, *this);
}

bool GfxDeviceGLES::IsShaderActive(int32_t stage) const
{
    const GlslGpuProgramGLES* program = GetCurrentProgram();
    return program && program->HasStage(stage);
}

void GfxDeviceGLES::RegisterConstantBuffer(int32_t name, int32_t size)
{
    // A negative name is ignored, since the cast would turn -1 into 4294967295 and register a
    // block under that name.
    if (m_State && name >= 0)
        DrawResources().constantBuffers.Add(uint32_t(name), size);
}

// The matrix is kept even without device state. In that case no bit can be set, and
// GetWorldViewMatrix makes up for it by always multiplying.
void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    if (m_State)
        m_State->MarkDirty(kDirtyWorldMatrix);
}

// Set the view before the world: a world matrix set earlier is replaced by identity here. Both
// bits are marked because both matrices have changed.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    WriteViewProjectionBuiltins(m_ViewMatrix, m_ProjectionMatrix);
    // A new view starts from an identity world.
    m_WorldMatrix = Matrix4x4f::identity;
    if (m_State)
        m_State->MarkDirty(kDirtyWorldMatrix | kDirtyViewMatrix);
}

// The cached world-view product does not depend on the projection, so only the projection bit is
// marked and the product stays valid.
void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    WriteViewProjectionBuiltins(m_ViewMatrix, m_ProjectionMatrix);
    if (m_State)
        m_State->MarkDirty(kDirtyProjectionMatrix);
}

// Returns the cached view times world product, remaking it only when either has changed. Though
// const, it clears the world and view bits, so a caller that needs to know what changed must read
// the bits first, as BeforeDrawCall does.
const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const
{
    constexpr uint32_t kWorldOrView = kDirtyWorldMatrix | kDirtyViewMatrix;
    // Before Init there are no dirty bits to tell: the product is always made.
    if (!m_State || (m_State->GetDirtyBits() & kWorldOrView))
    {
        // The view is the left factor, so a vertex goes through the world matrix first and the
        // view second.
        MultiplyMatrices4x4(m_ViewMatrix, m_WorldMatrix, m_WorldViewMatrix);
        if (m_State)
            m_State->ClearDirty(kWorldOrView);
    }
    return m_WorldViewMatrix;
}

// Needs current parameters and a binding whose register is not negative; BeforeDrawCall checks
// both. The binding decides the route: a plain uniform of the bound program, or a place inside a
// uniform block.
void GfxDeviceGLES::UploadBuiltinMatrix(int32_t builtin, const Matrix4x4f& matrix)
{
    const GpuProgramParameters& parameters = *m_Draw->currentParameters;
    const InstanceMatrixBinding& binding = parameters.GetInstanceMatrixBindings()[builtin];
    if (binding.constantBuffer == 0)
    {
        // This writes to whichever program GL has current, so the device's program must be bound
        // by now. That is why skinning and compute work rebinds it through RestoreCurrentProgram.
        m_Api.gl.glUniformMatrix4fv(binding.registerIndex, 1, GL_FALSE, reinterpret_cast<const float*>(&matrix));
        return;
    }
    const std::vector<GpuProgramParameters::ConstantBuffer>& blocks = parameters.GetConstantBuffers();
    for (size_t block = 0; block < blocks.size(); ++block)
    {
        // A binding identifies its block by a packed key, the name in the low bits and the size
        // from bit 16 up. Name 5 with size 256 gives 5 + 256 * 65536 = 16777221. If no block has
        // that key, nothing is uploaded.
        if ((uint32_t(blocks[block].name) | uint32_t(blocks[block].size) << 16) != binding.constantBuffer)
            continue;
        // The manager takes the write here, and the UploadAll later in BeforeDrawCall sends it to
        // GL. A block that the manager does not know is skipped.
        const uint32_t entry =
            m_Draw->constantBuffers.Find(uint32_t(blocks[block].name), int32_t(block), blocks[block].size);
        if (entry != ConstantBufferManagerGLES::kNotFound)
            m_Draw->constantBuffers.Update(entry, binding.registerIndex, reinterpret_cast<const float*>(&matrix), sizeof(Matrix4x4f));
        return;
    }
}

// Must run right before each draw, after the program and matrices are set. The steps build on each
// other: the target is applied, the matrices go out, the blocks that may hold them are uploaded,
// random-write targets are bound and pending barriers are flushed.
void GfxDeviceGLES::BeforeDrawCall()
{
    if (!m_State || !m_Draw)
        return;
    // A target change without a clear since would otherwise draw into the previous target.
    if (FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager())
        framebuffers->ApplyPending();
    // Copied before GetWorldViewMatrix, which clears the world and view bits. Read afterwards, the
    // bits would show no change and the model-view and world matrices would not be sent.
    const uint32_t dirty = m_State->GetDirtyBits();
    const bool worldOrView = (dirty & (kDirtyWorldMatrix | kDirtyViewMatrix)) != 0;
    // Clears the world and view bits; the projection bit stays.
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    if (m_Draw->currentProgram && m_Draw->currentParameters)
    {
        const InstanceMatrixBinding* used = m_Draw->currentParameters->GetInstanceMatrixBindings();
        // A negative register means that the program does not read this matrix. Asking first also
        // saves the multiplication or inversion that would produce it.
        auto uses = [used](int32_t builtin) { return used[builtin].registerIndex >= 0; };
        // After a change of projection alone, this is the only built-in sent from here:
        // worldOrView is false and the world bit is clear.
        if ((dirty & kDirtyAllMatrices) && uses(kInstanceMatrixMVP))
            UploadBuiltinMatrix(kInstanceMatrixMVP, GetDeviceProjectionMatrix() * worldView);
        if (worldOrView)
        {
            if (uses(kInstanceMatrixModelView))
                UploadBuiltinMatrix(kInstanceMatrixModelView, worldView);
            if (uses(kInstanceMatrixTransposeModelView))
                UploadBuiltinMatrix(kInstanceMatrixTransposeModelView, TransposedMatrix(worldView));
            // Normals need the inverse transpose to stay perpendicular to a surface under uneven
            // scaling. For a scale of (2, 1, 1) the matrix scales normals by (0.5, 1, 1).
            if (uses(kInstanceMatrixInverseTransposeModelView))
                UploadBuiltinMatrix(kInstanceMatrixInverseTransposeModelView,
                                    TransposedMatrix(InvertedMatrix(worldView)));
        }
        // A change of view gets here too, because SetViewMatrix resets the world and marks its
        // bit.
        if (dirty & kDirtyWorldMatrix)
        {
            if (uses(kInstanceMatrixObjectToWorld))
                UploadBuiltinMatrix(kInstanceMatrixObjectToWorld, GetWorldMatrix());
            if (uses(kInstanceMatrixWorldToObject))
                UploadBuiltinMatrix(kInstanceMatrixWorldToObject, InvertedMatrix(GetWorldMatrix()));
        }
    }
    // Has to follow the matrix uploads above, since those may have written into the blocks.
    m_Draw->constantBuffers.UploadAll();
    const bool randomWrites = GetRandomWriteTargets().highestIndex >= 0;
    // Random-write targets need the compute side, so it is made if the device supports it. Other
    // draws use it only if it already exists, because then it may have barriers waiting.
    ComputeGLES* compute = randomWrites ? Compute() : m_Draw->compute.get();
    if (!compute)
        return;
    if (randomWrites)
        BindDrawRandomWriteTargets(*compute);
    compute->GetBarriers().Flush();
}

// Goes over the slots up to and including highestIndex. A texture takes precedence over a buffer
// in the same slot, and empty slots are passed over.
void GfxDeviceGLES::BindDrawRandomWriteTargets(ComputeGLES& compute)
{
    const RandomWriteTargets& targets = GetRandomWriteTargets();
    const GpuProgramParameters* parameters = m_Draw->currentParameters;
    const size_t programBuffers = parameters ? parameters->GetBuffers().size() : 0;
    for (int32_t index = 0; index <= targets.highestIndex; ++index)
    {
        if (targets.textures[index] != 0)
            BindRandomWriteTexture(compute, targets.textures[index], index);
        else if (targets.buffers[index] != 0 && size_t(index) < programBuffers)
        {
            // A buffer is bound with the two values the program's parameters hold for the same
            // index, so buffers past the program's own list are skipped. With highestIndex 2 and
            // one program buffer, only slot 0 can bind a buffer, while textures still bind in all
            // three.
            const GpuProgramParameters::BufferParameter& entry = parameters->GetBuffers()[size_t(index)];
            compute.BindBuffer(targets.buffers[index], index, entry.first, entry.second, true, false, true);
        }
    }
}

// The new buffer is registered with the device, and DeleteBuffer is the matching end: it
// unregisters before deleting.
VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    auto* buffer = new VertexBufferGLES();
    RegisterBuffer(*buffer);
    return buffer;
}

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    auto* buffer = new IndexBufferGLES();
    RegisterBuffer(*buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size,
                                 const void* data)
{
    // Noted before the checks, so the call counts as a change even when it returns without
    // updating anything.
    NotePictureChange();
    if (!buffer || !m_State)
        return;
    // The kind is what makes the unchecked casts valid: index buffers are marked as such, and
    // everything else is handled as a vertex buffer. The two write methods below rely on the same
    // rule.
    if (buffer->kind == kGfxBufferIndex)
        static_cast<IndexBufferGLES*>(buffer)->Update(usage, mode, size, data);
    else
        static_cast<VertexBufferGLES*>(buffer)->Update(usage, mode, size, data);
}

// Null means that there is nowhere to write. Otherwise the caller fills the returned memory and
// finishes with EndBufferWrite on the same buffer.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    if (!buffer || !m_State)
        return nullptr;
    if (buffer->kind == kGfxBufferIndex)
        return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size);
    return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

// Takes the number of bytes really written, which the caller knows only now, and not the size
// asked for in BeginBufferWrite.
void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    if (!buffer || !m_State)
        return;
    if (buffer->kind == kGfxBufferIndex)
        static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
    else
        static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    // Unregistering needs the live object, so it comes before the delete. There is no check for
    // device state, so buffers can still be deleted without it.
    UnregisterBuffer(*buffer);
    delete buffer;
}

// Declarations come from a cache inside the draw resources, so pointers from here must not be used
// after ReleaseDrawResources.
VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return DrawResources().declarations.GetVertexDeclaration(layout);
}

// Draws the ranges from one set of streams. Where GL can add a base vertex to the indices, the
// attributes are bound once for all ranges; elsewhere the base is built into the attribute
// bindings, which are redone whenever it changes.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount,
                                const VertexDeclaration* declaration, const ChannelAssignments& channels)
{
    if (!declaration || !m_State || rangeCount <= 0)
        return;
    const auto& layout = static_cast<const VertexDeclarationGLES&>(*declaration);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The largest count over all ranges, because one attribute binding may serve several of them.
    // Ranges of 24 and 36 vertices give 36.
    uint32_t maxVertices = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
        maxVertices = std::max(maxVertices, ranges[i].vertexCount);
    // The context's vertex array object is bound by the state reset and stays bound.
    const bool baseVertexDraws = caps.gles.hasDrawBaseVertex;
    if (baseVertexDraws)
        BindVertexAttributesGLES(m_Api, *this, channels, layout, streams, 0, streamCount, maxVertices);
    BeforeDrawCall();

    // A null result here selects the non-indexed DrawArrays path for every range.
    DataBufferGLES* indices = GetDataBufferGLES(indexBuffer);
    const GlslGpuProgramGLES* program = GetCurrentProgram();
    // Starts empty rather than at 0, so the first range binds its attributes even when its base
    // vertex is 0.
    std::optional<int32_t> boundBaseVertex;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        int32_t baseVertex = range.baseVertex;
        if (!baseVertexDraws)
        {
            // With bases 0, 0 and 100, the attributes are bound for the first range, reused for
            // the second and bound again from vertex 100 for the third.
            if (boundBaseVertex != baseVertex)
            {
                // The base is clamped before the cast to unsigned, which would otherwise make
                // 4294967295 of -1.
                BindVertexAttributesGLES(m_Api, *this, channels, layout, streams, uint32_t(std::max(baseVertex, 0)),
                                         streamCount, maxVertices);
                boundBaseVertex = baseVertex;
            }
            // The attribute bindings already start at the base vertex; passing it on as well would
            // apply it twice.
            baseVertex = 0;
        }
        // Only reports the mismatch, and only once; the draw is still issued.
        if (program && program->HasGeometry() && program->GetGeometryInputTopology() != range.topology)
            LogMessageOnce("The given primitive topology does not match with the topology expected by the geometry "
                           "shader",
                           kLogModeError, 0);
        // Desktop core GL takes the point size from the shader only while this capability is on.
        // It is switched off again after the range so that later draws do not inherit it.
        const bool points = caps.gles.isES3OrCore && range.topology == kPrimitivePoints;
        if (points)
            m_Api.Enable(kCapProgramPointSize);
        if (indices)
        {
            m_Api.BindElementArrayBuffer(indices->GetName());
            // The start is a byte offset into the index buffer, not an index number: with two-byte
            // indices, index 6 is at byte 12.
            m_Api.DrawElements(range.topology, range.firstIndexByte, int32_t(range.indexCount), baseVertex,
                               int32_t(range.instanceCount));
        }
        else
            m_Api.DrawArrays(range.topology, int32_t(range.firstVertex), int32_t(range.vertexCount),
                             int32_t(range.instanceCount));
        if (points)
            m_Api.Disable(kCapProgramPointSize);

        // Counts what the topology makes of the indices, or of the vertices when there are none:
        // 36 indices of a triangle list are 12 primitives. The instance count is not multiplied
        // in.
        const int32_t primitives = GetPrimitiveCount(int32_t(indices ? range.indexCount : range.vertexCount),
                                                     GfxPrimitiveType(range.topology));
        ++m_Stats.apiDrawCalls;
        m_Stats.primitives += primitives;
        m_Stats.triangles += primitives;
        m_Stats.vertices += int32_t(range.vertexCount);
        // One call is one batch however many ranges it has: three ranges add 3 to apiDrawCalls and
        // 1 to batches.
        if (i == 0)
            ++m_Stats.batches;
    }

    if (indices)
        indices->RecordUse();
    // Streams without a GL data buffer are passed over. A buffer that feeds two streams is
    // recorded twice.
    for (int32_t stream = 0; stream < streamCount; ++stream)
        if (DataBufferGLES* data = GetDataBufferGLES(streams[stream].buffer))
            data->RecordUse();
    DrawResources().constantBuffers.MarkAllUsed();
}

// Binds no vertex streams, so the vertex shader has to make its positions itself, for example from
// the vertex index. The statistics are not touched.
void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    if (!m_State)
        return;
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t byteOffset)
{
    ComputeGLES* compute = arguments != 0 ? Compute() : nullptr;
    // The arguments are resolved before any draw state is touched, so an unknown buffer or a
    // device without compute support leaves everything as it was. Compute() also covers the check
    // for device state.
    const uint32_t buffer = compute ? compute->PrepareIndirectArguments(arguments) : 0;
    if (buffer == 0)
        return;
    BeforeDrawCall();
    // GL reads the draw's counts from the buffer bound here, and byteOffset is counted from the
    // start of that buffer.
    m_Api.BindDrawIndirectBuffer(buffer);
    m_Api.DrawArraysIndirect(topology, byteOffset);
}

// Null tells the caller that this device cannot skin on the GPU. A pose that is returned belongs
// to the caller until DeleteGPUSkinPoseBuffer.
GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    if (!m_State || !GetGraphicsCaps().hasGPUSkinning)
        return nullptr;
    return new TransformFeedbackSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose)
{
    delete pose;
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* pose, const Matrix4x4f* matrices, int32_t boneCount)
{
    // A null pose or one of another type comes out of the cast as null and is ignored.
    auto* buffer = dynamic_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    if (!buffer || !m_State)
        return;
    DrawResourcesGLES& draw = DrawResources();
    if (!draw.skinning)
        draw.skinning = std::make_unique<TransformFeedbackSkinningGLES>(m_Api);
    draw.skinning->UpdatePose(*buffer, matrices, boneCount);
}

// Skinning runs with its own program. The draw's program is bound again only for a job with flush
// set, so a run of jobs pays for that once, and its last job has to carry the flag before normal
// draws follow.
void GfxDeviceGLES::SkinOnGPU(const GPUSkinningInfo& job)
{
    if (!m_State)
        return;
    DrawResourcesGLES& draw = DrawResources();
    if (!draw.skinning)
        draw.skinning = std::make_unique<TransformFeedbackSkinningGLES>(m_Api);
    draw.skinning->Skin(job);
    // Every skinned mesh is one draw of the API.
    ++m_Stats.apiDrawCalls;
    if (job.flush)
        RestoreCurrentProgram();
}

// Rebinds the draw's program, or none when there is no current one. It uses m_State unchecked:
// callers have either tested it or hold a ComputeGLES, which Compute() gives out only when the
// state exists.
void GfxDeviceGLES::RestoreCurrentProgram()
{
    const GlslGpuProgramGLES* program = GetCurrentProgram();
    m_State->BindProgram(program ? program->GetGLProgram() : 0, program && program->HasHull(),
                         program ? program->GetPatchVertices() : 0);
}

size_t GfxDeviceGLES::GetSkinningProgramCount() const
{
    return m_Draw && m_Draw->skinning ? m_Draw->skinning->GetProgramCount() : 0;
}

// The single gate to compute work: null means no device state or no support, and the methods below
// then do nothing or fall back. The object is made on the first call that passes.
ComputeGLES* GfxDeviceGLES::Compute()
{
    if (!m_State || !GetGraphicsCaps().hasComputeShaders)
        return nullptr;
    DrawResourcesGLES& draw = DrawResources();
    if (!draw.compute)
        draw.compute = std::make_unique<ComputeGLES>(m_Api);
    return draw.compute.get();
}

ComputeProgram* GfxDeviceGLES::CreateComputeProgram(const uint8_t* source, size_t size)
{
    ComputeGLES* compute = Compute();
    return compute ? compute->CreateProgram(source, size) : nullptr;
}

// The caller's pointer is cleared on either path, so it cannot be used or destroyed twice through
// the same variable.
void GfxDeviceGLES::DestroyComputeProgram(ComputeProgram*& program)
{
    if (ComputeGLES* compute = Compute())
        compute->DestroyProgram(program);
    else
        delete program;
    program = nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (ComputeGLES* compute = Compute())
        compute->CreateBuffer(id, count, stride, flags);
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    if (ComputeGLES* compute = Compute())
        compute->DestroyBuffer(id);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    if (ComputeGLES* compute = Compute())
        compute->SetBufferData(id, data, size);
}

// Without compute support the destination is left as it was, so the caller should not count on it
// being filled.
void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    if (ComputeGLES* compute = Compute())
        compute->GetBufferData(id, destination, size);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                           uint32_t destinationOffset)
{
    if (ComputeGLES* compute = Compute())
        compute->CopyBufferCount(source, destination, destinationOffset);
}

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgram* program, ComputeProgramResources& resources,
                                                   bool preserve)
{
    ComputeGLES* compute = Compute();
    if (!compute || !program)
        return;
    compute->ResolveResources(program, resources, preserve);
    // Reflection used the compute program; the draw's program comes back.
    RestoreCurrentProgram();
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                                      const void* data)
{
    if (ComputeGLES* compute = Compute())
        compute->SetUniform(program, uniform, size, data);
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* buffers)
{
    ComputeGLES* compute = Compute();
    if (!compute || !sizes || !buffers)
    {
        // The base handles the case without compute support. Its count is forced to 0 when there
        // is no array, so that it has no entries to write through a null pointer.
        GfxDevice::CreateComputeConstantBuffers(buffers ? count : 0, sizes, buffers);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The ID is handed to the caller first and then used to create the buffer; sizes[i]
        // belongs to buffers[i].
        buffers[i] = CreateComputeBufferID();
        compute->CreateConstantBuffer(buffers[i], sizes[i]);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* buffers)
{
    if (!buffers)
        return;
    if (ComputeGLES* compute = Compute())
        compute->DestroyConstantBuffers(count, buffers);
    else
        GfxDevice::DestroyComputeConstantBuffers(count, buffers);
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                                 const uint32_t* sizes, const uint8_t* data, const uint32_t* offsets,
                                                 const int32_t* bindingPoints)
{
    ComputeGLES* compute = Compute();
    // Any of these arrays being null drops the whole update; nothing is sent for part of the
    // buffers.
    if (compute && buffers && sizes && offsets && bindingPoints)
        compute->UpdateConstantBuffers(count, buffers, dirtyMask, sizes, data, offsets, bindingPoints);
}

// Binds everything a dispatch reads or writes, so it belongs before DispatchComputeProgram, which
// is given only the program and its sizes.
void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    ComputeGLES* compute = Compute();
    if (!compute)
        return;
    // Texture units are shared by every stage, so the stage given does not matter.
    for (const ComputeResourceBindings::Texture& entry : bindings.textures)
        if (entry.texture != 0)
        {
            // Each texture goes through the device's normal SetTextures as a list of one, and
            // unused entries with texture 0 are skipped.
            const GfxTextureBinding binding{entry.unit, entry.samplerKind, entry.texture};
            SetTextures(0, 1, &binding);
        }
    // Gets the complete bindings; the loop below then adds the random-write textures. Their
    // binding has the top bit set, which makes it negative: 0x80000003 names image unit 3 once
    // that bit is masked off.
    compute->UpdateResources(bindings);
    // A negative binding names a texture at the image unit of its other bits.
    for (const ComputeResourceBindings::RandomWrite& entry : bindings.randomWrites)
        if (entry.binding < 0)
            BindRandomWriteTexture(*compute, TextureID(entry.resource), entry.binding & 0x7FFFFFFF);
}

// For callers that only want to look: unlike Compute(), it never creates the object.
ComputeGLES* GfxDeviceGLES::ComputeIfMade() const
{
    return m_Draw ? m_Draw->compute.get() : nullptr;
}

// An image unit needs both the GL name and an exact format. A texture without a native record, or
// one not known as a render texture, is therefore skipped without a message.
void GfxDeviceGLES::BindRandomWriteTexture(ComputeGLES& compute, TextureID texture, int32_t unit)
{
    const NativeTextureRecord* record = texture != 0 ? m_NativeTextures.Find(texture) : nullptr;
    const auto format = m_RenderTextureFormats.find(texture);
    if (!record || format == m_RenderTextureFormats.end())
        return;
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t row = tables.RenderTextureFormatRow(format->second, false);
    // The row is tested first: zero or less means the tables have no entry to take an internal
    // format from. On failure the image unit keeps whatever it had bound.
    if (row <= 0 || !GetGraphicsCaps().randomWriteFormatSupported[format->second])
    {
        KV_LOG_WARNING("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    compute.BindRandomWriteTexture(texture, unit, record->name, tables.Row(row).internalFormat);
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    // With no compute support or no program it returns before touching GL, so the draw's program
    // needs no rebinding.
    ComputeGLES* compute = Compute();
    if (!compute || !program)
        return;
    compute->Dispatch(program, x, y, z);
    // The dispatch's program is GL's current one now; every built-in goes again at the next draw.
    RestoreCurrentProgram();
}

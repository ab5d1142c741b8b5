// The state cache of GLWrapperGLES: each setter compares what it is asked for with what it last
// set and calls GL only on a difference, or always while the cache is being reset.
//
// State cache: cached setters for capabilities, program, active unit and 32 units' textures and
// samplers, generic and indexed buffer bindings (every bind goes to the bufferCopyMode target
// unless isMaliCopy), vertex arrays and 11 attribute records, patch vertices, stencil, polygon and
// cull mode (the engine's CullMode), framebuffers; ResetState (a context's GLContextDataGLES)
// brings GL and cache to a known state with caching off, binds that context's default framebuffer
// and vertex array object, and turns caching on. UnbindTexture binds none where a texture
// name is cached; DeleteTexture/DeleteBuffer unbind what holds the name first (pixel pack and unpack excepted).
#include <EGL/egl.h>

#include <algorithm>

#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLContextDataGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Buffer bindings go to one target unless the driver needs each kind on its own.
int32_t RedirectedBufferTarget(const GraphicsCaps& caps, int32_t targetIndex)
{
    // The result selects both the GL target and the cache slot. With bufferCopyMode 2, requests
    // for targets 0 and 5 both land in slot 2 and leave the bindings of 0 and 5 alone.
    return caps.gles.isMaliCopy ? targetIndex : caps.gles.bufferCopyMode;
}
}  // namespace

void GLWrapperGLES::SetCapability(int32_t capability, bool enable)
{
    // One bit per capability, so the index must stay in 0 to 63; capability 3 uses mask 8. The
    // 64-bit operand is needed for indices above 31.
    const uint64_t bit = uint64_t(1) << capability;
    if (m_Caching && ((m_EnabledCapabilities & bit) != 0) == enable)
        return;
    if (enable)
    {
        m_EnabledCapabilities |= bit;
        gl.glEnable(GLEnumTablesGLES::Capability(capability));
    }
    else
    {
        m_EnabledCapabilities &= ~bit;
        gl.glDisable(GLEnumTablesGLES::Capability(capability));
    }
}

void GLWrapperGLES::Enable(int32_t capability) { SetCapability(capability, true); }
void GLWrapperGLES::Disable(int32_t capability) { SetCapability(capability, false); }

void GLWrapperGLES::UseProgram(uint32_t program, bool drawsPatches)
{
    // Only the name is compared, so drawsPatches takes effect when the program changes. It must
    // therefore be the same on each use of a given program.
    if (m_Caching && m_Program == program)
        return;
    m_Program = program;
    m_DrawsPatches = drawsPatches;
    gl.glUseProgram(program);
}

void GLWrapperGLES::ActiveTexture(int32_t unit)
{
    if (m_Caching && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    // The texture unit enums are consecutive, so unit 3 gives GL_TEXTURE3.
    gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

void GLWrapperGLES::BindTexture(uint32_t name, int32_t dimension)
{
    // The unit comes from the last ActiveTexture call, which must have happened first: ResetState
    // starts from -1, which is no valid index.
    TextureUnit& unit = m_Units[static_cast<size_t>(m_ActiveUnit)];
    // A texture object keeps the target of its first bind, so for a real texture the name alone
    // identifies the binding.
    if (m_Caching && unit.texture == name)
        return;
    unit.texture = name;
    unit.dimension = dimension;
    gl.glBindTexture(m_Tables->TextureTarget(dimension), name);
}

void GLWrapperGLES::BindTextureOnUnit(int32_t unit, uint32_t name, int32_t dimension)
{
    // The order matters: BindTexture writes to the cache slot and GL unit that ActiveTexture has
    // just selected.
    ActiveTexture(unit);
    BindTexture(name, dimension);
}

void GLWrapperGLES::UnbindTexture(uint32_t name)
{
    if (name == 0 || name == kGLNoName)
        return;
    // The loop below may switch units, so the current one is remembered and put back at the end.
    // If no unit held the texture, the restoring call makes no GL call while caching is on.
    const int32_t activeUnit = m_ActiveUnit;
    const int32_t units = std::min(m_Caps->maxTextureUnits, kMaxCachedTextureUnits);
    // Binding 0 releases a texture only from the target given, hence the dimension recorded when
    // it was bound.
    for (int32_t unit = 0; unit < units; ++unit)
        if (m_Units[static_cast<size_t>(unit)].texture == name)
            BindTextureOnUnit(unit, 0, m_Units[static_cast<size_t>(unit)].dimension);
    ActiveTexture(activeUnit);
}

void GLWrapperGLES::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kGLNoName)
        return;
    // GL may reuse a deleted name for a new texture. If a unit's cache still held it, BindTexture
    // would take the new texture as already bound and skip the call.
    UnbindTexture(name);
    gl.glDeleteTextures(1, &name);
    name = kGLNoName;
}

void GLWrapperGLES::BindSampler(int32_t unit, uint32_t sampler)
{
    // Samplers are bound by plain unit index, not GL_TEXTURE0 plus the index, and do not depend on
    // the active unit.
    uint32_t& cached = m_Units[static_cast<size_t>(unit)].sampler;
    if (m_Caching && cached == sampler)
        return;
    cached = sampler;
    gl.glBindSampler(static_cast<GLuint>(unit), sampler);
}

// Returns whether GL was called, so a caller can react to a real change; with caching off that is
// true each time. The index is used as it is, without redirection.
bool GLWrapperGLES::SetBufferBinding(int32_t targetIndex, uint32_t name)
{
    if (m_Caching && m_Buffers[static_cast<size_t>(targetIndex)] == name)
        return false;
    m_Buffers[static_cast<size_t>(targetIndex)] = name;
    gl.glBindBuffer(m_Tables->BufferTarget(targetIndex), name);
    return true;
}

void GLWrapperGLES::MarkDrawStateDirty()
{
    // The wrapper can run without a device state attached; then there is nothing to mark.
    if (m_DeviceState)
        m_DeviceState->MarkDirty(kDirtyAllMatrices);
}

void GLWrapperGLES::BindBuffer(uint32_t name, int32_t targetIndex)
{
    SetBufferBinding(RedirectedBufferTarget(*m_Caps, targetIndex), name);
}

void GLWrapperGLES::UnbindBuffer(int32_t targetIndex)
{
    const int32_t target = RedirectedBufferTarget(*m_Caps, targetIndex);
    // No comparison is made here: the bind to 0 reaches GL even if the slot already holds 0.
    m_Buffers[static_cast<size_t>(target)] = 0;
    gl.glBindBuffer(m_Tables->BufferTarget(target), 0);
}

void GLWrapperGLES::BindElementArrayBuffer(uint32_t name)
{
    // Uses the element array target directly rather than the redirected one, because indexed draws
    // fetch their indices from that binding. Draw state is marked dirty only when the binding
    // really changed.
    if (SetBufferBinding(kBufferTargetElementArray, name))
        MarkDrawStateDirty();
}

void GLWrapperGLES::BindDrawIndirectBuffer(uint32_t name) { SetBufferBinding(kBufferTargetDrawIndirect, name); }

void GLWrapperGLES::BindIndexedBuffer(uint32_t* cache, int32_t count, int32_t targetIndex, int32_t index,
                                      uint32_t name)
{
    // An index outside the cache is dropped without a GL call: with a count of 4, indices 0 to 3
    // are accepted and 4 is ignored. The range test comes first so that cache[index] is not read
    // out of bounds.
    if (index < 0 || index >= count || (m_Caching && cache[index] == name))
        return;
    cache[index] = name;
    gl.glBindBufferBase(m_Tables->BufferTarget(targetIndex), static_cast<GLuint>(index), name);
}

void GLWrapperGLES::BindUniformBuffer(int32_t index, uint32_t name)
{
    BindIndexedBuffer(m_UniformBuffers.data(), kMaxCachedUniformBuffers, kBufferTargetUniform, index, name);
}

void GLWrapperGLES::BindTransformFeedbackBuffer(int32_t index, uint32_t name)
{
    BindIndexedBuffer(m_TransformFeedbackBuffers.data(), kMaxCachedTransformFeedbackBuffers,
                      kBufferTargetTransformFeedback, index, name);
}

void GLWrapperGLES::BindShaderStorageBuffer(int32_t index, uint32_t name)
{
    BindIndexedBuffer(m_ShaderStorageBuffers.data(), kMaxCachedShaderStorageBuffers, kBufferTargetShaderStorage, index,
                      name);
}

void GLWrapperGLES::BindAtomicCounterBuffer(int32_t index, uint32_t name)
{
    BindIndexedBuffer(m_AtomicCounterBuffers.data(), kMaxCachedAtomicCounterBuffers, kBufferTargetAtomicCounter,
                      index, name);
}

// Clears each index that holds the given name, since one buffer may be bound at several indices,
// and leaves the others untouched.
void GLWrapperGLES::ResetIndexedBuffers(uint32_t* cache, int32_t count, int32_t targetIndex, uint32_t name)
{
    for (int32_t index = 0; index < count; ++index)
    {
        if (cache[index] != name)
            continue;
        cache[index] = 0;
        gl.glBindBufferBase(m_Tables->BufferTarget(targetIndex), static_cast<GLuint>(index), 0);
    }
}

void GLWrapperGLES::DeleteBuffer(uint32_t& name)
{
    if (name == 0 || name == kGLNoName)
        return;
    const GraphicsCaps& caps = *m_Caps;
    // Unbinds the name from one generic target and tells whether it was bound there. The exists
    // flag keeps targets the context does not support from reaching glBindBuffer.
    const auto reset = [this, name](int32_t targetIndex, bool exists) {
        if (!exists || m_Buffers[static_cast<size_t>(targetIndex)] != name)
            return false;
        m_Buffers[static_cast<size_t>(targetIndex)] = 0;
        gl.glBindBuffer(m_Tables->BufferTarget(targetIndex), 0);
        return true;
    };
    reset(kBufferTargetArray, true);
    // Losing the index buffer changes what the next draw needs, so it marks the state just as
    // BindElementArrayBuffer does.
    if (reset(kBufferTargetElementArray, true))
        MarkDrawStateDirty();
    reset(kBufferTargetQuery, caps.gles.hasQueryBufferObject);
    reset(kBufferTargetParameter, caps.gles.hasIndirectParameters);
    reset(kBufferTargetCopyRead, caps.gles.hasCopyBuffer);
    reset(kBufferTargetCopyWrite, caps.gles.hasCopyBuffer);
    reset(kBufferTargetDispatchIndirect, caps.hasComputeShaders);
    reset(kBufferTargetDrawIndirect, caps.gles.hasDrawIndirect);
    // The indexed caches need no support flag: ResetState leaves kGLNoName at indices it does not
    // bind, and that value was ruled out at the top, so such entries cannot match.
    ResetIndexedBuffers(m_UniformBuffers.data(), kMaxCachedUniformBuffers, kBufferTargetUniform, name);
    ResetIndexedBuffers(m_TransformFeedbackBuffers.data(), kMaxCachedTransformFeedbackBuffers,
                        kBufferTargetTransformFeedback, name);
    ResetIndexedBuffers(m_ShaderStorageBuffers.data(), kMaxCachedShaderStorageBuffers, kBufferTargetShaderStorage,
                        name);
    ResetIndexedBuffers(m_AtomicCounterBuffers.data(), kMaxCachedAtomicCounterBuffers, kBufferTargetAtomicCounter,
                        name);
    // The name is freed only after the caches have dropped it; GL may reuse it, and a stale entry
    // would make a later bind look redundant.
    gl.glDeleteBuffers(1, &name);
    name = kGLNoName;
}

uint32_t GLWrapperGLES::GenVertexArray()
{
    GLuint name = 0;
    gl.glGenVertexArrays(1, &name);
    return name;
}

void GLWrapperGLES::DeleteVertexArray(uint32_t& name)
{
    gl.glDeleteVertexArrays(1, &name);
    // The variable is left at 0 here, not kGLNoName. GL ignores 0 in this delete call, so
    // repeating it has no effect.
    name = 0;
}

void GLWrapperGLES::BindVertexArray(uint32_t name)
{
    if (m_Caching && m_VertexArray == name)
        return;
    m_VertexArray = name;
    gl.glBindVertexArray(name);
}

bool GLWrapperGLES::IsVertexArray(uint32_t name) { return gl.glIsVertexArray(name) == GL_TRUE; }

// Three caches act separately: the enable bit, the attribute's record and the array buffer
// binding. An attribute that was disabled and returns with an unchanged layout costs only the
// enable call.
void GLWrapperGLES::SetVertexAttrib(int32_t attribute, uint32_t buffer, int32_t kind, int32_t components,
                                    int32_t typeIndex, int32_t stride, uint64_t offset)
{
    const uint32_t bit = 1u << attribute;
    if (!m_Caching || (m_EnabledAttributes & bit) == 0)
    {
        m_EnabledAttributes |= bit;
        gl.glEnableVertexAttribArray(static_cast<GLuint>(attribute));
    }
    // The record holds everything the pointer call depends on, with kind, component count and type
    // merged into one byte. The buffer belongs in it because GL stores the buffer with the
    // attribute: the same layout in another buffer needs a new pointer call.
    const VertexAttribRecord record = {
        offset, stride, buffer,
        static_cast<uint8_t>(GLEnumTablesGLES::AttributeKindCode(kind) |
                             GLEnumTablesGLES::AttributeComponentsCode(components) |
                             GLEnumTablesGLES::AttributeTypeCode(typeIndex))};
    VertexAttribRecord& cached = m_Attributes[static_cast<size_t>(attribute)];
    if (m_Caching && cached == record)
        return;
    cached = record;
    // Must precede the pointer calls, which capture whatever buffer is bound to the array target
    // at that moment. It bypasses the redirection of BindBuffer for the same reason.
    SetBufferBinding(kBufferTargetArray, buffer);
    const GLenum type = m_Tables->VertexType(typeIndex);
    // With a buffer bound, GL reads this pointer as a byte offset into it.
    const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    // 64-bit attributes need a double-precision pointer call OpenGL ES does not have; no vertex
    // layout of this device produces them.
    if (kind == kVertexAttribFloat || kind == kVertexAttribNormalized)
        gl.glVertexAttribPointer(static_cast<GLuint>(attribute), components, type,
                                 kind == kVertexAttribNormalized ? GL_TRUE : GL_FALSE, stride, pointer);
    else if (kind == kVertexAttribInteger)
        gl.glVertexAttribIPointer(static_cast<GLuint>(attribute), components, type, stride, pointer);
}

void GLWrapperGLES::DisableVertexAttrib(int32_t attribute)
{
    const uint32_t bit = 1u << attribute;
    if (m_Caching && (m_EnabledAttributes & bit) == 0)
        return;
    // Only the enable bit is dropped. The record stays, as GL also keeps an attribute's pointer
    // while it is disabled.
    m_EnabledAttributes &= ~bit;
    gl.glDisableVertexAttribArray(static_cast<GLuint>(attribute));
}

void GLWrapperGLES::SetPatchVertices(int32_t count)
{
    if (m_Caching && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    gl.glPatchParameteri(GL_PATCH_VERTICES, count);
}

void GLWrapperGLES::SetStencilState(const StencilStateGLES* state, int32_t reference)
{
    // The state is compared by address, not content, so a state object must not be modified while
    // it is the current one: the change would go unnoticed. The caching flag is not consulted;
    // ResetState forces the next update by clearing the pointer instead.
    if (state == m_StencilState && reference == m_StencilReference)
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    // The functions and operations below are set even when the test is disabled, so that GL
    // matches the whole state object the cache now points to.
    SetCapability(kCapStencilTest, state->desc.enabled != 0);
    const GLuint readMask = state->desc.readMask;
    // Front and back have their own comparison and operations but share the reference, the read
    // mask and the write mask; glStencilMask sets both faces at once.
    gl.glStencilFuncSeparate(GL_FRONT, state->frontCompare, reference, readMask);
    gl.glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
    gl.glStencilFuncSeparate(GL_BACK, state->backCompare, reference, readMask);
    gl.glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    gl.glStencilMask(state->desc.writeMask);
}

void GLWrapperGLES::SetPolygonMode(bool wireframe)
{
    // Polygon mode is a desktop feature, so outside a core profile the request is dropped and the
    // cached value stays unchanged.
    if (!m_Caps->gles.isCoreProfile || (m_Caching && m_Wireframe == wireframe))
        return;
    m_Wireframe = wireframe;
    // GL has separate depth offset switches for filled and line polygons; without this one,
    // wireframe would lose the offset.
    SetCapability(kCapPolygonOffsetLine, wireframe);
    gl.glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
}

void GLWrapperGLES::SetCullMode(int32_t mode)
{
    if (m_Caching && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == kCullOff)
    {
        // Turning culling off leaves the GL face selection as it was. Turning it on again differs
        // from the cached mode, so the face is set anew.
        SetCapability(kCapCullFace, false);
    }
    else if (mode == kCullFront || mode == kCullBack)
    {
        gl.glCullFace(mode == kCullFront ? GL_FRONT : GL_BACK);
        SetCapability(kCapCullFace, true);
    }
}

// The context must be current on the calling thread, since both are recorded as the wrapper's own.
// GL and the cache are set together, because values cached for another context say nothing about
// this one.
void GLWrapperGLES::ResetState(GLContextDataGLES& context)
{
    const GraphicsCaps& caps = *m_Caps;
    const GraphicsCapsGLES& gles = caps.gles;
    // While this is false, the setters below skip their comparison and reach GL even when the
    // cached value happens to match.
    m_Caching = false;

    m_Context = eglGetCurrentContext();
    m_Thread = std::this_thread::get_id();
    // Capabilities not set below count as disabled from here on.
    m_EnabledCapabilities = 0;

    for (int32_t capability : {kCapDepthTest, kCapBlend, kCapStencilTest, kCapPolygonOffsetFill, kCapScissorTest})
        Disable(capability);
    if (gles.hasSRGBWriteControl)
        Disable(kCapFramebufferSRGB);
    Enable(kCapDither);
    // OpenGL ES has no such switch in core, where multisampling simply follows the framebuffer, so
    // only desktop levels enable it.
    if (IsGLCoreLevel(m_Level) && caps.hasMultisampleRenderTexture)
        Enable(kCapMultisample);
    if (gles.forceDesktopContext)
        Enable(kCapTextureCubeMapSeamless);

    // The depth test was disabled above, so GL_NEVER rejects nothing until the test is enabled.
    gl.glDepthFunc(GL_NEVER);
    gl.glDepthMask(GL_FALSE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // One and zero factors with addition let the source replace the destination, so blending would
    // have no visible effect even if enabled.
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.glStencilMask(255);
    // SetStencilState compares against these two whatever the caching flag says, so they are reset
    // to values that make the next real state differ.
    m_StencilState = nullptr;
    m_StencilReference = -1;

    SetCullMode(kCullBack);
    // Clockwise triangles count as front faces, so the back culling set above removes the
    // counter-clockwise ones.
    gl.glFrontFace(GL_CW);
    SetPolygonMode(false);

    const int32_t imageUnits = std::min(caps.maxTextureImageUnits, kMaxCachedTextureUnits);
    // All cached units are marked unknown, including those beyond the driver's limit. With 16
    // image units and 32 cached ones, units 16 to 31 keep kGLNoName, which no real sampler name
    // matches.
    for (TextureUnit& unit : m_Units)
        unit.sampler = kGLNoName;
    if (gles.hasSamplerObjects)
        for (int32_t unit = 0; unit < imageUnits; ++unit)
            BindSampler(unit, 0);

    // Slots of targets this context lacks keep kGLNoName, so they do not pass for a binding of 0.
    // The supported ones are bound to 0 one by one below.
    m_Buffers.fill(kGLNoName);
    SetBufferBinding(kBufferTargetArray, 0);
    SetBufferBinding(kBufferTargetElementArray, 0);
    if (gles.hasQueryBufferObject)
        SetBufferBinding(kBufferTargetQuery, 0);
    if (gles.hasIndirectParameters)
        SetBufferBinding(kBufferTargetParameter, 0);
    if (gles.hasDrawIndirect)
        SetBufferBinding(kBufferTargetDrawIndirect, 0);
    if (gles.hasCopyBuffer)
    {
        SetBufferBinding(kBufferTargetCopyRead, 0);
        SetBufferBinding(kBufferTargetCopyWrite, 0);
    }

    // Marks the whole cache unknown, then binds 0 only where the driver has binding points. With 8
    // cached entries and a limit of 4, indices 0 to 3 become 0 and 4 to 7 stay kGLNoName.
    const auto resetIndexed = [this](uint32_t* cache, int32_t cached, int32_t limit, int32_t targetIndex,
                                     bool exists) {
        for (int32_t index = 0; index < cached; ++index)
            cache[index] = kGLNoName;
        if (exists)
            for (int32_t index = 0; index < std::min(cached, limit); ++index)
                BindIndexedBuffer(cache, cached, targetIndex, index, 0);
    };
    resetIndexed(m_UniformBuffers.data(), kMaxCachedUniformBuffers, gles.maxUniformBufferBindings,
                 kBufferTargetUniform, gles.hasUniformBuffers);
    resetIndexed(m_TransformFeedbackBuffers.data(), kMaxCachedTransformFeedbackBuffers,
                 gles.maxTransformFeedbackBuffers, kBufferTargetTransformFeedback, caps.hasGPUSkinning);
    resetIndexed(m_ShaderStorageBuffers.data(), kMaxCachedShaderStorageBuffers, gles.maxShaderStorageBufferBindings,
                 kBufferTargetShaderStorage, caps.hasComputeShaders);
    resetIndexed(m_AtomicCounterBuffers.data(), kMaxCachedAtomicCounterBuffers, gles.maxAtomicCounterBufferBindings,
                 kBufferTargetAtomicCounter, caps.hasComputeShaders);
    if (caps.hasComputeShaders)
        SetBufferBinding(kBufferTargetDispatchIndirect, 0);

    // Not sent to GL: -1 is no valid count, so the first SetPatchVertices call goes through.
    m_PatchVertices = -1;
    UseProgram(0, false);

    m_ActiveUnit = -1;
    // Counting down leaves unit 0 active: with 32 units the binds run from 31 to 0.
    for (int32_t unit = imageUnits - 1; unit >= 0; --unit)
        BindTextureOnUnit(unit, 0, kTexDim2D);

    // Row length is not part of core OpenGL ES 2.0, where setting it would raise a GL error.
    if (!IsGLES2Level(m_Level))
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means rows without padding. GL's default of 4 would expect a row of three RGB
    // byte pixels, 9 bytes long, to take 12.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Asked of the context because the framebuffer it presents from need not be name 0.
    const uint32_t defaultFramebuffer = context.GetDefaultFramebuffer();
    m_Framebuffers = {kGLNoName, kGLNoName};
    gl.glBindFramebuffer(m_Tables->FramebufferTarget(kFramebufferBindingDraw), defaultFramebuffer);
    m_Framebuffers[kFramebufferBindingDraw] = defaultFramebuffer;
    gl.glBindFramebuffer(m_Tables->FramebufferTarget(kFramebufferBindingRead), 0);
    m_Framebuffers[kFramebufferBindingRead] = 0;
    // When reading has no target of its own, the second bind also replaced the draw framebuffer,
    // so the cache has to record 0 for drawing too.
    if (m_Tables->FramebufferTarget(kFramebufferBindingRead) == GL_FRAMEBUFFER)
        m_Framebuffers[kFramebufferBindingDraw] = 0;

    if (gles.hasES31OrCore)
    {
        // The unknown name keeps the cache from matching. The object is bound before the loop
        // below because attribute enables are stored in the bound vertex array object.
        m_VertexArray = kGLNoName;
        BindVertexArray(context.GetVertexArray());
    }

    // Limited by the driver as well as the cache, since disabling an attribute index beyond the
    // driver's maximum is a GL error.
    const int32_t attributes = std::min(gles.maxVertexAttributes, kMaxCachedVertexAttributes);
    for (int32_t attribute = 0; attribute < attributes; ++attribute)
        gl.glDisableVertexAttribArray(static_cast<GLuint>(attribute));
    m_EnabledAttributes = 0;
    m_Attributes = {};

    // Comes last: from here on the setters compare against the cache, which must by now describe
    // what GL holds.
    m_Caching = true;
}

// Buffer operations of GLWrapperGLES on raw buffer names: each binds through the cached
// BindBuffer and leaves the buffer bound.
#include <cstring>

#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The target a bind of the index reaches (BindBuffer redirects it unless the driver needs each
// kind on its own).
GLenum BoundTargetOf(const GLWrapperGLES& wrapper, int32_t targetIndex)
{
    // This has to choose exactly as BindBuffer does. If the two disagreed, the call after the bind
    // would work on whatever buffer the other target holds.
    const GraphicsCaps& caps = wrapper.GetCaps();
    return wrapper.GetTables().BufferTarget(caps.gles.isMaliCopy ? targetIndex : caps.gles.bufferCopyMode);
}
}  // namespace

// Null data allocates the storage without defining its contents. The caller owns the returned
// name.
uint32_t GLWrapperGLES::CreateBuffer(int32_t targetIndex, int64_t size, const void* data, uint32_t usageHint)
{
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    BindBuffer(name, targetIndex);
    gl.glBufferData(BoundTargetOf(*this, targetIndex), static_cast<GLsizeiptr>(size), data, usageHint);
    return name;
}

// Replaces the whole storage, so the old contents and size are gone even when the new size is
// smaller.
void GLWrapperGLES::BufferData(uint32_t name, int32_t targetIndex, int64_t size, const void* data, uint32_t usageHint)
{
    BindBuffer(name, targetIndex);
    gl.glBufferData(BoundTargetOf(*this, targetIndex), static_cast<GLsizeiptr>(size), data, usageHint);
}

// Writes into existing storage: offset + size must stay within the size given at allocation, or GL
// raises an error and changes nothing.
void GLWrapperGLES::BufferSubData(uint32_t name, int32_t targetIndex, int64_t offset, int64_t size, const void* data)
{
    BindBuffer(name, targetIndex);
    gl.glBufferSubData(BoundTargetOf(*this, targetIndex), static_cast<GLintptr>(offset),
                       static_cast<GLsizeiptr>(size), data);
}

// Returns null when GL refuses the mapping, so callers must test the pointer before writing.
void* GLWrapperGLES::MapBufferRange(uint32_t name, int32_t targetIndex, int64_t offset, int64_t length,
                                    uint32_t access)
{
    BindBuffer(name, targetIndex);
    return gl.glMapBufferRange(BoundTargetOf(*this, targetIndex), static_cast<GLintptr>(offset),
                               static_cast<GLsizeiptr>(length), access);
}

void GLWrapperGLES::UnmapBuffer(uint32_t name, int32_t targetIndex)
{
    // Other buffers may have been bound since the mapping, so the buffer is bound again before the
    // unmap.
    BindBuffer(name, targetIndex);
    gl.glUnmapBuffer(BoundTargetOf(*this, targetIndex));
}

// The offset counts from the start of the mapped range, not of the buffer. GL accepts the flush
// only for a range mapped with GL_MAP_FLUSH_EXPLICIT_BIT.
void GLWrapperGLES::FlushMappedBufferRange(uint32_t name, int32_t targetIndex, int64_t offset, int64_t length)
{
    BindBuffer(name, targetIndex);
    gl.glFlushMappedBufferRange(BoundTargetOf(*this, targetIndex), static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(length));
}

void GLWrapperGLES::CopyBufferSubData(uint32_t source, uint32_t destination, int64_t sourceOffset,
                                      int64_t destinationOffset, int64_t size)
{
    BindBuffer(destination, kBufferTargetCopyWrite);
    // The source is set on the copy-read target directly. BindBuffer may redirect to one shared
    // target, where the source would displace the destination just bound.
    SetBufferBinding(kBufferTargetCopyRead, source);
    gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, BoundTargetOf(*this, kBufferTargetCopyWrite),
                           static_cast<GLintptr>(sourceOffset), static_cast<GLintptr>(destinationOffset),
                           static_cast<GLsizeiptr>(size));
}

void GLWrapperGLES::ClearBuffer(uint32_t name, int32_t targetIndex)
{
    const uint32_t zero = 0;
    BindBuffer(name, targetIndex);
    // A single 32-bit zero is the pattern, which GL repeats over the whole buffer.
    gl.glClearBufferData(BoundTargetOf(*this, targetIndex), GL_R32UI, GL_RED, GL_UNSIGNED_INT, &zero);
}

// Clears on the GPU where the device can, otherwise by mapping the range and writing zeros. With
// neither ability the call does nothing.
void GLWrapperGLES::ClearBufferRange(uint32_t name, int32_t targetIndex, int64_t offset, int64_t size)
{
    const GraphicsCapsGLES& gles = m_Caps->gles;
    if (gles.hasClearBufferObject)
    {
        const uint32_t zero = 0;
        BindBuffer(name, targetIndex);
        gl.glClearBufferSubData(BoundTargetOf(*this, targetIndex), GL_R32UI, static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(size), GL_RED, GL_UNSIGNED_INT, &zero);
        return;
    }
    // Mapping a range of length zero is a GL error, so an empty range ends here.
    if (!gles.hasMapBufferRange || size <= 0)
        return;
    void* mapped = MapBufferRange(name, targetIndex, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // A failed mapping leaves nothing to write to or unmap.
    if (!mapped)
        return;
    // Whole 32-bit words, as the clear with GL_R32UI would write them.
    std::memset(mapped, 0, static_cast<size_t>(size / 4 * 4));
    UnmapBuffer(name, targetIndex);
}

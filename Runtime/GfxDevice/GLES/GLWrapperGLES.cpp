/*
 * Loads GL entry points into the `gl` table and answers basic queries about the context. Init
 * drives the sequence: core functions come from the library by name, the driver's extension list
 * is read through them, and ApplyFallbacks then uses that list to fill empty slots with extension
 * functions. Capability detection and the enum tables follow, since they work on a loaded table.
 * The level stored in m_Level decides how extensions are listed, so it is set before anything asks
 * for them. A slot left null means the function was not found, and the query methods check for
 * that before calling.
 */
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <type_traits>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/GfxDevice/GLES/GLCapsGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Not an owner: Init stores the wrapper here and the destructor clears it.
GLWrapperGLES* g_ActiveGLWrapper = nullptr;

// Built from the same macro list that names the functions, so an index here follows the order of
// that list.
constexpr const char* kGLFunctionNames[] = {
#define KV_GLES_SLOT_NAME(name, type) #name,
    KV_GLES_ALL_FUNCTIONS(KV_GLES_SLOT_NAME)
#undef KV_GLES_SLOT_NAME
};

// The OpenGL ES library, opened once for the life of the process.
void* GLESLibrary()
{
    static void* library = nullptr;
    static std::once_flag opened;
    // call_once lets several threads arrive together and also makes a failure final: if dlopen
    // returns null, later lookups return null without trying again.
    std::call_once(opened, [] { library = dlopen("libGLESv2.so.2", RTLD_LAZY | RTLD_LOCAL); });
    return library;
}

// Unlike eglGetProcAddress, dlsym gives null for a name the library does not export, so a null
// slot can be read as a missing function.
void* LookUpCoreFunction(const char* name)
{
    void* library = GLESLibrary();
    return library ? dlsym(library, name) : nullptr;
}

// The extension that defines each suffixed function the fallbacks try. EGL answers any name
// with a stub, so a suffixed name is asked for only when the driver lists its extension; a name
// no extension defines (an "fv" patch parameter, an EXT unmap) is never found.
struct ExtensionFunction
{
    const char* function;
    const char* extension;
};
// ApplyFallbacks can find a suffixed function only if its exact name has a row here, so a new
// suffixed fallback needs one too. The first matching row decides the extension.
constexpr ExtensionFunction kExtensionFunctions[] = {
    {"glPatchParameteriOES", "GL_OES_tessellation_shader"},
    {"glPatchParameteriEXT", "GL_EXT_tessellation_shader"},
    {"glBufferStorageEXT", "GL_EXT_buffer_storage"},
    {"glRenderbufferStorageMultisampleEXT", "GL_EXT_multisampled_render_to_texture"},
    {"glFramebufferTexture2DMultisampleEXT", "GL_EXT_multisampled_render_to_texture"},
    {"glRenderbufferStorageMultisampleIMG", "GL_IMG_multisampled_render_to_texture"},
    {"glFramebufferTexture2DMultisampleIMG", "GL_IMG_multisampled_render_to_texture"},
    {"glRenderbufferStorageMultisampleAPPLE", "GL_APPLE_framebuffer_multisample"},
    {"glResolveMultisampleFramebufferAPPLE", "GL_APPLE_framebuffer_multisample"},
    {"glRenderbufferStorageMultisampleNV", "GL_NV_framebuffer_multisample"},
    {"glDebugMessageControlKHR", "GL_KHR_debug"},
    {"glDebugMessageCallbackKHR", "GL_KHR_debug"},
    {"glDebugMessageInsertKHR", "GL_KHR_debug"},
    {"glObjectLabelKHR", "GL_KHR_debug"},
    {"glGetObjectLabelKHR", "GL_KHR_debug"},
    {"glPushDebugGroupKHR", "GL_KHR_debug"},
    {"glPopDebugGroupKHR", "GL_KHR_debug"},
    {"glDebugMessageControlARB", "GL_ARB_debug_output"},
    {"glDebugMessageCallbackARB", "GL_ARB_debug_output"},
    {"glDebugMessageInsertARB", "GL_ARB_debug_output"},
    {"glPushGroupMarkerEXT", "GL_EXT_debug_marker"},
    {"glPopGroupMarkerEXT", "GL_EXT_debug_marker"},
    {"glLabelObjectEXT", "GL_EXT_debug_label"},
    {"glGetObjectLabelEXT", "GL_EXT_debug_label"},
    {"glGenQueriesEXT", "GL_EXT_disjoint_timer_query"},
    {"glDeleteQueriesEXT", "GL_EXT_disjoint_timer_query"},
    {"glBeginQueryEXT", "GL_EXT_disjoint_timer_query"},
    {"glEndQueryEXT", "GL_EXT_disjoint_timer_query"},
    {"glQueryCounterEXT", "GL_EXT_disjoint_timer_query"},
    {"glGetQueryObjectui64vEXT", "GL_EXT_disjoint_timer_query"},
    {"glGetQueryObjectuivEXT", "GL_EXT_disjoint_timer_query"},
    {"glQueryCounterNV", "GL_NV_timer_query"},
    {"glGetQueryObjectui64vNV", "GL_NV_timer_query"},
    {"glTexImage3DOES", "GL_OES_texture_3D"},
    {"glTexSubImage3DOES", "GL_OES_texture_3D"},
    {"glBindVertexArrayOES", "GL_OES_vertex_array_object"},
    {"glDeleteVertexArraysOES", "GL_OES_vertex_array_object"},
    {"glGenVertexArraysOES", "GL_OES_vertex_array_object"},
    {"glDrawBuffersEXT", "GL_EXT_draw_buffers"},
    {"glDrawBuffersNV", "GL_NV_draw_buffers"},
    {"glReadBufferNV", "GL_NV_read_buffer"},
    {"glBlitFramebufferNV", "GL_NV_framebuffer_blit"},
    {"glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer"},
    {"glMapBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {"glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {"glUnmapBufferOES", "GL_OES_mapbuffer"},
    {"glMapBufferOES", "GL_OES_mapbuffer"},
    {"glGetProgramBinaryOES", "GL_OES_get_program_binary"},
    {"glProgramBinaryOES", "GL_OES_get_program_binary"},
    {"glDrawElementsBaseVertexOES", "GL_OES_draw_elements_base_vertex"},
    {"glDrawElementsInstancedBaseVertexOES", "GL_OES_draw_elements_base_vertex"},
    {"glDrawElementsBaseVertexEXT", "GL_EXT_draw_elements_base_vertex"},
    {"glDrawElementsInstancedBaseVertexEXT", "GL_EXT_draw_elements_base_vertex"},
    {"glTexPageCommitmentARB", "GL_ARB_sparse_texture"},
    {"glTexPageCommitmentEXT", "GL_EXT_sparse_texture"},
    {"glTexStorage2DEXT", "GL_EXT_texture_storage"},
    {"glTexStorage3DEXT", "GL_EXT_texture_storage"},
    {"glBlendBarrierKHR", "GL_KHR_blend_equation_advanced"},
    {"glBlendBarrierNV", "GL_NV_blend_equation_advanced"},
};

// Null means that no row names the function, which the caller treats as not found.
const char* ExtensionOfFunction(const char* function)
{
    for (const ExtensionFunction& entry : kExtensionFunctions)
        if (std::strcmp(entry.function, function) == 0)
            return entry.extension;
    return nullptr;
}

// Compares the end of the name, case included: "glQueryCounterNV" has 16 characters, so the test
// for "NV" starts at 14 and matches, while "glQueryCounter" matches no suffix.
bool IsSuffixedName(const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* suffix : {"OES", "EXT", "KHR", "ARB", "NV", "IMG", "APPLE"})
    {
        const size_t suffixLength = std::strlen(suffix);
        // The length test comes first because a shorter name would put the pointer before the
        // start of the string.
        if (length > suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0)
            return true;
    }
    return false;
}
}  // namespace

// An index past the end gives null instead of reading outside the array.
const char* GetGLFunctionName(uint32_t index)
{
    return index < kGLFunctionCountGLES ? kGLFunctionNames[index] : nullptr;
}

GLWrapperGLES* GetActiveGLWrapper() { return g_ActiveGLWrapper; }

// m_OwnedTables is declared before m_Tables, so it already holds the object when get() runs;
// swapping the members would break this. Caching starts off because the cleared values have not
// been compared with the context. m_Caps stays null until Init, so GetCaps must not be used before
// it.
GLWrapperGLES::GLWrapperGLES() : m_OwnedTables(std::make_unique<GLEnumTablesGLES>()), m_Tables(m_OwnedTables.get())
{
    ClearStateCaches();
    m_Context = eglGetCurrentContext();
    m_Thread = std::this_thread::get_id();
    m_Caching = false;
}

GLWrapperGLES::~GLWrapperGLES()
{
    // Another wrapper may have become active since this one's Init, and its pointer must survive.
    if (g_ActiveGLWrapper == this)
        g_ActiveGLWrapper = nullptr;
}

// Writes the cached values and makes no GL call, so while caching is on it may run only if the
// context really is in this state.
void GLWrapperGLES::ClearStateCaches()
{
    m_Program = 0;
    m_DrawsPatches = false;
    m_Framebuffers = {};
    m_Buffers.fill(0);
    m_UniformBuffers.fill(0);
    m_TransformFeedbackBuffers.fill(0);
    m_ShaderStorageBuffers.fill(0);
    m_AtomicCounterBuffers.fill(0);
    m_Attributes = {};
    m_EnabledAttributes = 0;
    m_EnabledCapabilities = 0;
    m_CullMode = kCullBack;
    m_Wireframe = false;
    m_ActiveUnit = 0;
    // Each unit starts with texture 0, the 2D dimension and sampler 0.
    m_Units.fill(TextureUnit{0, kTexDim2D, 0});
}

// The order matters: detection calls GL through the entry points, and the render-texture check
// runs after the tables are filled. Context and thread are taken again because the constructor may
// have run elsewhere or with no context current.
void GLWrapperGLES::Init(int32_t level, GraphicsCaps& caps)
{
    m_Context = eglGetCurrentContext();
    m_Thread = std::this_thread::get_id();
    g_ActiveGLWrapper = this;
    m_Caps = &caps;
    caps.gles.glLevel = level;
    LoadEntryPoints(level);
    DetectGLESCaps(*this, caps, level);
    // Stored again after detection, which may have changed the level; LoadEntryPoints set it to
    // the requested one.
    m_Level = level;
    m_OwnedTables->Init(caps, level);
    DetectRenderTextureFormats(*this, caps);
}

void GLWrapperGLES::LoadEntryPoints(int32_t level)
{
    // GetExtensionString and QueryExtension choose their method by m_Level, so it must be set
    // before either runs.
    m_Level = level;
    // Emptying the table matters on a reload: fallbacks write mostly to null slots, so pointers
    // from an earlier load would otherwise block them.
    gl = {};
// One name serves as both the table field and the string looked up, so the two cannot drift apart.
#define KV_GLES_LOAD_CORE(name, type) gl.name = reinterpret_cast<type>(LookUpCoreFunction(#name));
    KV_GLES_CORE_FUNCTIONS(KV_GLES_LOAD_CORE)
#undef KV_GLES_LOAD_CORE
    m_DriverExtensions = gl.glGetString ? GetExtensionString() : std::string();
    ApplyFallbacks(level);
}

// Fills gaps left by the core load. For a given slot the order of the calls is the order of
// preference, because the first function found stays.
void GLWrapperGLES::ApplyFallbacks(int32_t level)
{
    // A suffixed name is found only when the driver's own list holds its extension; an unsuffixed
    // one comes from the library.
    const auto find = [this](const char* name) -> void* {
        if (!IsSuffixedName(name))
            return LookUpCoreFunction(name);
        const char* extension = ExtensionOfFunction(name);
        if (!extension || !HasGLExtension(m_DriverExtensions.c_str(), extension))
            return nullptr;
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    };
    // Keeps a pointer that is already there and leaves the slot null when nothing is found, so
    // calls for one slot can be chained.
    const auto fill = [&find](auto& slot, const char* name) {
        if (slot)
            return;
        if (void* function = find(name))
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(function);
    };
    // Overrides a pointer already loaded, but keeps it when the new name is not found.
    const auto replace = [&find](auto& slot, const char* name) {
        if (void* function = find(name))
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(function);
    };

    fill(gl.glPatchParameteri, "glPatchParameteriOES");
    fill(gl.glPatchParameteri, "glPatchParameteriEXT");
    fill(gl.glPatchParameterfv, "glPatchParameterfvOES");
    fill(gl.glPatchParameterfv, "glPatchParameterfvEXT");
    fill(gl.glBufferStorage, "glBufferStorage");
    fill(gl.glBufferStorage, "glBufferStorageEXT");
    // Here the extension wins over the core function, so a driver that lists
    // GL_EXT_multisampled_render_to_texture uses its version even when the library exports the
    // core one. The IMG, APPLE and NV calls below act just on a slot still empty.
    replace(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    fill(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    fill(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    fill(gl.glResolveMultisampleFramebuffer, "glResolveMultisampleFramebufferAPPLE");
    fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // Appends the suffix to seven base names, so "KHR" turns glObjectLabel into glObjectLabelKHR.
    // The temporary string lives until its fill call returns, which keeps the c_str pointer valid
    // for the lookup.
    const auto fillDebug = [&fill, this](const char* suffix) {
        const auto named = [suffix](const char* base) { return std::string(base) + suffix; };
        fill(gl.glDebugMessageControl, named("glDebugMessageControl").c_str());
        fill(gl.glDebugMessageCallback, named("glDebugMessageCallback").c_str());
        fill(gl.glDebugMessageInsert, named("glDebugMessageInsert").c_str());
        fill(gl.glObjectLabel, named("glObjectLabel").c_str());
        fill(gl.glGetObjectLabel, named("glGetObjectLabel").c_str());
        fill(gl.glPushDebugGroup, named("glPushDebugGroup").c_str());
        fill(gl.glPopDebugGroup, named("glPopDebugGroup").c_str());
    };
    if (IsGLESLevel(level))
        fillDebug("KHR");
    if (IsGLCoreLevel(level))
        fillDebug("");
    // Covers just control, callback and insert, for slots the calls above left empty on either
    // kind of level.
    fill(gl.glDebugMessageControl, "glDebugMessageControlARB");
    fill(gl.glDebugMessageCallback, "glDebugMessageCallbackARB");
    fill(gl.glDebugMessageInsert, "glDebugMessageInsertARB");

    fill(gl.glPushGroupMarker, "glPushGroupMarkerEXT");
    fill(gl.glPopGroupMarker, "glPopGroupMarkerEXT");
    fill(gl.glLabelObject, "glLabelObjectEXT");
    fill(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");

    fill(gl.glGenQueries, "glGenQueriesEXT");
    fill(gl.glDeleteQueries, "glDeleteQueriesEXT");
    fill(gl.glBeginQuery, "glBeginQueryEXT");
    fill(gl.glEndQuery, "glEndQueryEXT");
    fill(gl.glQueryCounter, "glQueryCounterEXT");
    fill(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    fill(gl.glGetQueryObjectuiv, "glGetQueryObjectuivEXT");
    fill(gl.glGenQueries, "glGenQueriesEXT");
    fill(gl.glDeleteQueries, "glDeleteQueriesEXT");
    // Reached with an empty slot only if neither the core function nor the EXT one was found.
    fill(gl.glQueryCounter, "glQueryCounterNV");
    fill(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    // The rest only where the context lists the extension (never with "-no-extensions").
    if (QueryExtension("GL_OES_texture_3D"))
    {
        fill(gl.glTexImage3D, "glTexImage3DOES");
        fill(gl.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (QueryExtension("GL_OES_vertex_array_object"))
    {
        fill(gl.glBindVertexArray, "glBindVertexArrayOES");
        fill(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        fill(gl.glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (QueryExtension("GL_EXT_disjoint_timer_query"))
        fill(gl.glGenQueries, "glGenQueriesEXT");
    // The NV variant is considered only when the EXT extension is not listed, not when its
    // function fails to load.
    if (QueryExtension("GL_EXT_draw_buffers"))
        fill(gl.glDrawBuffers, "glDrawBuffersEXT");
    else if (QueryExtension("GL_NV_draw_buffers"))
        fill(gl.glDrawBuffers, "glDrawBuffersNV");
    if (QueryExtension("GL_NV_read_buffer"))
        fill(gl.glReadBuffer, "glReadBufferNV");
    if (QueryExtension("GL_NV_framebuffer_blit"))
        fill(gl.glBlitFramebuffer, "glBlitFramebufferNV");
    // glDiscardFramebufferEXT takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it can share the slot.
    if (QueryExtension("GL_EXT_discard_framebuffer"))
        fill(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (QueryExtension("GL_EXT_map_buffer_range"))
    {
        fill(gl.glMapBufferRange, "glMapBufferRangeEXT");
        fill(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // This name belongs to GL_OES_mapbuffer in the table above, so the slot is filled only if
        // the driver lists that extension as well.
        fill(gl.glUnmapBuffer, "glUnmapBufferOES");
        fill(gl.glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (QueryExtension("GL_OES_map_buffer"))
    {
        fill(gl.glMapBuffer, "glMapBufferOES");
        fill(gl.glUnmapBuffer, "glUnmapBufferOES");
    }
    if (QueryExtension("GL_OES_get_program_binary"))
    {
        fill(gl.glGetProgramBinary, "glGetProgramBinaryOES");
        fill(gl.glProgramBinary, "glProgramBinaryOES");
    }
    if (QueryExtension("GL_OES_draw_elements_base_vertex"))
    {
        fill(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        fill(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (QueryExtension("GL_EXT_draw_elements_base_vertex"))
    {
        fill(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        fill(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    // Both variants feed one slot, with ARB preferred whenever it is listed.
    if (QueryExtension("GL_ARB_sparse_texture"))
        fill(gl.glTexPageCommitment, "glTexPageCommitmentARB");
    else if (QueryExtension("GL_EXT_sparse_texture"))
        fill(gl.glTexPageCommitment, "glTexPageCommitmentEXT");
    if (QueryExtension("GL_EXT_texture_storage"))
    {
        fill(gl.glTexStorage2D, "glTexStorage2DEXT");
        fill(gl.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (QueryExtension("GL_KHR_blend_equation_advanced"))
        fill(gl.glBlendBarrier, "glBlendBarrierKHR");
    else if (QueryExtension("GL_NV_blend_equation_advanced"))
        fill(gl.glBlendBarrier, "glBlendBarrierNV");
}

// Asks GL anew on each call and keeps no result, so it needs the context current and is better
// suited to setup than to per-frame code.
bool GLWrapperGLES::QueryExtension(const char* name) const
{
    if (HasCommandLineArgument("no-extensions") || !gl.glGetString)
        return false;
    if (IsGLES2Level(m_Level))
    {
        // Only the first occurrence counts, as the ES 2.0 string search always did.
        const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        const char* found = extensions ? std::strstr(extensions, name) : nullptr;
        if (!found)
            return false;
        // The match must end at a space or at the end of the list: "GL_EXT_draw_buffers" found
        // inside "GL_EXT_draw_buffers_indexed" is followed by '_' and gives false. The index
        // reaches the terminator at most.
        const char after = found[std::strlen(name)];
        return after == ' ' || after == '\0';
    }
    if (!gl.glGetStringi)
        return false;
    // The count is 0 when GL does not answer, so the loop is skipped and the result is false.
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// The result is a copy, so it stays valid after the context changes. ES 2.0 has a single string to
// copy; other levels need one glGetStringi call per name and return an empty string without that
// function.
std::string GLWrapperGLES::GetExtensionString() const
{
    if (IsGLES2Level(m_Level))
        return GetString(3);
    std::string extensions;
    if (!gl.glGetStringi)
        return extensions;
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        extensions += ' ';
        // A null name adds nothing after its space, so the rest of the list is still collected.
        extensions += extension ? extension : "";
    }
    return extensions;
}

// Works by adding to GL_VENDOR, as the four enums are consecutive, so the index must be 0 to 3.
// The text belongs to GL and must not be freed.
const char* GLWrapperGLES::GetString(int32_t index) const
{
    const GLubyte* text = gl.glGetString ? gl.glGetString(static_cast<GLenum>(GL_VENDOR + index)) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Flushing hands the queued commands over and returns, while finishing blocks until GL has
// completed them. Neither slot is checked for null, so the entry points must be loaded first.
void GLWrapperGLES::Submit(int32_t kind)
{
    if (kind == 0)
        gl.glFlush();
    else if (kind == 1)
        gl.glFinish();
}

int32_t GLWrapperGLES::GetInteger(uint32_t parameter) const
{
    // GL leaves the output alone when it rejects a parameter, so this start value becomes the
    // answer. There is room for one integer only: a parameter such as GL_VIEWPORT, which writes
    // four, must not be passed.
    GLint value = 0;
    if (gl.glGetIntegerv)
        gl.glGetIntegerv(parameter, &value);
    return value;
}

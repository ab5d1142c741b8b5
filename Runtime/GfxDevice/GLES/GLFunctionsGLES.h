/*
 * Generates a struct of typed function pointers and a matching zero-based enum by expanding one
 * list of name and type pairs twice. The enum takes the name of each pair, the struct takes both,
 * and because the order is shared, an index and a member at the same position mean the same GL
 * function. The name lookup at the end accepts those same indices. A new table starts with all its
 * pointers null, so it has to be filled before the first GL call, and a slot that a driver may
 * lack has to be tested before it is called.
 */
#pragma once
// The table of OpenGL ES entry points every GL call of the OpenGL ES layer goes through. One slot
// per function, named after the GL function it holds (an extension's function is stored in the
// slot of the function it stands in for); a function the driver does not have stays null. The
// slots are listed once, in X-macro form, so that the loader, the slot indices and the counting
// shim of the tests all follow the same list.
//
// Entry points: one slot per function, listed once as an X-macro, so the loader, the slot indices
// and the counting shim follow the same list. Core names come from dlsym on an explicitly opened
// libGLESv2.so.2; a suffixed name of a fallback through eglGetProcAddress only when the driver's
// own list holds the one extension that defines it (Mesa answers any name with a stub, so an
// ungated lookup would fill functions that do not exist). The unconditional fallbacks read the
// driver's list; the conditional ones also ask QueryExtension, which "-no-extensions" turns off. On
// llvmpipe the desktop-only slots stay null, the query-counter slots take the EXT functions, no
// multisampled-render-to-texture fallback is found.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <cstdint>

// Desktop functions the OpenGL ES headers do not declare.
using PfnPatchParameterfv = void (*)(GLenum pname, const GLfloat* values);
using PfnDrawBuffer = void (*)(GLenum buffer);
using PfnPolygonMode = void (*)(GLenum face, GLenum mode);
using PfnClearDepth = void (*)(double depth);
using PfnClearBufferData = void (*)(GLenum target, GLenum internalFormat, GLenum format, GLenum type, const void* data);
using PfnClearBufferSubData = void (*)(GLenum target, GLenum internalFormat, GLintptr offset, GLsizeiptr size,
                                       GLenum format, GLenum type, const void* data);

// Slots looked up by their core name, in lookup order.
#define KV_GLES_CORE_FUNCTIONS(X) \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(glAttachShader, PFNGLATTACHSHADERPROC) \
    X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    X(glBindBuffer, PFNGLBINDBUFFERPROC) \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(glBindTexture, PFNGLBINDTEXTUREPROC) \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC) \
    X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
    X(glBufferData, PFNGLBUFFERDATAPROC) \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC) \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(glClear, PFNGLCLEARPROC) \
    X(glClearColor, PFNGLCLEARCOLORPROC) \
    X(glClearDepthf, PFNGLCLEARDEPTHFPROC) \
    X(glClearStencil, PFNGLCLEARSTENCILPROC) \
    X(glColorMask, PFNGLCOLORMASKPROC) \
    X(glCompileShader, PFNGLCOMPILESHADERPROC) \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC) \
    X(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC) \
    X(glCopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC) \
    X(glCopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC) \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(glCreateShader, PFNGLCREATESHADERPROC) \
    X(glCullFace, PFNGLCULLFACEPROC) \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
    X(glDeleteShader, PFNGLDELETESHADERPROC) \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC) \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC) \
    X(glDepthMask, PFNGLDEPTHMASKPROC) \
    X(glDisable, PFNGLDISABLEPROC) \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC) \
    X(glDrawElements, PFNGLDRAWELEMENTSPROC) \
    X(glIsEnabled, PFNGLISENABLEDPROC) \
    X(glEnable, PFNGLENABLEPROC) \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(glFinish, PFNGLFINISHPROC) \
    X(glFlush, PFNGLFLUSHPROC) \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(glFrontFace, PFNGLFRONTFACEPROC) \
    X(glGenBuffers, PFNGLGENBUFFERSPROC) \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(glGenTextures, PFNGLGENTEXTURESPROC) \
    X(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC) \
    X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC) \
    X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    X(glGetError, PFNGLGETERRORPROC) \
    X(glGetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC) \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC) \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    X(glValidateProgram, PFNGLVALIDATEPROGRAMPROC) \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC) \
    X(glGetShaderSource, PFNGLGETSHADERSOURCEPROC) \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    X(glGetShaderPrecisionFormat, PFNGLGETSHADERPRECISIONFORMATPROC) \
    X(glGetString, PFNGLGETSTRINGPROC) \
    X(glGetTexParameteriv, PFNGLGETTEXPARAMETERIVPROC) \
    X(glGetUniformiv, PFNGLGETUNIFORMIVPROC) \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(glGetVertexAttribfv, PFNGLGETVERTEXATTRIBFVPROC) \
    X(glGetVertexAttribiv, PFNGLGETVERTEXATTRIBIVPROC) \
    X(glGetVertexAttribPointerv, PFNGLGETVERTEXATTRIBPOINTERVPROC) \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC) \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC) \
    X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    X(glReadPixels, PFNGLREADPIXELSPROC) \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
    X(glScissor, PFNGLSCISSORPROC) \
    X(glShaderSource, PFNGLSHADERSOURCEPROC) \
    X(glStencilFunc, PFNGLSTENCILFUNCPROC) \
    X(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC) \
    X(glStencilMask, PFNGLSTENCILMASKPROC) \
    X(glStencilOp, PFNGLSTENCILOPPROC) \
    X(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC) \
    X(glTexParameterf, PFNGLTEXPARAMETERFPROC) \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC) \
    X(glTexParameteriv, PFNGLTEXPARAMETERIVPROC) \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
    X(glUniform1fv, PFNGLUNIFORM1FVPROC) \
    X(glUniform1i, PFNGLUNIFORM1IPROC) \
    X(glUniform1iv, PFNGLUNIFORM1IVPROC) \
    X(glUniform2fv, PFNGLUNIFORM2FVPROC) \
    X(glUniform2iv, PFNGLUNIFORM2IVPROC) \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC) \
    X(glUniform3iv, PFNGLUNIFORM3IVPROC) \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC) \
    X(glUniform4iv, PFNGLUNIFORM4IVPROC) \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    X(glUseProgram, PFNGLUSEPROGRAMPROC) \
    X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC) \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(glViewport, PFNGLVIEWPORTPROC) \
    X(glGenQueries, PFNGLGENQUERIESPROC) \
    X(glDeleteQueries, PFNGLDELETEQUERIESPROC) \
    X(glBeginQuery, PFNGLBEGINQUERYPROC) \
    X(glEndQuery, PFNGLENDQUERYPROC) \
    X(glGetQueryObjectuiv, PFNGLGETQUERYOBJECTUIVPROC) \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    X(glIsVertexArray, PFNGLISVERTEXARRAYPROC) \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    X(glBeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC) \
    X(glEndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC) \
    X(glTransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC) \
    X(glBindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC) \
    X(glDeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC) \
    X(glGenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC) \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC) \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) \
    X(glTexStorage2D, PFNGLTEXSTORAGE2DPROC) \
    X(glTexStorage3D, PFNGLTEXSTORAGE3DPROC) \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    X(glGetStringi, PFNGLGETSTRINGIPROC) \
    X(glGetIntegeri_v, PFNGLGETINTEGERI_VPROC) \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    X(glFlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC) \
    X(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC) \
    X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC) \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC) \
    X(glCopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC) \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC) \
    X(glReadBuffer, PFNGLREADBUFFERPROC) \
    X(glBindBufferBase, PFNGLBINDBUFFERBASEPROC) \
    X(glGetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC) \
    X(glGetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC) \
    X(glGetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC) \
    X(glGetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC) \
    X(glUniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC) \
    X(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC) \
    X(glGetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    X(glProgramBinary, PFNGLPROGRAMBINARYPROC) \
    X(glProgramParameteri, PFNGLPROGRAMPARAMETERIPROC) \
    X(glGenSamplers, PFNGLGENSAMPLERSPROC) \
    X(glDeleteSamplers, PFNGLDELETESAMPLERSPROC) \
    X(glBindSampler, PFNGLBINDSAMPLERPROC) \
    X(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC) \
    X(glGetInternalformativ, PFNGLGETINTERNALFORMATIVPROC) \
    X(glFenceSync, PFNGLFENCESYNCPROC) \
    X(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC) \
    X(glDeleteSync, PFNGLDELETESYNCPROC) \
    X(glProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC) \
    X(glProgramUniform1iv, PFNGLPROGRAMUNIFORM1IVPROC) \
    X(glProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC) \
    X(glProgramUniform2iv, PFNGLPROGRAMUNIFORM2IVPROC) \
    X(glProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC) \
    X(glProgramUniform3iv, PFNGLPROGRAMUNIFORM3IVPROC) \
    X(glProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC) \
    X(glProgramUniform4iv, PFNGLPROGRAMUNIFORM4IVPROC) \
    X(glProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC) \
    X(glProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC) \
    X(glProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC) \
    X(glProgramUniformMatrix2x3fv, PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC) \
    X(glProgramUniformMatrix3x2fv, PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC) \
    X(glProgramUniformMatrix2x4fv, PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC) \
    X(glProgramUniformMatrix4x2fv, PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC) \
    X(glProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC) \
    X(glProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC) \
    X(glProgramUniform1uiv, PFNGLPROGRAMUNIFORM1UIVPROC) \
    X(glProgramUniform2uiv, PFNGLPROGRAMUNIFORM2UIVPROC) \
    X(glProgramUniform3uiv, PFNGLPROGRAMUNIFORM3UIVPROC) \
    X(glProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC) \
    X(glBindImageTexture, PFNGLBINDIMAGETEXTUREPROC) \
    X(glDispatchCompute, PFNGLDISPATCHCOMPUTEPROC) \
    X(glGetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC) \
    X(glGetProgramResourceName, PFNGLGETPROGRAMRESOURCENAMEPROC) \
    X(glGetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC) \
    X(glDrawArraysIndirect, PFNGLDRAWARRAYSINDIRECTPROC) \
    X(glMemoryBarrier, PFNGLMEMORYBARRIERPROC) \
    X(glTexStorage2DMultisample, PFNGLTEXSTORAGE2DMULTISAMPLEPROC) \
    X(glPatchParameteri, PFNGLPATCHPARAMETERIPROC) \
    X(glPatchParameterfv, PfnPatchParameterfv) \
    X(glQueryCounter, PFNGLQUERYCOUNTEREXTPROC) \
    X(glGetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VEXTPROC) \
    X(glDrawBuffer, PfnDrawBuffer) \
    X(glPolygonMode, PfnPolygonMode) \
    X(glClearDepth, PfnClearDepth) \
    X(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC) \
    X(glDrawElementsInstancedBaseVertex, PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC) \
    X(glClearBufferData, PfnClearBufferData) \
    X(glClearBufferSubData, PfnClearBufferSubData)

// Slots without a core name, filled only by the extension fallbacks.
#define KV_GLES_EXTENSION_ONLY_FUNCTIONS(X) \
    X(glBufferStorage, PFNGLBUFFERSTORAGEEXTPROC) \
    X(glFramebufferTexture2DMultisample, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC) \
    X(glResolveMultisampleFramebuffer, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC) \
    X(glDebugMessageControl, PFNGLDEBUGMESSAGECONTROLPROC) \
    X(glDebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKPROC) \
    X(glDebugMessageInsert, PFNGLDEBUGMESSAGEINSERTPROC) \
    X(glObjectLabel, PFNGLOBJECTLABELPROC) \
    X(glGetObjectLabel, PFNGLGETOBJECTLABELPROC) \
    X(glPushDebugGroup, PFNGLPUSHDEBUGGROUPPROC) \
    X(glPopDebugGroup, PFNGLPOPDEBUGGROUPPROC) \
    X(glPushGroupMarker, PFNGLPUSHGROUPMARKEREXTPROC) \
    X(glPopGroupMarker, PFNGLPOPGROUPMARKEREXTPROC) \
    X(glLabelObject, PFNGLLABELOBJECTEXTPROC) \
    X(glGetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC) \
    X(glMapBuffer, PFNGLMAPBUFFEROESPROC) \
    X(glTexPageCommitment, PFNGLTEXPAGECOMMITMENTEXTPROC) \
    X(glBlendBarrier, PFNGLBLENDBARRIERPROC)

// Joins the two lists with the core names first, so the first extension-only slot,
// glBufferStorage, follows directly after glClearBufferSubData. X is the name of a macro taking a
// name and a type; it is passed on without parentheses and is expanded only where a list writes
// X(...). The lists put no separator between entries, so X must supply its own comma or semicolon.
// A function may stand in only one of the two lists: a repeated name would declare the same
// enumerator and the same struct member twice, which does not compile.
#define KV_GLES_ALL_FUNCTIONS(X) KV_GLES_CORE_FUNCTIONS(X) KV_GLES_EXTENSION_ONLY_FUNCTIONS(X)

// The index of each slot, for per-function counts.
enum GLFunctionIndexGLES : uint32_t
{
// Pastes the slot name onto the prefix and ignores the type, so X(glActiveTexture, ...) becomes
// kGLFunction_glActiveTexture followed by a comma. The prefix is needed because the GL headers can
// declare functions with the bare names, and an unscoped enumerator called glActiveTexture would
// clash with such a declaration in the same scope. The comma belongs to the helper because the
// list has none, and it also separates the last generated entry from the count that follows the
// expansion.
#define KV_GLES_SLOT_INDEX(name, type) kGLFunction_##name,
    // No enumerator has an explicit value, so numbering starts at 0 and follows the list:
    // glActiveTexture is 0, glAttachShader is 1, glBindAttribLocation is 2. The count comes after
    // the last entry and therefore equals the number of slots; it can size an array with one
    // element per function, and a valid index is below it. With 17 extension-only entries,
    // glBufferStorage is the count minus 17 and glBlendBarrier the count minus 1. Inserting or
    // reordering an entry shifts the indices after it, so code should use the enumerators and not
    // stored numbers.
    KV_GLES_ALL_FUNCTIONS(KV_GLES_SLOT_INDEX)
#undef KV_GLES_SLOT_INDEX
    kGLFunctionCountGLES
};

// Holds bare pointers and owns nothing: copying the struct copies the addresses, and destroying it
// releases nothing. Copies are independent, so a slot replaced in one table, for instance by a
// counting function, leaves the others as they were. A call has to go through an object of this
// type, because an unqualified glClear outside the struct names the function declared by the GL
// header and would bypass the table. The members have different pointer types, so generic code
// that walks the slots by index needs a cast or another expansion of the list.
struct GLFunctionsGLES
{
// Turns each pair into one member with a null default, for example PfnDrawBuffer glDrawBuffer =
// nullptr. The initialiser matters because calling a null pointer is undefined, and an
// uninitialised one could not even be tested for absence. The type is the one named in the list
// and need not carry the same suffix as the slot: glQueryCounter has the EXT pointer type and
// glMapBuffer the OES one. A replacement function stored in a slot must therefore match the
// parameters and return type of that pointer type, whichever name it was found under.
#define KV_GLES_SLOT(name, type) type name = nullptr;
    // Expands the same list as the enum, so adding one entry there creates the index and the
    // member together and neither can be forgotten. The type beside a name still needs care: an
    // address looked up by name at run time carries no signature, so a cast to a wrong pointer
    // type compiles and fails only when the function is called. The helper macro is undefined
    // straight after use, which keeps its name free, while the list macros stay defined so that
    // other code including this header can expand them with helpers of its own.
    KV_GLES_ALL_FUNCTIONS(KV_GLES_SLOT)
#undef KV_GLES_SLOT
};

// The name of a slot ("glBindTexture"); null for an index out of range.
const char* GetGLFunctionName(uint32_t index);

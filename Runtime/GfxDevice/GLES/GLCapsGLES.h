#pragma once
// The capabilities of an OpenGL ES (or desktop core) context, read from the driver: version and
// API level, identification strings and vendor family, every feature flag and limit by level or
// extension, the usable texture and render texture formats. "-force-clamped" makes the device
// behave as the bare level (almost no extension is consulted).
//
// Capabilities: DetectGLESCaps fills every flag and limit by level or extension ("-force-clamped"
// keeps to the bare level), forces the PowerVR family (so the target-switch clear is always on) and
// prints renderer, vendor, version and extensions; DetectRenderTextureFormats probes formats with a
// 16x16 framebuffer.
#include <cstdint>

class GLWrapperGLES;
struct GraphicsCaps;

// Fills the caps after the entry points are loaded; the level may be lowered to what a core
// context provides and is written back.
void DetectGLESCaps(GLWrapperGLES& api, GraphicsCaps& caps, int32_t& level);
// Fills renderTextureFormatSupported, probing formats by building a framebuffer; needs the enum
// tables filled.
void DetectRenderTextureFormats(GLWrapperGLES& api, GraphicsCaps& caps);

bool HasRGTextures(const GLWrapperGLES& api, int32_t level, bool clamped);
bool HasMultisampledRenderToTexture(const GLWrapperGLES& api, bool clamped);
bool HasS3TC(const GLWrapperGLES& api, bool clamped);
bool HasTextureStorage(const GLWrapperGLES& api, const GraphicsCaps& caps, int32_t level, bool clamped);
bool HasMRT(const GLWrapperGLES& api, int32_t level);
// Whether a 16x16 texture of the render texture format can be a complete colour attachment.
bool ProbeRenderTextureFormat(GLWrapperGLES& api, int32_t renderTextureFormat);

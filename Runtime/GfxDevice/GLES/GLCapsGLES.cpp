/*
 * Turns what the driver reports into the flags, limits and format tables of GraphicsCaps.
 * DetectGLESCaps settles the API level first, then reads the version strings and vendor family,
 * and derives the later flags from the level, the extension list and flags already set, so the
 * order of its statements matters. It ends with DetectTextureFormats, which answers from those
 * flags without creating textures. DetectRenderTextureFormats is a second pass that reads the
 * finished caps and tests formats on a real framebuffer. Both passes use HasRGTextures, so they
 * judge one- and two-channel formats by the same rule.
 */
#include "Runtime/GfxDevice/GLES/GLCapsGLES.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Stops at the first name the driver lists; an empty list gives false. Use it for alternatives;
// extensions that are needed together have to be queried one by one and joined with &&.
bool AnyExtension(const GLWrapperGLES& api, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (api.QueryExtension(name))
            return true;
    return false;
}

// The level a desktop context provides for its reported version.
int32_t ProvidedCoreLevel(int32_t major, int32_t minor)
{
    // Relies on the 4.x level constants being consecutive: a 4.3 context gives kGLApiCore40 + 3,
    // which has to equal kGLApiCore43.
    if (major == 4)
        return kGLApiCore40 + minor;
    if (major == 3)
        return minor > 2 ? kGLApiCore33 : kGLApiCore32;
    // Any other major number, including 0, gives the highest level named here, so the std::min in
    // DetectGLESCaps then leaves a requested level of up to kGLApiCore45 as it was.
    return kGLApiCore45;
}

int32_t ShaderLevelOf(int32_t level)
{
    if (level >= kGLApiCore43 || level == kGLApiES31 || level == kGLApiES31AEP)
        return 50;
    if (level == kGLApiCore41 || level == kGLApiCore42)
        return 41;
    if ((level >= kGLApiCore32 && level <= kGLApiCore40) || level == kGLApiES30)
        return 40;
    return 30;
}

// The version text split at blanks into at most four pieces, the fourth the whole rest.
std::vector<std::string> SplitVersionText(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size() && pieces.size() < 4)
    {
        // Runs of blanks count as one separator, so no empty piece is ever stored.
        while (at < text.size() && text[at] == ' ')
            ++at;
        // Trailing blanks end the text here without adding a piece.
        if (at >= text.size())
            break;
        // The fourth piece keeps its inner blanks: "OpenGL ES 3.2 build 7 beta" gives "OpenGL",
        // "ES", "3.2" and "build 7 beta".
        if (pieces.size() == 3)
        {
            pieces.push_back(text.substr(at));
            break;
        }
        // find returns npos when no blank follows; the minimum turns that into the end of the
        // text, which also ends the loop.
        const size_t end = std::min(text.find(' ', at), text.size());
        pieces.push_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

// Fills the identification strings that SetVendorFlags and HasTextureStorage read later, so it has
// to run before both.
void ReadVersionStrings(const GLWrapperGLES& api, GraphicsCaps& caps)
{
    caps.vendorName = api.GetString(0);
    caps.rendererName = api.GetString(1);
    caps.versionString = api.GetString(2);
    caps.driverVersion = "n/a";
    caps.gles.versionStringMajor = 0;
    const std::vector<std::string> pieces = SplitVersionText(caps.versionString);
    // Only a text of the form "OpenGL ES <version> ..." yields a major number and a driver
    // version. A desktop text such as "4.5.0 ..." keeps the defaults 0 and "n/a".
    if (pieces.size() >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES")
    {
        // atoi stops at the dot, so "3.2" gives 3. This is the driver's own version and can be
        // higher than the level in use.
        caps.gles.versionStringMajor = std::atoi(pieces[2].c_str());
        if (pieces.size() == 4)
            caps.driverVersion = pieces[3];
    }
    const bool startsWithOpenGL = !pieces.empty() && pieces[0] == "OpenGL";
    // Desktop version texts start with the number, so the API name is put in front: "4.5.0"
    // becomes "OpenGL 4.5.0". An ES text already carries it and is taken unchanged.
    caps.apiVersionName = startsWithOpenGL ? caps.versionString : "OpenGL " + caps.versionString;
}

// Derives the GPU family by case-sensitive substring search, mostly in the renderer name, with
// Vivante and NVIDIA taken from the vendor name. The flags are independent, so several can be set
// at once, and code that tests one must not assume the others are false.
void SetVendorFlags(GraphicsCaps& caps)
{
    GraphicsCapsGLES& gles = caps.gles;
    const auto renderer = [&caps](const char* part) { return caps.rendererName.find(part) != std::string::npos; };
    const auto vendor = [&caps](const char* part) { return caps.vendorName.find(part) != std::string::npos; };
    gles.isPowerVR = renderer("PowerVR");
    gles.isMali = renderer("Mali");
    gles.isAdreno = renderer("Adreno");
    gles.isTegra = renderer("Tegra");
    gles.isIntel = renderer("Intel");
    gles.isAMD = renderer("AMD") || renderer("ATI");
    gles.isVivante = vendor("Vivante");
    gles.isNVIDIA = vendor("NVIDIA");
    gles.isSoftwareRasterizer = renderer("llvmpipe") || renderer("softpipe");

    caps.clearRespectsViewport = false;
    // This platform's GPUs are all of one family, whatever the driver calls itself.
    gles.isPowerVR = true;
    caps.clearPathFlag = true;
    caps.shadowPathFlag = true;
    gles.requiresTargetSwitchDiscard = gles.isAdreno;
    gles.requiresTargetSwitchClear = gles.isPowerVR || gles.isMali;
}

// Estimates graphics memory as a quarter of the physical memory, after rounding that up to a power
// of two because the system reports somewhat less than is installed. With 3700 MB reported, the
// loop reaches 4096 and the result is 1024.
float VideoMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure; the check keeps that out of the unsigned product. The size
    // then counts as 0, the loop does not run, and the result is 0.25. The 64-bit factors keep the
    // product from overflowing a 32-bit long.
    const uint64_t megabytes = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / (1024 * 1024) : 0;
    uint64_t rounded = 1;
    while (rounded < megabytes)
        rounded <<= 1;
    return static_cast<float>(rounded) / 4.0f;
}

// Indices are engine format numbers. Needs hasS3TC, hasComputeShaders, textureSwizzleMode, isAMD
// and forceClamped already set, since it combines them with the level and extensions instead of
// working them out again.
void DetectTextureFormats(const GLWrapperGLES& api, GraphicsCaps& caps, int32_t level)
{
    const bool clamped = caps.gles.forceClamped;
    const bool core = IsGLCoreLevel(level);
    const bool coreOrES3 = core || IsGLES3Level(level);
    const auto unclamped = [&api, clamped](std::initializer_list<const char*> names) {
        return !clamped && AnyExtension(api, names);
    };
    const bool rg = HasRGTextures(api, level, clamped);
    const bool floatTextures = coreOrES3 || unclamped({"GL_OES_texture_float", "GL_ARB_texture_float"});
    const bool halfTextures = coreOrES3 || unclamped({"GL_OES_texture_half_float", "GL_ARB_texture_float"});
    // Unlike the float formats, this extension is asked for even when the device is clamped.
    const bool norm16 = !IsGLESLevel(level) || api.QueryExtension("GL_EXT_texture_norm16");
    bool* supported = caps.textureFormatSupported;

    const bool s3tc = caps.hasS3TC;
    // The general S3TC extension covers all three DXT formats; without it, each is looked up under
    // its own narrower extensions.
    supported[10] = !clamped && (s3tc || AnyExtension(api, {"GL_EXT_texture_compression_dxt1",
                                                            "GL_ANGLE_texture_compression_dxt1"}));
    supported[11] = !clamped && (s3tc || AnyExtension(api, {"GL_CHROMIUM_texture_compression_dxt3",
                                                            "GL_ANGLE_texture_compression_dxt3"}));
    supported[12] = !clamped && (s3tc || AnyExtension(api, {"GL_CHROMIUM_texture_compression_dxt5",
                                                            "GL_ANGLE_texture_compression_dxt5"}));
    const bool pvrtc = unclamped({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int32_t format = 30; format <= 33; ++format)
        supported[format] = pvrtc;
    const bool atc = unclamped(
        {"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc"});
    supported[35] = atc;
    supported[36] = atc;
    // ETC2 is part of ES 3.0 and core 4.3, so no extension is needed there. AMD renderers are
    // excluded whatever the level or extensions say.
    const bool etc2 = !caps.gles.isAMD && (level >= kGLApiCore43 || IsGLES3Level(level) ||
                                           unclamped({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"}));
    for (int32_t format = 41; format <= 47; ++format)
        supported[format] = etc2;
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough here. etc2 therefore has to be
    // computed first.
    supported[34] = unclamped({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"}) || etc2;
    // ASTC belongs to the Android extension pack, so a clamped device at kGLApiES31AEP may still
    // use it, provided the driver lists it.
    const bool astc = (!clamped || level == kGLApiES31AEP) &&
                      AnyExtension(api, {"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int32_t format = 48; format <= 59; ++format)
        supported[format] = astc;
    supported[15] = rg && halfTextures;
    supported[16] = rg && halfTextures;
    supported[17] = halfTextures;
    supported[18] = rg && floatTextures;
    supported[19] = rg && floatTextures;
    supported[20] = floatTextures;
    // Needs both the full swizzle mode 2 and 16-bit normalised textures, while format 14 below is
    // content with mode 1.
    supported[9] = caps.gles.textureSwizzleMode == 2 && norm16;
    supported[14] = caps.gles.textureSwizzleMode != 0;
    supported[8] = core;
    supported[7] = true;
    supported[2] = false;
    supported[5] = false;
    supported[6] = false;

    // Entries are only ever set to true here; the others keep the value they had before the call.
    // The second list is added for desktop core levels only.
    if (caps.hasComputeShaders)
    {
        for (int32_t format : {0, 2, 11, 14, 17, 19})
            caps.randomWriteFormatSupported[format] = true;
        if (core)
            for (int32_t format : {8, 12, 13, 15, 16, 18})
                caps.randomWriteFormatSupported[format] = true;
    }
}
}  // namespace

// Desktop core and ES 3 levels have one- and two-channel textures built in, so the extensions
// count only for lower levels, and only when not clamped.
bool HasRGTextures(const GLWrapperGLES& api, int32_t level, bool clamped)
{
    return IsGLCoreLevel(level) || IsGLES3Level(level) ||
           (!clamped && AnyExtension(api, {"GL_EXT_texture_rg", "GL_ARB_texture_rg"}));
}

bool HasMultisampledRenderToTexture(const GLWrapperGLES& api, bool clamped)
{
    return !clamped &&
           AnyExtension(api, {"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
}

bool HasS3TC(const GLWrapperGLES& api, bool clamped)
{
    return !clamped && AnyExtension(api, {"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc",
                                          "WEBKIT_WEBGL_compressed_texture_s3tc"});
}

// Decides whether immutable texture storage can be used. It reads versionStringMajor from caps, so
// ReadVersionStrings has to run first. The level is a parameter of its own, which lets
// DetectGLESCaps ask specifically about ES 2.0.
bool HasTextureStorage(const GLWrapperGLES& api, const GraphicsCaps& caps, int32_t level, bool clamped)
{
    if (level >= kGLApiCore42 || IsGLES3Level(level))
        return true;
    if (clamped)
        return false;
    if (api.QueryExtension("GL_ARB_texture_storage"))
        return true;
    if (!api.QueryExtension("GL_EXT_texture_storage"))
        return false;
    // On an ES 2.0 level without the max-level extension, the EXT storage extension counts only if
    // the driver itself is newer: a version text "OpenGL ES 3.0 ..." gives 3 > 2 and true, "OpenGL
    // ES 2.0 ..." gives false.
    if (level == kGLApiES20 && !api.QueryExtension("GL_APPLE_texture_max_level"))
        return caps.gles.versionStringMajor > 2;
    return true;
}

// Below ES 3 and core, the WebGL extension is enough alone, while the NV route needs both draw
// buffers and the extra colour attachments. The clamped switch plays no part.
bool HasMRT(const GLWrapperGLES& api, int32_t level)
{
    if (IsGLES3Level(level) || IsGLCoreLevel(level))
        return true;
    return level == kGLApiES20 &&
           (api.QueryExtension("WEBGL_draw_buffers") ||
            (api.QueryExtension("GL_NV_draw_buffers") && api.QueryExtension("GL_NV_fbo_color_attachments")));
}

// Later flags read earlier ones, so a statement can move only if everything it reads is still set
// before it. The main chain is level, version strings, clamped switch, vendor flags, then single
// features, and the texture formats last.
void DetectGLESCaps(GLWrapperGLES& api, GraphicsCaps& caps, int32_t& level)
{
    GraphicsCapsGLES& gles = caps.gles;

    // The integer version queries came with ES 3.0 and desktop 3.0, so on ES 2.0 the numbers are
    // set by hand instead of asking the driver.
    if (level == kGLApiES20)
    {
        caps.majorVersion = 2;
        caps.minorVersion = 0;
    }
    else
    {
        caps.majorVersion = api.GetInteger(GL_MAJOR_VERSION);
        caps.minorVersion = api.GetInteger(GL_MINOR_VERSION);
        // Only lowers the level, never raises it: kGLApiCore45 requested on a context reporting
        // 4.1 becomes kGLApiCore41, while kGLApiCore33 on the same context stays.
        if (level > 5)
            level = std::min(level, ProvidedCoreLevel(caps.majorVersion, caps.minorVersion));
    }
    gles.glLevel = level;

    const bool core = IsGLCoreLevel(level);
    const bool es3 = IsGLES3Level(level);
    const bool coreOrES3 = core || es3;
    const bool es31 = level == kGLApiES31 || level == kGLApiES31AEP;
    const bool notES2 = level != kGLApiES20;
    // Tests the core family as well as the number, so an ES level can never pass a desktop
    // threshold.
    const auto coreFrom = [core, level](int32_t from) { return core && level >= from; };

    caps.optionalVertexChannels = 0x86;
    caps.shaderLevel = ShaderLevelOf(level);
    ReadVersionStrings(api, caps);
    gles.forceClamped = HasCommandLineArgument("force-clamped");
    const bool clamped = gles.forceClamped;
    // For features the bare level lacks: when clamped, it answers false without asking the driver.
    // The listed helper below asks regardless, so choosing between the two decides whether
    // force-clamped switches a feature off.
    const auto unclamped = [&api, clamped](std::initializer_list<const char*> names) {
        return !clamped && AnyExtension(api, names);
    };
    const auto listed = [&api](std::initializer_list<const char*> names) { return AnyExtension(api, names); };

    caps.usesOpenGLDepthRange = true;
    gles.backBufferFormatHint = 0;
    // The core profile no longer has the colour bit queries, so they are skipped there. The hint
    // is set only for an exact 5-6-5 back buffer.
    if (!core && api.GetInteger(GL_RED_BITS) == 5 && api.GetInteger(GL_GREEN_BITS) == 6 &&
        api.GetInteger(GL_BLUE_BITS) == 5)
        gles.backBufferFormatHint = 4;
    SetVendorFlags(caps);
    caps.videoMemoryMB = VideoMemoryMB();

    caps.hasStereo = core && api.GetInteger(GL_STEREO) == 1;
    gles.hasDebugOutput = false;
    gles.hasDebugLabel = listed({"GL_EXT_debug_label"});
    gles.hasNonlinearDepth = unclamped({"GL_NV_depth_nonlinear"});
    gles.hasCoverageSample = unclamped({"GL_NV_coverage_sample"});
    // Below core 4.3 and ES 3.1, compute needs all three extensions together: a compute shader
    // without image or buffer writes could not return results.
    caps.hasComputeShaders =
        coreFrom(kGLApiCore43) || es31 ||
        (!clamped && api.QueryExtension("GL_ARB_compute_shader") &&
         api.QueryExtension("GL_ARB_shader_image_load_store") &&
         api.QueryExtension("GL_ARB_shader_storage_buffer_object"));
    if (caps.hasComputeShaders)
    {
        // The limits are queried only where compute exists, and are capped at the fixed kMaxCached
        // sizes so that binding indices stay within them.
        gles.maxShaderStorageBufferBindings =
            std::min(api.GetInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), kMaxCachedShaderStorageBuffers);
        gles.maxAtomicCounterBufferBindings =
            std::min(api.GetInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), kMaxCachedAtomicCounterBuffers);
    }
    gles.hasDrawIndirect = coreFrom(kGLApiCore40) || es31 || unclamped({"GL_ARB_draw_indirect"});
    gles.hasDrawBaseVertex = core || unclamped({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                                "GL_ARB_draw_elements_base_vertex"});
    gles.hasMultiDrawIndirect =
        coreFrom(kGLApiCore43) || unclamped({"GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect"});
    caps.hasInstancing =
        coreOrES3 || unclamped({"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced"});
    gles.hasDirectStateAccess = coreFrom(kGLApiCore45) || unclamped({"GL_ARB_direct_state_access"});
    // Compares major before minor, so 4.5, 4.6 and a later major version match on AMD while 4.4
    // does not.
    gles.requiresAMDVersionWorkaround =
        (caps.majorVersion > 4 || (caps.majorVersion == 4 && caps.minorVersion >= 5)) && gles.isAMD;
    // The conditional operator binds more loosely than ||, so the whole condition selects 2 or 1.
    // The same form is used for npotSupport.
    gles.bufferCopyMode = coreOrES3 || unclamped({"GL_ARB_copy_buffer"}) ? 2 : 1;

    // Has to be set before the multisample test below, which accepts it as one of the ways to get
    // multisampled render textures.
    caps.hasMultisampledRenderToTexture = HasMultisampledRenderToTexture(api, clamped);
    if (coreOrES3)
        caps.hasMultisampleRenderTexture = true;
    else if (clamped)
        caps.hasMultisampleRenderTexture = false;
    else
        caps.hasMultisampleRenderTexture =
            caps.hasMultisampledRenderToTexture ||
            listed({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}) ||
            (api.QueryExtension("GL_NV_framebuffer_multisample") && api.QueryExtension("GL_NV_framebuffer_blit"));
    if (caps.hasMultisampleRenderTexture)
    {
        // The IMG extension has its own enum for the sample limit, so the query depends on which
        // extension is present.
        gles.maxSamples = api.GetInteger(api.QueryExtension("GL_IMG_multisampled_render_to_texture")
                                             ? GL_MAX_SAMPLES_IMG
                                             : GL_MAX_SAMPLES);
        // A driver can list the extension and still report no samples. Both features are then
        // withdrawn and the count becomes 1, so maxSamples does not stay 0.
        if (gles.maxSamples == 0)
        {
            caps.hasMultisampleRenderTexture = false;
            caps.hasMultisampledRenderToTexture = false;
            gles.maxSamples = 1;
        }
    }
    else if (!caps.hasMultisampledRenderToTexture)
    {
        gles.maxSamples = 1;
    }

    caps.hasS3TC = HasS3TC(api, clamped);
    gles.hasSRGBTextures = coreOrES3 || unclamped({"GL_EXT_sRGB", "GL_EXT_texture_sRGB"});
    gles.hasSRGBDecode = unclamped({"GL_EXT_texture_sRGB_decode"});
    gles.hasSRGBCompressed = (core && caps.hasS3TC) || listed({"GL_NV_sRGB_formats"});
    gles.hasPVRTCSRGB = IsGLESLevel(level) && listed({"GL_EXT_pvrtc_sRGB"});
    caps.hasMipLevelBias = core;
    gles.isNotGLES2 = notES2;
    caps.hasMipMaxLevel = notES2 || listed({"GL_APPLE_texture_max_level"});
    caps.npotSupport = coreOrES3 || unclamped({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"}) ? 2 : 1;
    gles.hasTextureStorage = HasTextureStorage(api, caps, level, clamped);
    gles.hasMultisampleTextures = core || es31 || unclamped({"GL_ARB_texture_multisample"});
    caps.hasSparseTextures = unclamped({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"});
    // Repeats the storage answer for ES 2.0 alone, so code can tell this case from storage on
    // higher levels, where the flag is false.
    gles.hasTextureStorageES2 = level == kGLApiES20 && HasTextureStorage(api, caps, kGLApiES20, clamped);
    const bool oldRadeon = caps.rendererName.find("Radeon HD 2") != std::string::npos ||
                           caps.rendererName.find("Radeon HD 3") != std::string::npos ||
                           caps.rendererName.find("Radeon HD 4") != std::string::npos;
    // The first match wins. Old Radeons get 0 even on a high core level, and kGLApiCore32 stops at
    // 1 even if the driver lists a swizzle extension. DetectTextureFormats reads the mode for
    // formats 9 and 14.
    if (oldRadeon)
        gles.textureSwizzleMode = 0;
    else if (es3 || level >= kGLApiCore33)
        gles.textureSwizzleMode = 2;
    else if (level == kGLApiCore32)
        gles.textureSwizzleMode = 1;
    else if (unclamped({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}))
        gles.textureSwizzleMode = 2;
    else if (unclamped({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                        "GL_IMG_texture_format_BGRA8888"}))
        gles.textureSwizzleMode = 1;
    else
        gles.textureSwizzleMode = 0;
    gles.isNotCore = !core;
    caps.has3DTextures = notES2 || listed({"GL_OES_texture_3D"});
    gles.hasHalfFloatLinearFilter = notES2 || listed({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"});
    // ES 3 filters half-float textures by itself but not 32-bit ones, so here ES 3 levels still
    // need the extension, unlike the line above.
    gles.hasFloatLinearFilter = core || listed({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    gles.isNotES = !IsGLESLevel(level);
    gles.forceDesktopContext = core || HasCommandLineArgument("force-desktop-glcontext");
    gles.hasStencilTexturing = coreFrom(kGLApiCore43) || es31 || unclamped({"GL_ARB_stencil_texturing"});
    gles.hasSamplerObjects = coreFrom(kGLApiCore33) || es3 || unclamped({"GL_ARB_sampler_objects"});
    gles.hasInternalFormatQuery = coreFrom(kGLApiCore43) || unclamped({"GL_ARB_internalformat_query2"});
    caps.maxTextureImageUnits =
        std::min(api.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), kMaxCachedTextureUnits);
    caps.maxTextureUnits = caps.maxTextureImageUnits;
    // ES 2.0 allows a driver to offer no texture units to vertex shaders, so the count is checked
    // and not assumed.
    gles.hasVertexTextures = api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.maxTextureSize = api.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubemapSize = api.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // The software rasterizer filters anisotropically by summing every texel under the pixel's
    // footprint: a triangle seen almost edge-on (a card turning over) makes that footprint millions
    // of texels long, and one frame takes minutes. It samples without anisotropy.
    caps.maxAnisotropy = !caps.gles.isSoftwareRasterizer &&
                                 unclamped({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"})
                             ? api.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
                             : 1;
    // Without the extension the maximum was set to 1, which makes this false.
    caps.hasAnisotropicFiltering = caps.maxAnisotropy > 1;
    caps.hasRenderToTexture = true;
    caps.hasRenderTextureMipmaps = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTo3DTexture = caps.has3DTextures && caps.hasComputeShaders;
    // On ES 2.0, Adreno is the exception: it needs the cube map depth extension as a sign of
    // support, while other GPUs are accepted without it.
    caps.hasStencilWithDepthTexture = es3 || core || (level == kGLApiES20 && !gles.isAdreno) ||
                                      (level == kGLApiES20 && listed({"GL_OES_depth_texture_cube_map"}));
    caps.hasDepthTexture = notES2 || listed({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture",
                                             "WEBGL_depth_texture", "GL_WEBGL_depth_texture",
                                             "GL_ARB_depth_texture"});
    gles.hasPackedDepthStencil =
        es3 || core ||
        (level == kGLApiES20 && listed({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}));
    // Joins the three flags above, so it has to follow them: a combined texture needs depth
    // textures, stencil beside them and the packed format.
    caps.hasDepthStencilTexture =
        caps.hasDepthTexture && caps.hasStencilWithDepthTexture && gles.hasPackedDepthStencil;
    caps.hasTwoSidedStencil = true;
    caps.hasStencil = true;
    gles.hasInvalidateFramebuffer = coreFrom(kGLApiCore43) || es3 ||
                                    unclamped({"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
    // The NV route needs the separate read buffer as well as the blit; the ARB extension suffices
    // alone.
    gles.hasBlitFramebuffer =
        coreOrES3 || (!clamped && ((api.QueryExtension("GL_NV_framebuffer_blit") &&
                                    api.QueryExtension("GL_NV_read_buffer")) ||
                                   api.QueryExtension("GL_ARB_framebuffer_blit")));
    gles.hasMultisampleResolve = gles.hasBlitFramebuffer || listed({"GL_APPLE_framebuffer_multisample"});
    gles.hasBlitScaled = unclamped({"GL_EXT_framebuffer_multisample_blit_scaled"});
    // Applies to desktop core only: when ES 2 compatibility is not listed, and on Intel and AMD
    // even when it is.
    gles.requiresCoreProfileWorkaround =
        core && (!api.QueryExtension("GL_ARB_ES2_compatibility") || gles.isIntel || gles.isAMD);
    gles.hasMRT = HasMRT(api, level);
    gles.hasDepth24 = notES2 || listed({"GL_OES_depth24"});
    caps.allowsHDRPath3 = notES2;
    // The limit is queried only with multiple render targets, since plain ES 2.0 has a single
    // colour attachment. The result is kept within 1 to 8, so a driver reporting 16 gives 8.
    caps.maxColorAttachments = gles.hasMRT ? std::clamp(api.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.isGLES2 = level == kGLApiES20;
    caps.isDesktopGL = core;
    caps.isGLES = IsGLESLevel(level);
    // The Intel exclusion sits inside the desktop half: Intel at an ES level still uses the query,
    // Intel at kGLApiCore45 does not.
    gles.usesReadFormatQuery =
        IsGLESLevel(level) ||
        (((level >= kGLApiCore41 && level <= kGLApiCore45) || unclamped({"GL_ARB_ES2_compatibility"})) &&
         !gles.isIntel);
    gles.hasSRGBWriteControl = core || unclamped({"GL_EXT_sRGB_write_control", "GL_ARB_framebuffer_sRGB"});
    // The separate draw target is used only when Vivante and resolve support coincide; otherwise
    // the plain framebuffer target is taken.
    gles.framebufferTarget = gles.hasMultisampleResolve && gles.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    caps.hasSRGBReadWrite = false;
    gles.hasES2Compatibility = (level >= kGLApiCore41 && level <= kGLApiCore45) || IsGLESLevel(level) ||
                               unclamped({"GL_ARB_ES2_compatibility"});
    caps.maxRenderTextureSize = api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasNativeShadowMap = notES2 || listed({"GL_EXT_shadow_samplers"});
    caps.hasShadows = caps.hasNativeShadowMap;
    caps.pointShadowDistancesInRGBA8 = true;
    caps.doublesShadowBias = true;
    gles.hasMapBuffer = core || unclamped({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"});
    gles.hasMapBufferRange = coreOrES3 || unclamped({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"});
    gles.hasCopyBuffer = coreOrES3 || unclamped({"GL_ARB_copy_buffer"});
    caps.hasHalfVertexFormat = coreOrES3 || unclamped({"GL_OES_vertex_half_float"});
    gles.hasES31OrCore = core || es31;
    gles.hasIndirectParameters = unclamped({"GL_ARB_indirect_parameters"});
    gles.hasQueryBufferObject =
        coreFrom(kGLApiCore44) || unclamped({"GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object"});
    gles.hasClearBufferObject = coreFrom(kGLApiCore44) || unclamped({"GL_ARB_clear_buffer_object"});
    gles.hasES3Compatibility = core && listed({"GL_ARB_ES3_compatibility"});
    gles.hasES31Compatibility = core && listed({"GL_ARB_ES3_1_compatibility"});
    if (notES2)
    {
        gles.hasFragmentHighPrecision = true;
    }
    else
    {
        // High precision in fragment shaders is optional on ES 2.0, and an unsupported format
        // reports zeros. Starting from zeros also makes a missing entry point count as
        // unsupported.
        GLint range[2] = {};
        GLint precision = 0;
        if (api.gl.glGetShaderPrecisionFormat)
            api.gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasFragmentHighPrecision = precision != 0 || range[0] != 0 || range[1] != 0;
    }
    gles.hasShaderTextureLOD = notES2 || listed({"GL_EXT_shader_texture_lod"});
    gles.isES3OrCore = coreOrES3;
    gles.requiresVivanteWorkaround = gles.isVivante;
    gles.isMaliCopy = gles.isMali;
    gles.hasMaxLevelES2 = notES2 || listed({"GL_APPLE_texture_max_level"});
    // The extension pack level includes geometry and tessellation shaders and advanced blending,
    // so even a clamped device may look up their extensions there.
    const bool extensionPack = !clamped || level == kGLApiES31AEP;
    gles.hasGeometryShaders =
        core || (extensionPack &&
                 listed({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"}));
    gles.hasTessellation =
        coreFrom(kGLApiCore40) ||
        (extensionPack &&
         listed({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader", "GL_EXT_tessellation_shader"}));
    // Several feedback buffers need core 4.0 or the ARB extension, and only then is the limit
    // queried. Other core and ES 3 levels get 1, ES 2.0 gets 0, and GPU skinning follows from a
    // count above 0.
    if (level == kGLApiES20)
        gles.maxTransformFeedbackBuffers = 0;
    else if (coreFrom(kGLApiCore40) || unclamped({"GL_ARB_transform_feedback3"}))
        gles.maxTransformFeedbackBuffers = std::min(api.GetInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS),
                                                    kMaxCachedTransformFeedbackBuffers);
    else
        gles.maxTransformFeedbackBuffers = coreOrES3 ? 1 : 0;
    caps.hasGPUSkinning = gles.maxTransformFeedbackBuffers > 0;
    // ES 2.0 counts uniforms in four-component vectors and later levels in components; multiplying
    // by 4 gives one unit, so 128 vectors become 512.
    gles.maxVertexUniformComponents = level == kGLApiES20 ? api.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4
                                                          : api.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.hasBufferStorage = coreFrom(kGLApiCore44) || unclamped({"GL_ARB_buffer_storage", "GL_EXT_buffer_storage"});
    gles.hasUniformBuffers = coreOrES3 || unclamped({"GL_ARB_uniform_buffer_object"});
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = api.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings =
            std::min(api.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), kMaxCachedUniformBuffers);
    }
    // Adreno keeps the capability and its limits but is told not to use them, so code choosing a
    // path should test this flag and not hasUniformBuffers.
    gles.useUniformBuffers = gles.hasUniformBuffers && !gles.isAdreno;
    gles.maxVertexAttributes = std::min(api.GetInteger(GL_MAX_VERTEX_ATTRIBS), kMaxCachedVertexAttributes);
    caps.hasFullBlendFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = notES2 || listed({"GL_EXT_blend_minmax"});
    caps.hasAdvancedBlend =
        extensionPack && listed({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    // Unlike the plain advanced blend above, this is off on a clamped device even at the extension
    // pack level.
    caps.hasAdvancedBlendCoherent =
        unclamped({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    gles.isCoreProfile = core;
    caps.hasTimerQuery = coreFrom(kGLApiCore33) || unclamped({"GL_ARB_timer_query", "GL_NV_timer_query",
                                                              "GL_EXT_disjoint_timer_query", "GL_INTEL_timer_query"});
    gles.hasDisjointTimerQuery = unclamped({"GL_EXT_disjoint_timer_query"});

    ConsolePrint("Renderer: %s\n", caps.rendererName.c_str());
    ConsolePrint("Vendor:   %s\n", caps.vendorName.c_str());
    ConsolePrint("Version:  %s\n", caps.versionString.c_str());
    ConsolePrint("GLES:     %d\n", gles.versionStringMajor);
    const std::string extensions = api.GetExtensionString();
    if (extensions.empty())
        ConsolePrint("glGetString(GL_EXTENSIONS) - failure\n");
    else
        ConsolePrintLongText(extensions.c_str(), -1);

    // Starting from 0 keeps a repeated detection from appending a second tag. A level outside the
    // three families gets no tag.
    gles.rendererTagCount = 0;
    const char* tag = core ? "glcore " : (level == kGLApiES20 ? "gles " : (es3 ? "gles3 " : nullptr));
    if (tag)
        gles.rendererTags[gles.rendererTagCount++] = tag;

    // Comes last because it reads the S3TC, compute, swizzle and vendor flags set above.
    DetectTextureFormats(api, caps, level);
}

bool ProbeRenderTextureFormat(GLWrapperGLES& api, int32_t renderTextureFormat)
{
    // A row of 0 or less means the format has no usable table entry; returning here avoids
    // creating GL objects.
    const int32_t row = api.GetTables().RenderTextureFormatRow(renderTextureFormat, false);
    if (row <= 0)
        return false;
    uint32_t texture = api.CreateTexture(kTexDim2D, row, 1, 16, 16, 1);
    uint32_t framebuffer = api.GenFramebuffer();
    // The binding has to be read before the next line replaces it, so that the probe leaves the
    // draw framebuffer as it found it.
    const uint32_t previous = api.GetFramebufferBinding(kFramebufferBindingDraw);
    api.BindFramebuffer(kFramebufferBindingDraw, framebuffer);
    // Attaches to whatever framebuffer is bound, so the bind above has to come first.
    api.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = api.CheckFramebufferStatus(framebuffer, 0);
    // Restored before the deletion, because deleting a bound framebuffer makes GL fall back to 0.
    // If no real name was recorded, the default framebuffer 0 is bound.
    api.BindFramebuffer(kFramebufferBindingDraw, previous == kGLNoName ? 0 : previous);
    api.DeleteFramebuffer(framebuffer, 0);
    api.DeleteTexture(texture);
    return complete;
}

// Run after DetectGLESCaps, since it reads forceClamped, hasDepthTexture and hasNativeShadowMap.
// Float, half-float and packed formats must pass the level or extension test and then the probe,
// because a listed extension does not prove that a format can be rendered to.
void DetectRenderTextureFormats(GLWrapperGLES& api, GraphicsCaps& caps)
{
    const int32_t level = api.GetLevel();
    const bool clamped = caps.gles.forceClamped;
    const bool coreOrES3 = IsGLCoreLevel(level) || IsGLES3Level(level);
    const bool rg = HasRGTextures(api, level, clamped);
    const bool floatBuffers =
        coreOrES3 || (!clamped && AnyExtension(api, {"GL_EXT_color_buffer_float", "GL_ARB_texture_float",
                                                     "WEBGL_color_buffer_float"}));
    const bool halfBuffers =
        coreOrES3 || (!clamped && AnyExtension(api, {"GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"}));
    const bool packed1010102 = level != kGLApiES20 || api.QueryExtension("GL_EXT_texture_type_2_10_10_10_REV");
    bool* supported = caps.renderTextureFormatSupported;
    const auto probe = [&api](int32_t format) { return ProbeRenderTextureFormat(api, format); };

    supported[0] = true;
    supported[1] = caps.hasDepthTexture;
    supported[3] = caps.hasNativeShadowMap;
    for (int32_t format : {4, 5, 6})
        supported[format] = probe(format);
    // The && order matters: the probe creates GL objects, so it runs only once the cheaper flags
    // allow the format.
    supported[14] = rg && floatBuffers && probe(14);
    supported[12] = rg && floatBuffers && probe(12);
    supported[11] = floatBuffers && probe(11);
    supported[15] = rg && halfBuffers && probe(15);
    supported[13] = rg && halfBuffers && probe(13);
    supported[2] = halfBuffers && probe(2);
    supported[8] = packed1010102 && probe(8);
    // ES 2.0 is ruled out before the probe, so these formats are never tried there.
    for (int32_t format : {17, 18, 19})
        supported[format] = level != kGLApiES20 && probe(format);
    // Decided by the texture rule alone, without a probe.
    supported[16] = rg;
    supported[10] = false;
}

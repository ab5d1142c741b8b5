#pragma once
// The capabilities of the current device: one process-wide record, at its defaults until a
// device initialises, filled while it does and read-only afterwards. The OpenGL ES half (`gles`)
// stays zero unless the OpenGL ES device fills it.
#include <cstdint>
#include <string>

constexpr int kTextureFormatCount = 62;
constexpr int kRenderTextureFormatCount = 22;
// Multisample masks: 22 by render texture format, 22 for their sRGB forms, 3 by depth format.
constexpr int kMultisampleMaskCount = 47;
constexpr int kMaxRendererTags = 10;

// What only the OpenGL ES device knows: its API level, limits, vendor families and workarounds.
struct GraphicsCapsGLES
{
    // The API level in use: 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 with the extension pack,
    // 6 to 13 desktop core profiles.
    int32_t glLevel = 0;
    bool forceClamped = false;
    int32_t maxVertexAttributes = 0;
    int32_t maxSamples = 0;
    int32_t hasVertexTextures = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxShaderStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t versionStringMajor = 0;
    // Renderer names under which shader code for this level is listed ("gles ", "gles3 ",
    // "glcore ", trailing blank included).
    const char* rendererTags[kMaxRendererTags] = {};
    int32_t rendererTagCount = 0;
    int32_t backBufferFormatHint = 0;
    int32_t bufferCopyMode = 0;
    bool isPowerVR = false, isMali = false, isAdreno = false, isTegra = false;
    bool isIntel = false, isAMD = false, isVivante = false, isNVIDIA = false;
    // Mesa's software rasterizers (llvmpipe, softpipe).
    bool isSoftwareRasterizer = false;
    bool requiresTargetSwitchDiscard = false;
    bool requiresTargetSwitchClear = false;
    bool hasSRGBTextures = false, hasSRGBDecode = false, hasSRGBCompressed = false, hasPVRTCSRGB = false;
    bool hasES3Compatibility = false, hasES31Compatibility = false;
    bool hasGeometryShaders = false, hasTessellation = false;
    bool hasUniformBuffers = false, useUniformBuffers = false;
    bool hasBufferStorage = false;
    bool hasDebugOutput = false;
    bool hasDebugLabel = false;
    bool hasBlitFramebuffer = false, hasMultisampleResolve = false, hasBlitScaled = false;
    uint32_t framebufferTarget = 0;
    bool hasSRGBWriteControl = false;
    bool hasInvalidateFramebuffer = false;
    bool hasMRT = false;
    bool requiresCoreProfileWorkaround = false;
    bool hasDepth24 = false;
    int32_t textureSwizzleMode = 0;
    bool hasTextureStorage = false, hasTextureStorageES2 = false;
    bool isNotCore = false, isNotES = false, isNotGLES2 = false, isCoreProfile = false, isES3OrCore = false,
         hasES31OrCore = false;
    bool hasHalfFloatLinearFilter = false, hasFloatLinearFilter = false;
    bool hasDepthLinearFilter = false;
    bool hasMultisampleTextures = false;
    bool forceDesktopContext = false;
    bool hasSamplerObjects = false, hasMapBuffer = false, hasMapBufferRange = false, hasQueryBufferObject = false,
         hasCopyBuffer = false, hasIndirectParameters = false, hasClearBufferObject = false;
    bool hasDrawIndirect = false, hasMultiDrawIndirect = false, hasDrawBaseVertex = false;
    bool hasPackedDepthStencil = false, hasStencilTexturing = false;
    bool requiresAMDVersionWorkaround = false;
    bool hasFragmentHighPrecision = false;
    bool hasShaderTextureLOD = false;
    bool requiresVivanteWorkaround = false;
    bool hasMaxLevelES2 = false;
    bool isMaliCopy = false;
    bool hasES2Compatibility = false;
    bool hasDisjointTimerQuery = false;
    bool usesReadFormatQuery = false;
    bool hasInternalFormatQuery = false, hasDirectStateAccess = false, hasNonlinearDepth = false,
         hasCoverageSample = false;
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererName;
    std::string vendorName;
    std::string versionString;
    std::string apiVersionName;
    std::string driverVersion;
    // Shader capability level times ten: 20, 30, 40, 41 or 50.
    int32_t shaderLevel = 20;
    // Vertex channels a draw may use although the mesh lacks them (bit 1 normal, 2 colour, 7 tangent).
    uint32_t optionalVertexChannels = 4;
    float videoMemoryMB = 16.0f;
    // Clip-space depth runs from -1 to 1.
    bool usesOpenGLDepthRange = false;
    bool needsHalfTexelOffset = false;
    int32_t maxAnisotropy = 1;
    int32_t maxTextureImageUnits = 8;
    int32_t maxTextureUnits = 1;
    int32_t maxTextureSize = 256;
    int32_t maxCubemapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxColorAttachments = 1;
    bool allowsHDRPath3 = false;
    bool hasAnisotropicFiltering = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasStereo = false;
    bool hasMultisampleRenderTexture = false;
    bool hasMultisampledRenderToTexture = false;
    bool msaaDisabled = false;
    bool hasFullBlendFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasAdvancedBlend = false;
    bool hasAdvancedBlendCoherent = false;
    bool hasS3TC = false;
    // Reported as bit 0x800 of the hardware report's graphics flags.
    bool reportFlag11 = true;
    bool hasTimerQuery = false;
    bool hasRenderTextureMipmaps = false;
    // By texture format number: 0 to 21 usable by default.
    bool textureFormatSupported[kTextureFormatCount] = {};
    // By render texture format number: 7 (the device default) and 9 (default HDR) by default.
    bool renderTextureFormatSupported[kRenderTextureFormatCount] = {};
    bool randomWriteFormatSupported[kRenderTextureFormatCount] = {};
    // Bit n set allows n samples.
    uint32_t msaaSampleMask[kMultisampleMaskCount] = {};
    bool isGLES = false;
    bool geometryJobSwitch = false;
    bool has3DTextures = false;
    // Non-power-of-two textures: 2 full, 1 restricted (no mip maps, clamped wrap).
    int32_t npotSupport = 0;
    // With restricted support, compressed textures still need power-of-two sides.
    bool npotCompressedNeedsPowerOfTwo = false;
    int32_t npotRenderTextureSupport = 0;
    bool textureUploadSwitch = false;
    bool hasSRGBReadWrite = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    // When false, a clear of less than the whole target is drawn instead.
    bool clearRespectsViewport = true;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3DTexture = false;
    // Rendered textures come out upside down (their texel height stays as it is).
    bool rendersIntoTexturesUpsideDown = false;
    bool hasStencil = false;
    bool hasShadows = true;
    bool hasStencilWithDepthTexture = false;
    bool hasDepthTexture = false;
    bool hasDepthStencilTexture = false;
    bool hasNativeShadowMap = false;
    // Point-light shadow cube maps keep distances packed in 8-bit RGBA (the OpenGL ES device).
    bool pointShadowDistancesInRGBA8 = false;
    // Shadow bias is applied twice as strongly (the OpenGL ES device).
    bool doublesShadowBias = false;
    bool softShadowsUnavailable = false;
    bool clearPathFlag = false;
    bool shadowPathFlag = false;
    bool hasTwoSidedStencil = false;
    bool isDesktopGL = true;
    // Transform-feedback skinning.
    bool hasGPUSkinning = false;
    bool hasHalfVertexFormat = false;
    bool hasByteVertexFormat = false;
    bool meshIndexSwitch = false;
    bool terrainTextureSwitch = false;
    bool clearSwitch = false;
    // Copied into the immediate-mode record when it is created.
    bool immediateModeFlag = true;
    // Immediate-mode geometry feeds input slots 12 to 18 instead of 0, 2, 1 and 4 to 7.
    bool usesGenericVertexSlots = false;
    bool allowsRenderPath2 = false;
    bool allowsRenderPath3 = false;
    bool hasSparseTextures = false;
    bool isGLES2 = false;

    // The version the driver reports.
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;

    GraphicsCapsGLES gles;

    // Sets the render-path flags from what the device wrote; device creation calls it once.
    // Render path 2 (light pre-pass) needs shader level 30, render textures in format 1, cube
    // maps as targets, shadows and at least 450 MB of memory (0 for unknown passes); render
    // path 3 (deferred shading) is never available.
    void ComputeRenderPathSupport(uint64_t physicalMemoryMB);
    void ComputeRenderPathSupport() { ComputeRenderPathSupport(GetPhysicalMemoryMB()); }
    // The machine's memory in MB, 0 when unknown.
    static uint64_t GetPhysicalMemoryMB();
};

GraphicsCaps& GetGraphicsCaps();

// Empty when the current device's GPU is good enough, else the message that refuses it. The
// OpenGL ES kinds need the version their API level stands for, a core profile 3.2; every other
// renderer kind (Metal among them) is supported.
std::string CheckGPUSupport(const GraphicsCaps& caps);

/*
 * Checks the defaults of a fresh capability record and the rule that turns capabilities and memory
 * size into render-path flags. The tests work on local records and pass the memory size in, so
 * neither a device nor the machine's real memory affects them.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

namespace
{
// A device that offers everything the light pre-pass path needs.
GraphicsCaps CapableCaps()
{
    // Shadows are needed too, but they are on by default. The path 3 flag is set on purpose, so
    // that the tests can see it being cleared.
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.renderTextureFormatSupported[1] = true;
    caps.hasRenderToCubemap = true;
    caps.allowsRenderPath3 = true;
    return caps;
}

TEST(GraphicsCapsTest, DefaultsAreConservative)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.maxColorAttachments, 1);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubemapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    // 21 is the last format enabled by default and 22 the first that is not.
    EXPECT_TRUE(caps.textureFormatSupported[21]);
    EXPECT_FALSE(caps.textureFormatSupported[22]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[7]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[1]);
    for (uint32_t mask : caps.msaaSampleMask)
        EXPECT_EQ(mask, ~0u);
    EXPECT_FALSE(caps.allowsRenderPath2);
    EXPECT_FALSE(caps.allowsRenderPath3);
}

TEST(GraphicsCapsTest, TheLightPrePassPathNeedsLevelThirtyAndEnoughOrUnknownMemory)
{
    struct Case
    {
        int32_t shaderLevel;
        uint64_t memoryMB;
        bool allowed;
    };
    // 449 and 450 sit on either side of the memory limit, and 0 stands for unknown and passes.
    // Level 29 fails despite ample memory, so neither condition makes up for the other.
    for (const Case& c : {Case{30, 0, true}, Case{30, 449, false}, Case{30, 450, true}, Case{29, 4096, false},
                          Case{50, 4096, true}})
    {
        GraphicsCaps caps = CapableCaps();
        caps.shaderLevel = c.shaderLevel;
        caps.ComputeRenderPathSupport(c.memoryMB);
        EXPECT_EQ(caps.allowsRenderPath2, c.allowed) << c.shaderLevel << " " << c.memoryMB;
        // Deferred shading is never offered, whatever the device said.
        EXPECT_FALSE(caps.allowsRenderPath3);
    }
    // Memory and level suffice here, so only the missing cube map target can turn the path off.
    GraphicsCaps withoutCubeTargets = CapableCaps();
    withoutCubeTargets.hasRenderToCubemap = false;
    withoutCubeTargets.ComputeRenderPathSupport(1024);
    EXPECT_FALSE(withoutCubeTargets.allowsRenderPath2);
}
} // namespace

/*
 * Draws the hall frame's four textures in code, without any image files. For the panel, ring and
 * coin, each pixel centre's distance to the shape's edge decides its alpha, through a ramp one
 * pixel wide that smooths the outline; the blocker is one flat colour. Texels are appended row by
 * row with x running fastest, so texel (x, y) lies at y * width + x.
 */
#include "Content/Hall/HallFrameArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace HallContent
{
namespace
{
constexpr float kPanelCornerRadius = 12;
constexpr float kPanelRimWidth = 2;
constexpr ColorRGBA32 kPanelFill(28, 34, 58, 235);
constexpr ColorRGBA32 kPanelRim(214, 178, 96, 255);
constexpr ColorRGBA32 kCoinFace(246, 196, 64, 255);
constexpr ColorRGBA32 kCoinRim(184, 128, 24, 255);
constexpr ColorRGBA32 kCoinCentre(255, 226, 120, 255);
constexpr float kRingOuterRadius = 30;
constexpr float kRingInnerRadius = 22;

// How far the pixel centre lies inside the rounded rectangle over the whole texture (negative
// outside), in pixels.
float InsideRoundedSquare(int32_t x, int32_t y, int32_t size, float radius)
{
    // `half - radius` reaches to the centres of the corner arcs. With size 48 and radius 12, pixel
    // (0, 24) gives px 11.5 and py -11.5, so it lies 0.5 inside; pixel (0, 0) gives 11.5 twice, a
    // hypotenuse of about 16.3, and lies about 4.3 outside.
    const float half = float(size) * 0.5f;
    const float px = std::abs(float(x) + 0.5f - half) - (half - radius);
    const float py = std::abs(float(y) + 0.5f - half) - (half - radius);
    const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f);
    return radius - outside;
}

uint8_t Coverage(float inside, uint8_t alpha)
{
    // An edge through the pixel's centre (inside 0) gives half the alpha; half a pixel further in
    // gives all of it, half a pixel out none.
    return uint8_t(std::lround(float(alpha) * std::clamp(inside + 0.5f, 0.0f, 1.0f)));
}

// The part of the pixel (x, y) inside a circle about the coin texture's centre, 0 to 1.
float CoinCircleCoverage(int32_t x, int32_t y, float radius)
{
    const float centre = float(kCoinTextureSize) * 0.5f;
    const float distance = std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
    return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
}
} // namespace

UiContent::DrawnTexture PanelTexture()
{
    UiContent::DrawnTexture drawn{kPanelTextureSize, kPanelTextureSize, {}};
    for (int32_t y = 0; y < kPanelTextureSize; ++y)
        for (int32_t x = 0; x < kPanelTextureSize; ++x)
        {
            const float inside = InsideRoundedSquare(x, y, kPanelTextureSize, kPanelCornerRadius);
            // Pixel centres along a straight edge lie 0.5, 1.5, 2.5 inside, so the rim is two
            // pixels wide. The fill starts beyond the edge ramp and keeps its alpha of 235.
            ColorRGBA32 texel = inside < kPanelRimWidth ? kPanelRim : kPanelFill;
            texel.a = Coverage(inside, texel.a);
            drawn.texels.push_back(texel);
        }
    return drawn;
}

UiContent::DrawnTexture BusyRingTexture()
{
    UiContent::DrawnTexture drawn{kBusyRingSize, kBusyRingSize, {}};
    const float centre = float(kBusyRingSize) * 0.5f;
    for (int32_t y = 0; y < kBusyRingSize; ++y)
        for (int32_t x = 0; x < kBusyRingSize; ++x)
        {
            const float dx = float(x) + 0.5f - centre;
            const float dy = float(y) + 0.5f - centre;
            const float distance = std::hypot(dx, dy);
            const float inside = std::min(kRingOuterRadius - distance, distance - kRingInnerRadius);
            // The opacity climbs from nothing to full going round from the top, clockwise.
            const float turn = std::fmod(std::atan2(dx, dy) / (2 * std::numbers::pi_v<float>) + 1.0f, 1.0f);
            // `atan2` takes dx first, so the turn is 0 at the top; adding 1 before `fmod` brings
            // the left half's negative angles to 0.5 and above. Straight left is -0.25, so 0.75,
            // and alpha 191.
            drawn.texels.push_back(ColorRGBA32(255, 255, 255, Coverage(inside, uint8_t(std::lround(255 * turn)))));
        }
    return drawn;
}

UiContent::DrawnTexture BlockerTexture()
{
    return {kBlockerTextureSize, kBlockerTextureSize,
            std::vector<ColorRGBA32>(size_t(kBlockerTextureSize * kBlockerTextureSize), ColorRGBA32(0, 0, 0, 128))};
}

UiContent::DrawnTexture CoinTexture()
{
    UiContent::DrawnTexture drawn{kCoinTextureSize, kCoinTextureSize, {}};
    for (int32_t y = 0; y < kCoinTextureSize; ++y)
        for (int32_t x = 0; x < kCoinTextureSize; ++x)
        {
            const float outer = CoinCircleCoverage(x, y, 22);
            // The smallest circle is tested first because the larger ones contain it. These inner
            // edges are hard; only the outer one is smoothed.
            ColorRGBA32 texel = CoinCircleCoverage(x, y, 10) > 0.5f   ? kCoinCentre
                                : CoinCircleCoverage(x, y, 18) > 0.5f ? kCoinFace
                                                                      : kCoinRim;
            texel.a = uint8_t(std::lround(255 * outer));
            drawn.texels.push_back(texel);
        }
    return drawn;
}
} // namespace HallContent

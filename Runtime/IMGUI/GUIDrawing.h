#pragma once
// The device side of immediate-mode drawing: the two clip materials, the repaint projection and
// the clip texture matrix on the device, and the textured and text draws every style goes
// through. Every shader of these materials multiplies its alpha by "_GUIClipTexture" sampled
// through the device's "_GUIClipTextureMatrix", so nothing draws outside the visible clip.
// Without a graphics device every call does nothing. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

struct GUIClipProjection;
class Material;
class Texture;
namespace TextRenderingPrivate
{
class Font;
struct TextMeshGenerator;
} // namespace TextRenderingPrivate

// Each channel clamped to 0..1 and rounded to a byte; NaN gives 0.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& c);

// Made on first use from "Internal-GUITextureClip.shader" and "Internal-GUITextureClipText.shader"
// (hidden, kept for the run); making either makes the clip texture and sets it as the global
// "_GUIClipTexture". Null when the shader cannot be had.
Material* GetGUIClipTextureMaterial();
Material* GetGUIClipTextMaterial();

// The size of what the GUI draws into: the active render texture, else the screen.
Vector2f GetGUIRenderTargetSize();

// Viewport, projection (adjusted for the render target), identity view and world, and the clip
// texture matrix of the top clip of a repaint.
void LoadGUIClipProjection(const GUIClipProjection& projection);
// The device's "_GUIClipTextureMatrix" for the visible rect r (local GUI coordinates).
void SetGUIClipTextureRect(const Rectf& r);

// Draws the texture over the rect (local GUI coordinates) through the texture clip material, the
// borders kept unscaled.
void DrawGUIClippedTexture(const Rectf& rect, Texture* texture, ColorRGBAf color, int32_t leftBorder = 0,
                           int32_t rightBorder = 0, int32_t topBorder = 0, int32_t bottomBorder = 0);
// Draws a laid-out text placed inside the rect (its generator's anchor) through the text clip
// material in the colour, with the font's texture.
void DrawGUIClippedText(const TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect,
                        TextRenderingPrivate::Font* font, const ColorRGBAf& color);

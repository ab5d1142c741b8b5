#pragma once
// The per-pixel clip of immediate-mode drawing: a 16-texel alpha texture whose border texels are
// transparent, and the matrix that maps the visible rectangle onto its inner texels. Main thread
// only.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"

// Matrix mapping local GUI coordinates inside the visible rect r onto texels 1 to 15 of the
// 16-texel clip texture. A rect with no width (or no height) maps every point to the transparent
// border, so nothing of it draws.
Matrix4x4f ComputeClipTextureMatrix(const Rectf& r);

constexpr int kGUIClipTextureSize = 16;
constexpr const char* kGUIClipTextureName = "KolviGUIClip";
// One alpha texel of the clip texture: 255 inside, 0 on the one-texel border.
void GUIClipTexel(uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height);

class Texture2D;
// The process-wide hidden alpha texture "KolviGUIClip" (point filtered, clamped), made on first
// use; null without a graphics device.
Texture2D* GetGUIClipTexture();

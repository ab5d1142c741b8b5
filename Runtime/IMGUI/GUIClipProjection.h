#pragma once
// What the top clip of a repaint hands the drawing side. Main thread only.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"

// Where the top clip draws on the render target, filled for repaint events: the projection that
// maps the clip's local coordinates onto the target and the clip-texture matrix.
struct GUIClipProjection
{
    // The pixel rectangle of the orthographic part (height negative: y grows downwards) and the
    // placement by the GUI matrix it is multiplied with.
    Rectf orthoRect;
    Matrix4x4f placement;
    Matrix4x4f projection;
    Matrix4x4f clipTextureMatrix;
    Rectf viewport;
};

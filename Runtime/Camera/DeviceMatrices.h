#pragma once
// What every full-screen or pixel-space draw uses of the device's matrices: saving and restoring
// them, pixel and full-screen orthographic projections (with the half-texel shift some devices
// need), rounding float rectangles to pixels, the frustum planes of a matrix and the camera clip
// planes shaders read. Main thread only.
//
// DeviceMatricesState and DeviceViewProjectionState put back the device's matrices (projection,
// view, world) and publish "kolvi_CameraWorldClipPlanes0".."5" of what they put back;
// RectfToRectInt rounds edges half up with a far edge below 0 counted as 0; pixel, screen and
// full-screen projections with the half-texel shift of devices that need it;
// ExtractProjectionPlanes gives unit planes left, right, bottom, top, near, far (the geometry
// kernel's Plane, Runtime/Meshes/Geometry/Plane.h). SceneCullingParameters.h holds the camera's
// part of what culling reads.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Geometry/Plane.h"

// A rectangle of whole pixels, as the device takes its viewport.
using RectInt = GfxRect;

constexpr int kFrustumPlaneCount = 6;
enum FrustumPlane : int
{
    kFrustumPlaneLeft = 0,
    kFrustumPlaneRight,
    kFrustumPlaneBottom,
    kFrustumPlaneTop,
    kFrustumPlaneNear,
    kFrustumPlaneFar,
};

// Takes the device's world, view and projection matrices; puts them back (projection, view,
// world) when it ends and publishes the clip planes of what it put back.
class DeviceMatricesState
{
public:
    explicit DeviceMatricesState(GfxDevice& device);
    ~DeviceMatricesState();
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjectionState
{
public:
    explicit DeviceViewProjectionState(GfxDevice& device);
    ~DeviceViewProjectionState();
    DeviceViewProjectionState(const DeviceViewProjectionState&) = delete;
    DeviceViewProjectionState& operator=(const DeviceViewProjectionState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Each edge rounded half up; a far edge below 0 counts as 0.
RectInt RectfToRectInt(const Rectf& rect);
// The platform's correction of a rectangle before it reaches the device: none on this platform.
RectInt FlipScreenRectIfNeeded(const GfxDevice& device, const RectInt& rect);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);
// Orthographic over the rectangle, near -1 and far 100.
Matrix4x4f SetOrthoFromRect(const Rectf& rect);
// Moves the matrix by half a texel where the device samples texel corners; flip turns the
// vertical shift round; the back buffer's vertical shift is the other way.
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix, bool targetIsBackBuffer);
// The device's projection over the rectangle in pixels (and an identity view when asked).
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool identityView, bool flip);
// The screen's whole area as the viewport and the pixel projection over it.
void LoadScreenPixelMatrix(GfxDevice& device);
// The device's projection over [0, 1] x [0, 1] (with the half-texel shift unless asked not to)
// and an identity view.
void LoadFullScreenOrthoMatrix(bool noHalfTexelOffset, GfxDevice& device, float nearDistance, float farDistance);
// The six planes of the matrix, left, right, bottom, top, near, far, of unit normals pointing in.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane (&planes)[kFrustumPlaneCount]);
// The planes of the device's projection (as it applies it) times its view become
// "kolvi_CameraWorldClipPlanes0" to "kolvi_CameraWorldClipPlanes5".
void SetCameraWorldClipPlanes(GfxDevice& device);

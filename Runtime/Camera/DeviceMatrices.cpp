#include "Runtime/Camera/DeviceMatrices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

DeviceMatricesState::DeviceMatricesState(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatricesState::~DeviceMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    SetCameraWorldClipPlanes(m_Device);
}

DeviceViewProjectionState::DeviceViewProjectionState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjectionState::~DeviceViewProjectionState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    SetCameraWorldClipPlanes(m_Device);
}

namespace {

// The floor as an int32, within the int32 range; NaN counts as 0.
int32_t FloorToInt32(float value)
{
    if (!(value == value))
        return 0;
    constexpr float kLargestBelow2To31 = 2147483520.0f;
    const float clamped = std::clamp(value, -kLargestBelow2To31, kLargestBelow2To31);
    const int32_t truncated = int32_t(clamped);
    return float(truncated) > clamped ? truncated - 1 : truncated;
}

// The far edge as a whole pixel: rounded half up, below 0 counted as 0 (no unsigned wrap).
int32_t RoundedFarEdge(float edge)
{
    const float shifted = edge + 0.5f;
    return shifted > 0.0f ? FloorToInt32(shifted) : 0;
}

int32_t ClampedDifference(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) - int64_t(b), INT32_MIN, INT32_MAX));
}

bool RendersToBackBuffer(GfxDevice& device)
{
    return device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface();
}

} // namespace

RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt rounded;
    rounded.x = FloorToInt32(rect.x + 0.5f);
    rounded.y = FloorToInt32(rect.y + 0.5f);
    rounded.width = ClampedDifference(RoundedFarEdge(rect.x + rect.width), rounded.x);
    rounded.height = ClampedDifference(RoundedFarEdge(rect.y + rect.height), rounded.y);
    return rounded;
}

RectInt FlipScreenRectIfNeeded(const GfxDevice&, const RectInt& rect)
{
    return rect;
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(FlipScreenRectIfNeeded(device, RectfToRectInt(rect)));
}

Matrix4x4f SetOrthoFromRect(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix, bool targetIsBackBuffer)
{
    float dx = 0.0f, dy = 0.0f;
    if (GetGraphicsCaps().needsHalfTexelOffset)
    {
        dx = 0.5f;
        dy = targetIsBackBuffer ? -0.5f : 0.5f;
    }
    if (flip)
        dy = -dy;
    matrix.Get(0, 3) -= dx * matrix.Get(0, 0);
    matrix.Get(1, 3) -= dy * matrix.Get(1, 1);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool identityView, bool flip)
{
    Matrix4x4f matrix = SetOrthoFromRect(rect);
    ApplyHalfTexelOffset(flip, matrix, RendersToBackBuffer(device));
    device.SetProjectionMatrix(matrix);
    if (identityView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadScreenPixelMatrix(GfxDevice& device)
{
    const Vector2f& screen = GetCameraManager().GetDisplaySize();
    const Rectf rect(0.0f, 0.0f, screen.x, screen.y);
    SetViewportFromRect(device, rect);
    LoadPixelMatrix(rect, device, true, false);
}

void LoadFullScreenOrthoMatrix(bool noHalfTexelOffset, GfxDevice& device, float nearDistance, float farDistance)
{
    float dx = 0.0f, dy = 0.0f;
    if (GetGraphicsCaps().needsHalfTexelOffset && !noHalfTexelOffset)
    {
        const GfxRect viewport = device.GetViewport();
        dx = viewport.width != 0 ? 0.5f / float(viewport.width) : 0.0f;
        dy = viewport.height != 0 ? 0.5f / float(viewport.height) : 0.0f;
        if (RendersToBackBuffer(device))
            dy = -dy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, nearDistance, farDistance);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane (&planes)[kFrustumPlaneCount])
{
    // Row 3 plus or minus rows 0, 1 and 2 in turn.
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        float p[4];
        for (int column = 0; column < 4; ++column)
            p[column] = matrix.Get(3, column) + sign * matrix.Get(row, column);
        const Vector3f normal(p[0], p[1], p[2]);
        const float length = Magnitude(normal);
        // A degenerate matrix has planes without a direction; they stay zero rather than infinite.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        planes[i].normal = normal * scale;
        planes[i].distance = p[3] * scale;
    }
}

void SetCameraWorldClipPlanes(GfxDevice& device)
{
    static const auto kPlaneIndices = [] {
        InitializeBuiltinShaderParamNames();
        static constexpr const char* kNames[kFrustumPlaneCount] = {
            "kolvi_CameraWorldClipPlanes0", "kolvi_CameraWorldClipPlanes1", "kolvi_CameraWorldClipPlanes2",
            "kolvi_CameraWorldClipPlanes3", "kolvi_CameraWorldClipPlanes4", "kolvi_CameraWorldClipPlanes5"};
        std::array<int32_t, kFrustumPlaneCount> indices{};
        for (int i = 0; i < kFrustumPlaneCount; ++i)
            FindBuiltinVector(kNames[i], indices[i]);
        return indices;
    }();
    Plane planes[kFrustumPlaneCount];
    ExtractProjectionPlanes(device.GetDeviceProjectionMatrix() * device.GetViewMatrix(), planes);
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        device.GetBuiltinValues().vectors[kPlaneIndices[i]] = {planes[i].normal.x, planes[i].normal.y,
                                                               planes[i].normal.z, planes[i].distance};
}

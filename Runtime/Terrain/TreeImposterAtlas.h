#pragma once
// The picture distant single-mesh trees are drawn with: every prototype of a tree database
// rendered from the main camera's angle into its own strip of one render texture. It re-renders
// only when the camera turns by 0.1 degree or more, and once the view has been still for 16
// updates renders a mip-mapped copy and draws from that. Main thread.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class RenderTexture;
class TreeDatabase;

class TreeImposterAtlas
{
public:
    static constexpr int32_t kAtlasHeight = 256;
    static constexpr int32_t kAtlasWidthLimit = 2048;
    static constexpr int32_t kStillUpdatesBeforeMipMaps = 16;

    struct BillboardParams
    {
        float a;
        float b;
        float s;
    };

    // Without render-texture support nothing is made and the atlas stays empty. Its camera and
    // textures are held by identifier; once something else destroyed them it renders nothing.
    explicit TreeImposterAtlas(TreeDatabase& database);
    ~TreeImposterAtlas();
    TreeImposterAtlas(const TreeImposterAtlas&) = delete;
    TreeImposterAtlas& operator=(const TreeImposterAtlas&) = delete;

    // True when the texture billboards should sample changed.
    bool Update(const Camera& mainCamera);
    // From the pitch of the last render.
    BillboardParams GetBillboardParams() const;

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const;
    const dynamic_array<Rectf>& GetRectangles() const { return m_Rectangles; }
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    int32_t GetWidth() const { return m_Width; }
    // Every prototype rendered once per count.
    int32_t GetRenderCount() const { return m_RenderCount; }

private:
    void ComputeLayout();
    static RenderTexture* CreateTexture(int32_t width, int32_t height, bool mipMaps);
    void Render(Camera& camera, float pitch, float yaw);
    void RenderPrototype(Camera& camera, size_t index);

    TreeDatabase& m_Database;
    dynamic_array<Rectf> m_Rectangles;
    PPtr<Camera> m_Camera;
    PPtr<RenderTexture> m_MovingTexture;
    PPtr<RenderTexture> m_StillTexture;
    bool m_Supported = false;
    float m_LastPitch;
    float m_LastYaw;
    bool m_UsingStillTexture = true;
    int32_t m_StillFrames = 0;
    int32_t m_Width = 0;
    Matrix4x4f m_CameraMatrix = Matrix4x4f::identity;
    int32_t m_RenderCount = 0;
};

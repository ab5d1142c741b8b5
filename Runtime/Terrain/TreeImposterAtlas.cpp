/*
 * Draws each tree prototype's billboard mesh through a private orthographic camera into a strip of
 * a shared texture, and yields the blend values that go with that picture. The constructor fixes
 * the strips and makes two textures of equal size, one with mip maps. Update compares the main
 * camera's pitch and yaw with those of the last render, picks the target texture and calls Render,
 * which clears it and has RenderPrototype fill the strips in turn. The strips are matched to
 * prototypes by index, so the database's list must keep its order and length while the atlas
 * lives.
 */
#include "Runtime/Terrain/TreeImposterAtlas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr uint32_t kHideAndDontSave = 61;
constexpr uint32_t kClearSolidColor = 2;
constexpr uint32_t kClearNothing = 4;
constexpr int32_t kColorFormatARGB32 = 0;
// Below this turn (0.1 degree) the pictures are kept.
constexpr float kAngleTolerance = 0.0017453292f;

// The difference wrapped into (-pi, pi].
float AngleDifference(float a, float b)
{
    // The remainder lies between -2 pi and 2 pi, so one correction is enough: 359.97 degrees
    // against 0.03 gives 359.94, which becomes -0.06.
    float difference = std::fmod(a - b, 2.0f * kPI);
    if (difference > kPI)
        difference -= 2.0f * kPI;
    else if (difference <= -kPI)
        difference += 2.0f * kPI;
    return difference;
}

Transform& TransformOf(const Camera& camera)
{
    return *camera.GetGameObject().QueryComponent<Transform>();
}
}  // namespace

// The infinite last angles can't pass Update's finite test, so the first update that gets that far
// renders whatever the view is.
TreeImposterAtlas::TreeImposterAtlas(TreeDatabase& database)
    : m_Database(database),
      m_Rectangles(kMemTerrain),
      m_LastPitch(std::numeric_limits<float>::infinity()),
      m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_Supported = GetGraphicsCaps().hasRenderToTexture;
    if (!m_Supported)
        return;
    ComputeLayout();
    m_MovingTexture = CreateTexture(m_Width, kAtlasHeight, false);
    m_StillTexture = CreateTexture(m_Width, kAtlasHeight, true);

    Kolvi::GameObject& object = CreateGameObject("Imposter Camera", {"Transform", "Camera"});
    object.SetHideFlags(kHideAndDontSave);
    Camera& camera = *object.QueryComponent<Camera>();
    m_Camera = PPtr<Camera>(&camera);
    // Must agree with the initial m_UsingStillTexture, because Update sets the target again only
    // on a switch.
    camera.SetTargetTexture(m_StillTexture);
    camera.SetClearFlags(kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    camera.SetOrthographic(true);
    // RenderPrototype issues the meshes itself, so the camera needs no layers of its own.
    camera.SetCullingMask(0);
    // Rendered by the atlas alone, never by the camera loop.
    camera.SetEnabled(false);
}

TreeImposterAtlas::~TreeImposterAtlas()
{
    // Without its camera the object is a teardown's in progress (components go before their
    // objects), and its component list is no longer safe to walk.
    if (Camera* camera = m_Camera.Dereference())
        DestroyGameObjectHierarchy(camera->GetGameObject());
    DestroyIfAlive(m_MovingTexture);
    DestroyIfAlive(m_StillTexture);
}

RenderTexture* TreeImposterAtlas::GetTexture() const
{
    // Null without render-texture support or once the chosen texture has been destroyed.
    return (m_UsingStillTexture ? m_StillTexture : m_MovingTexture).Dereference();
}


// Each prototype asks for 256 texels times its width to height ratio, capped at 1, plus one.
// Ratios of 1 and 0.25 need 257 + 65 = 322, which is 66 from 256 and 190 from 512, so the width is
// 256. No prototypes give a width of 0, which the clamp raises to 1.
void TreeImposterAtlas::ComputeLayout()
{
    const dynamic_array<TreeDatabase::Prototype>& prototypes = m_Database.GetPrototypes();
    const float height = float(kAtlasHeight);
    float sum = 0.0f;
    for (const TreeDatabase::Prototype& prototype : prototypes)
        sum += height * std::min(prototype.widthToHeight, 1.0f) + 1.0f;

    // The nearer of the two powers of two around the sum, the upper one on a tie.
    const int32_t needed = int32_t(sum + 0.5f);
    int32_t power = 1;
    // Going one power past the limit is enough, since the clamp below brings any larger result
    // back to 2048.
    while (power < needed && power < kAtlasWidthLimit * 2)
        power *= 2;
    const int32_t width = needed - power / 2 < power - needed ? power / 2 : power;
    m_Width = std::clamp(width, 1, kAtlasWidthLimit);

    const float texel = 1.0f / float(m_Width);
    float total = 0.0f;
    m_Rectangles.reserve(prototypes.size());
    for (const TreeDatabase::Prototype& prototype : prototypes)
    {
        const float share = height * std::min(prototype.widthToHeight, 1.0f) / sum;
        // Strips are in fractions of the texture width and inset by a texel on both sides, which
        // keeps neighbours apart when sampled.
        m_Rectangles.push_back(Rectf(total + texel, 0.0f, share - 2.0f * texel, 1.0f));
        total += share;
    }
}

RenderTexture* TreeImposterAtlas::CreateTexture(int32_t width, int32_t height, bool mipMaps)
{
    RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(kColorFormatARGB32);
    texture->SetDepthFormat(RenderTexture::kDepthFormat16);
    texture->SetMipMap(mipMaps);
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

bool TreeImposterAtlas::Update(const Camera& mainCamera)
{
    // Nothing can be drawn before the shaders' global values exist, nor once a teardown took the
    // camera or the textures.
    Camera* camera = m_Camera.Dereference();
    if (!m_Supported || !GetGlobalPassApplyContext() || !camera || !m_MovingTexture.Dereference() ||
        !m_StillTexture.Dereference())
        return false;
    const Vector3f angles = QuaternionToEuler(TransformOf(mainCamera).GetRotation(), kRotationOrderDefault);
    bool switched = false;
    // This comes before the angle test, so the change to mip maps renders even though the view is
    // unchanged.
    if (m_StillFrames >= kStillUpdatesBeforeMipMaps && !m_UsingStillTexture)
    {
        m_UsingStillTexture = true;
        switched = true;
    }
    else
    {
        // Angles are compared with the last render, not the last update, so a slow turn adds up:
        // at 0.06 degrees an update the second one reaches 0.12 and renders. Roll is not compared,
        // as Render sets it to zero.
        if (GetTexture()->IsCreated() && std::isfinite(m_LastPitch) && std::isfinite(m_LastYaw) &&
            std::fabs(AngleDifference(angles.x, m_LastPitch)) < kAngleTolerance &&
            std::fabs(AngleDifference(angles.y, m_LastYaw)) < kAngleTolerance)
        {
            ++m_StillFrames;
            return false;
        }
        m_StillFrames = 0;
        // While the still texture has never been created, the render goes into it without a
        // switch.
        if (m_UsingStillTexture && GetTexture()->IsCreated())
        {
            m_UsingStillTexture = false;
            switched = true;
        }
    }
    if (switched)
        camera->SetTargetTexture(PPtr<RenderTexture>(GetTexture()));
    Render(*camera, angles.x, angles.y);
    // False after a render into the same texture, since billboards then keep sampling what they
    // already had.
    return switched;
}

void TreeImposterAtlas::Render(Camera& camera, float pitch, float yaw)
{
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    TransformOf(camera).SetRotation(EulerToQuaternion(Vector3f(pitch, yaw, 0.0f), kRotationOrderDefault));
    // Read after the rotation is set and before RenderPrototype moves the camera, so its
    // directions are those of this render.
    m_CameraMatrix = camera.GetCameraToWorldMatrix();

    RenderTexture* previous = RenderTexture::GetActive();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // RenderPrototype leaves the camera on kClearNothing, so the solid colour has to be restored
    // before the whole texture is cleared.
    camera.SetClearFlags(kClearSolidColor);
    camera.SetupRender(context, camera.GetRenderMatrices(), kRenderFlagSetViewport);
    camera.Clear(false);
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
    for (size_t i = 0; i < m_Rectangles.size(); ++i)
        RenderPrototype(camera, i);
    RenderTexture::SetActive(previous);
    ++m_RenderCount;
}

void TreeImposterAtlas::RenderPrototype(Camera& camera, size_t index)
{
    const TreeDatabase::Prototype& prototype = m_Database.GetPrototypes()[index];
    Mesh* mesh = PPtr<Mesh>(prototype.mesh).Dereference();
    // The strip of a skipped prototype keeps the background colour.
    if (prototype.billboardMaterials.empty() || !mesh)
        return;
    Transform& transform = TransformOf(camera);
    const Vector3f centre(0.0f, prototype.top - prototype.height * 0.5f, 0.0f);
    const Vector3f forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    // With an orthographic view the distance does not change the size; it only has to put the
    // whole tree in front of the camera.
    transform.SetLocalPosition(centre - forward * (2.0f * (prototype.height + prototype.billboardWidth)));
    // Another clear here could wipe strips already drawn.
    camera.SetClearFlags(kClearNothing);
    camera.SetNormalizedViewportRect(m_Rectangles[index]);
    camera.SetAspect(std::min(prototype.widthToHeight, 1.0f));
    // Half the larger side, so the tree fits both ways. One 4 high and 8 wide gets a view 8 by 8
    // at aspect 1, and one 4 high and 2 wide gets 4 by 2 at aspect 0.5.
    camera.SetOrthographicSize(std::max(prototype.height, prototype.billboardWidth) * 0.5f);
    PassApplyContext& context = *GetGlobalPassApplyContext();
    camera.SetupRender(context, camera.GetRenderMatrices(), kRenderFlagSetViewport);
    GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity);
    for (size_t k = 0; k < prototype.billboardMaterials.size(); ++k)
    {
        Material* material = prototype.billboardMaterials[k].Dereference();
        Shader* shader = material ? material->GetShader() : nullptr;
        if (!shader)
            continue;
        const int32_t subShader = shader->GetActiveSubShaderIndex();
        for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
            if (const ChannelAssignments* channels = material->SetPass(pass, context, subShader))
                DrawMesh(*channels, *mesh, int32_t(k), nullptr);
    }
}

// Meaningful only after a render, as the last pitch is infinite until then. At 60 degrees a is
// 0.5, t is 0.4, and s and b are both 0.352; at 45 degrees s is 0.028 and b stays at its floor of
// 0.1.
TreeImposterAtlas::BillboardParams TreeImposterAtlas::GetBillboardParams() const
{
    float degrees = m_LastPitch * (180.0f / kPI);
    // An upward pitch may arrive as a large positive angle: 295 becomes -65, which the absolute
    // values below treat like 65.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    const float a = 1.0f - std::cos(degrees * (kPI / 180.0f));
    float s = 0.0f;
    if (std::fabs(degrees) >= 40.0f)
    {
        const float t = std::clamp((std::fabs(degrees) - 40.0f) / 50.0f, 0.0f, 1.0f);
        s = t * t * (3.0f - 2.0f * t);
    }
    return {a, std::max(s, 0.1f), s};
}

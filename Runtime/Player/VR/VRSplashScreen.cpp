/*
 * Runs the splash as a small state machine that Update advances by at most one step a call. The
 * constructor makes the camera and an empty root; the first Update builds the image quad under
 * that root and may start the scene load; later calls wait out the duration, hide the root, then
 * hand over to the first scene. Objects are held by instance identifier and looked up anew at each
 * use, so one destroyed elsewhere is found as null. The load operation is held by pointer and
 * released either at the end or in the destructor.
 */
#include "Runtime/Player/VR/VRSplashScreen.h"

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Hidden and never saved: the quad's mesh and material belong to the splash alone.
constexpr uint32_t kSplashHideFlags = 61;
// The quad stands this far in front of the splash camera.
constexpr float kQuadDistance = 3.0f;
VRSplashSceneLoader s_SceneLoader = nullptr;

// The loader is read at each call, so one set while a splash is up still applies to a load not yet
// begun. The caller must release the operation it gets and must accept null.
AsyncOperation* LoadFirstScene(bool asynchronous)
{
    return s_SceneLoader ? s_SceneLoader(asynchronous) : PlayerLoadFirstScene(asynchronous);
}

// Null for identifier 0 and for an object already destroyed, so each caller tests the result.
Kolvi::GameObject* GameObjectOf(int32_t instanceID)
{
    return PPtr<Kolvi::GameObject>(instanceID).Dereference();
}

Transform* TransformOf(int32_t instanceID)
{
    Kolvi::GameObject* object = GameObjectOf(instanceID);
    return object ? object->QueryTransform() : nullptr;
}

Texture* SplashTexture()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? PPtr<Texture>(settings->m_VirtualRealitySplashScreen.instanceID).Dereference() : nullptr;
}

// The built-in quad's geometry in a mesh of the splash's own, so that the shared quad keeps its
// colours; every vertex grey and half transparent.
Mesh* MakeQuadMesh()
{
    const BuiltinResources* resources = GetBuiltinResources();
    auto* builtin = resources ? dynamic_cast<Mesh*>(resources->GetResource(kClassID_Mesh, "Quad.fbx")) : nullptr;
    if (!builtin)
        return nullptr;
    // The mesh is made only after the built-in quad is found, so a failed lookup leaves nothing to
    // destroy. The caller must keep its identifier for the destructor.
    Mesh* mesh = CreateObject<Mesh>(kMemVR);
    mesh->SetHideFlags(kSplashHideFlags);
    mesh->CopyGeometryFrom(*builtin);
    // Sized by the vertex count, so the geometry has to be copied first.
    const std::vector<ColorRGBAf> colors(mesh->GetVertexCount(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    mesh->SetColors(colors.data(), uint32_t(colors.size()));
    return mesh;
}

// Null without the built-in shader; the quad then stays without a material.
Material* MakeQuadMaterial(Texture& texture)
{
    const BuiltinResources* resources = GetBuiltinResources();
    auto* shader =
        resources ? dynamic_cast<Shader*>(resources->GetResource(kClassID_Shader, "Internal-GUITexture.shader")) : nullptr;
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kSplashHideFlags);
    material->SetTexture(PropertyNameToId("_MainTex"), &texture);
    return material;
}

void DestroyIfAlive(int32_t instanceID)
{
    if (Object* object = PPtr<Object>(instanceID).Dereference())
        DestroyObjectChecked(object, true);
}

void DestroyHierarchyIfAlive(int32_t instanceID)
{
    if (Kolvi::GameObject* object = GameObjectOf(instanceID))
        DestroyGameObjectHierarchy(*object);
}
} // namespace

void SetVRSplashSceneLoader(VRSplashSceneLoader loader)
{
    s_SceneLoader = loader;
}

VRSplashScreen::VRSplashScreen(VRDevice& device, bool loadAsynchronously, const Vector3f& position,
                               double durationSeconds, float scale)
    : m_Device(device), m_LoadAsynchronously(loadAsynchronously), m_Duration(durationSeconds)
{
    Kolvi::GameObject& cameraObject = CreateGameObject("camera", {"Transform", "Camera"});
    m_CameraObject = cameraObject.GetInstanceID();
    Camera* camera = cameraObject.QueryComponent<Camera>();
    if (camera)
    {
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        // What was on the target before the splash is not shown through it.
        if (IsGfxDevice())
            camera->Clear(false);
    }
    m_Device.Enable();

    Kolvi::GameObject& root = CreateGameObject("SplashRootObject", {"Transform"});
    m_RootObject = root.GetInstanceID();
    Transform* rootTransform = root.QueryTransform();
    Transform* cameraTransform = cameraObject.QueryTransform();
    if (rootTransform && cameraTransform)
    {
        // Placed in the camera's frame, then left in the world where the camera put it.
        rootTransform->SetParent(cameraTransform, kWorldPositionStays);
        rootTransform->SetLocalPosition(position);
        // Depth keeps the factor 1: with a scale of 2 the quad doubles in width and height but
        // still stands 3 from the root, not 6.
        rootTransform->SetLocalScale(Vector3f(scale, scale, 1.0f));
        // Once detached, the root no longer follows the camera, and its local values are world
        // values.
        rootTransform->SetParent(nullptr, kWorldPositionStays);
    }
}

VRSplashScreen::~VRSplashScreen()
{
    // A splash torn down before its end (its device replaced) takes its camera and quad along.
    DestroyHierarchyIfAlive(m_RootObject);
    // The quad is a child of the root and has gone with it. After a normal end both identifiers
    // are 0 and neither call finds anything.
    DestroyHierarchyIfAlive(m_CameraObject);
    if (m_LoadOperation)
        m_LoadOperation->Release();
    // Mesh and material hang on no hierarchy and ForgetObjects keeps their identifiers, so they
    // are destroyed here in either case, after the quad that uses them.
    DestroyIfAlive(m_QuadMaterial);
    DestroyIfAlive(m_QuadMesh);
}

// Without an image or root it returns before asking the device, and the quad identifier stays 0;
// Update goes on to the load all the same.
void VRSplashScreen::BuildImageQuad()
{
    Texture* texture = SplashTexture();
    Transform* root = TransformOf(m_RootObject);
    if (!texture || !root)
        return;
    const Vector3f size = VRSplashQuadSize(float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    const Vector3f rootScale = root->GetLocalScale();
    const bool placedByDevice =
        m_Device.PlaceSplashScreen(*texture, Vector3f(0.0f, 0.0f, kQuadDistance), root->GetLocalRotation(),
                                   Vector3f(size.x * rootScale.x, size.y * rootScale.y, size.z));

    // Built even when the device shows the image; only the camera's target eye differs then.
    Kolvi::GameObject& quad = CreateGameObject("Quad", {"Transform", "MeshFilter", "MeshRenderer"});
    m_QuadObject = quad.GetInstanceID();
    if (Mesh* mesh = MakeQuadMesh())
    {
        m_QuadMesh = mesh->GetInstanceID();
        if (auto* filter = quad.QueryComponent<MeshFilter>())
            filter->SetSharedMesh(mesh);
    }
    if (Material* material = MakeQuadMaterial(*texture))
    {
        m_QuadMaterial = material->GetInstanceID();
        if (auto* renderer = quad.QueryComponent<MeshRenderer>())
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialPPtr(0, PPtr<Material>(material));
        }
    }
    if (Transform* transform = quad.QueryTransform())
    {
        // The parent comes first: keeping the world position rewrites the local values, which the
        // next two calls then set. The size goes in unscaled because the root's scale already
        // applies to its children, whereas the device was given the product.
        transform->SetParent(root, kWorldPositionStays);
        transform->SetLocalPosition(Vector3f(0.0f, 0.0f, kQuadDistance));
        transform->SetLocalScale(size);
    }
    // The device shows the image itself: the splash camera draws into no eye.
    if (placedByDevice)
        if (Kolvi::GameObject* cameraObject = GameObjectOf(m_CameraObject))
            if (Camera* camera = cameraObject->QueryComponent<Camera>())
                camera->SetTargetEye(0);
}

// Destroys nothing. With the identifiers at 0 the destructor leaves these objects alone.
void VRSplashScreen::ForgetObjects()
{
    m_CameraObject = 0;
    m_RootObject = 0;
    m_QuadObject = 0;
}

bool VRSplashScreen::Update()
{
    // An ended splash tells its device once.
    if (m_Ended)
        return false;
    if (!m_Started)
    {
        BuildImageQuad();
        if (m_LoadAsynchronously)
        {
            m_LoadOperation = LoadFirstScene(true);
            if (m_LoadOperation)
                m_LoadOperation->SetAllowSceneActivation(false);
        }
        // Read after the quad is built and the load begun, so the time those take does not shorten
        // the showing.
        m_StartTime = GetTimeSinceStartup();
        m_Started = true;
        return true;
    }
    if (GetTimeSinceStartup() - m_StartTime < m_Duration)
        return true;

    if (m_FirstPhase)
    {
        // The image stays until the loading thread has read the scene; only its activation waits.
        if (m_LoadAsynchronously && m_LoadOperation)
        {
            // Only a preload operation reports the state between read and activated; the
            // comparison also accepts one that is already done.
            const auto* preload = dynamic_cast<const PreloadManagerOperation*>(m_LoadOperation);
            const bool performed =
                preload ? preload->GetStatus() >= kPreloadOperationPerformed : m_LoadOperation->IsDone();
            if (!performed)
                return true;
        }
        if (Kolvi::GameObject* root = GameObjectOf(m_RootObject))
            root->SetActive(false);
        // Returning here puts the activation in a later frame than the hiding of the image.
        m_FirstPhase = false;
        return true;
    }

    if (m_LoadAsynchronously)
    {
        // A load that could not start has nothing to wait for.
        if (m_LoadOperation)
        {
            m_LoadOperation->SetAllowSceneActivation(true);
            if (!m_LoadOperation->IsDone())
                return true;
        }
        ForgetObjects();
        m_Device.ResetTracking();
        if (m_LoadOperation)
        {
            // Cleared after the release so that the destructor does not release it again.
            m_LoadOperation->Release();
            m_LoadOperation = nullptr;
        }
    }
    else
    {
        ForgetObjects();
        // The old world goes before the load, or the new scene's objects would be destroyed with
        // it.
        DestroyWorld();
        if (AsyncOperation* operation = LoadFirstScene(false))
            operation->Release();
    }
    // Set before the device is told, so an Update made from within that call returns false at
    // once.
    m_Ended = true;
    m_Device.SplashScreenFinished();
    return false;
}

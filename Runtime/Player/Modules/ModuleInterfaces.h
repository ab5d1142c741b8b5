#pragma once
// The registry of optional engine modules: one process-wide interface pointer per module, null
// until the module's initialise callback sets it and again after its cleanup callback clears it.
// The rest of the engine reaches a module only through these getters and tests for null, so a
// build without the module runs unchanged.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/PPtr.h"

class AudioClip;
class AudioCustomFilter;
class AwakeFromLoadQueue;
class Camera;
class Collider;
class Collider2D;
class LODManager;
class Material;
class Matrix4x4f;
class Mesh;
class Object;
class UserBehaviour;
class WWW;
struct Hash128;
struct SceneCullingParameters;
struct SceneNode;
namespace soundkit
{
class Unit;
}
namespace Kolvi
{
class GameObject;
}

// Interfaces that the player layer only hands around; their modules define them.
class IAnimationStateNetworkProvider;
// Declared with the animator runtime (Runtime/Animator/IAnimation.h).
class IAnimation;
class IIMGUI;
class IPhysics;
class ITerrainPhysics;
class IOcclusionCulling;
namespace TextRendering
{
class ITextRendering;
}

// A move of lightmap indices: an index below 0xFFFE and at or above the threshold gets the
// delta added (16-bit arithmetic); a delta of 0 changes nothing.
struct LightmapIndexShift
{
    int32_t threshold = -1;
    int32_t delta = 0;

    uint16_t Apply(uint16_t index) const
    {
        return index < 0xFFFE && int32_t(index) >= threshold ? uint16_t(index + delta) : index;
    }
};

// The real-time GI runtime as the rest of the engine reaches it.
class IGIKit
{
public:
    // An animation wrote the emission colour of a renderer that has a real-time lightmap.
    virtual bool UpdateRendererEmissiveColor(int32_t rendererInstanceID, const ColorRGBAf& color) = 0;
    // The renderer's system recomputes its albedo and emission; false for an unmapped renderer.
    virtual bool ScheduleRendererMaterialUpdate(int32_t rendererInstanceID) = 0;
    // A scene was loaded: its GI data folder is to be read.
    virtual void LoadSceneData(int32_t sceneHandle) = 0;
    // Reloads the GI data from the folder (empty: only brings the runtime in line with the
    // active settings' scene mapping).
    virtual void LoadGIData(const std::string& dataFolder) = 0;
    virtual void ScheduleAllMaterialUpdates() = 0;
    // After a camera has rendered: the GI debug overlay over a screen of that size.
    virtual void DrawDebugView(int32_t screenWidth, int32_t screenHeight) = 0;

protected:
    ~IGIKit() = default;
};

// The terrain module as the rest of the engine reaches it: lightmap indices kept right across
// additive loads and unloads, the ground heights, GI's questions and each camera's terrain cull.
class ITerrainManager
{
public:
    // Every loaded terrain in memory: a static index below 0xFFFE gets + lightmapOffset, a
    // real-time one below 0xFFFE + realtimeOffset.
    virtual void OffsetLoadedTerrainLightmapIndices(const AwakeFromLoadQueue& loaded, int32_t lightmapOffset,
                                                    int32_t realtimeOffset) = 0;
    // Every terrain the manager holds.
    virtual void ShiftTerrainLightmapIndices(const LightmapIndexShift& lightmapShift,
                                             const LightmapIndexShift& realtimeShift) = 0;
    // The ground height the navigation asks of a terrain: terrainData (may be null) placed with its
    // corner at terrainCorner. False unless it is terrain data and the position's x and z lie on
    // its rectangle; otherwise height is the corner's y plus the terrain's height there.
    virtual bool SampleTerrainHeight(const Object* terrainData, const Vector3f& terrainCorner,
                                     const Vector3f& worldPosition, float& height) const = 0;

    // What real-time GI draws a terrain with (the terrain is a live object of class 218): the
    // material of its base map (null while the terrain is not active), the texture property whose
    // scale and offset are set per GI instance, and its unit quad.
    virtual Material* GetBaseMapMaterial(Object& terrain) = 0;
    virtual int32_t GetMainTexPropertyID() const = 0;
    virtual Mesh* GetQuadMesh(Object& terrain) = 0;
    virtual AABB GetTerrainBoundsForGI(Object& terrain) = 0;
    // which 0: the baked lightmap scale-offset; 1: the real-time one.
    virtual Vector4f GetTerrainLightmapST(Object& terrain, int32_t which) = 0;

    // A camera's cull: every active terrain in the cull's layers queues its height field and
    // detail patches and draws its trees for the camera.
    virtual void CullAllTerrains(Camera& camera, const SceneCullingParameters& parameters) = 0;
    // The camera's tree render nodes and their world bounds, held by the manager until the next
    // collection; answers their count.
    virtual int32_t CollectTreeRenderNodes(Camera& camera, const SceneNode*& nodes, const AABB*& bounds) = 0;
    // Each collected manager's index entry set to the tree renderers' level-of-detail managers.
    virtual void CollectTreeLODGroups(Camera& camera, LODManager** managers, int32_t count) = 0;
    // After the cull, the visible entries of the collected tree nodes.
    virtual void OnTreesCulled(const int32_t* visible, int32_t count) = 0;

protected:
    ~ITerrainManager() = default;
};

// The audio and video module as the rest of the engine reaches it; the slots keep this order.
class IAudio
{
public:
    // The listener's pause and the player's (true while paused).
    virtual void SetListenerPause(bool paused) = 0;
    virtual void SetPause(bool paused) = 0;
    // Once per fixed step, before the fixed behaviour updates.
    virtual void FixedUpdate() = 0;
    // Once per frame, after the canvas update.
    virtual void Update() = 0;
    // Every live video texture: stopped at the quit, updated after the behaviours' updates while
    // the device is usable, paused before a scene's objects are unloaded.
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void VideoTexturesFirstHook() = 0;
    virtual void VideoTexturesSecondHook() = 0;
    // A clip reading from a download (played while it arrives, kept compressed, of the kit's sound
    // type, 0 from the URL); null when it cannot be set up.
    virtual ::AudioClip* CreateAudioClipFromStream(WWW& download, bool stream, bool compressed, int32_t audioType) = 0;
    virtual bool IsFormatSupportedByStreaming(const std::string& url) = 0;
    // The kit units of script behaviours that filter audio.
    virtual ::soundkit::Unit* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(UserBehaviour* behaviour) = 0;
    virtual void DestroyAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual ::soundkit::Unit* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(::soundkit::Unit* dsp, bool bypass) = 0;
    // The audio manager's awake and its output and recording drivers (by identifier).
    virtual void AudioManagerAwakeFromLoad(int32_t mode) = 0;
    virtual bool SetOutputDriverByGUID(const Hash128* guid) = 0;
    virtual void SetRecordDriverGUID(const Hash128* guid) = 0;
    virtual int32_t GetNumOutputDrivers() = 0;

protected:
    ~IAudio() = default;
};

// The particle module as other subsystems reach it before they read what the particles made.
class IParticleSystem
{
public:
    // The frame's particle update is complete and the graphics work still reading the last
    // frame's particles has passed.
    virtual void SyncAllParticleSystems() = 0;

protected:
    ~IParticleSystem() = default;
};

// Decides whether audio stays paused when the player runs again.
class IAudioPauseOverride
{
public:
    virtual bool KeepsAudioPaused() = 0;

protected:
    ~IAudioPauseOverride() = default;
};

// An object that paces frames itself; the loop applies the target frame rate when it asks for it.
class IFramePacing
{
public:
    virtual bool IsFrameDue() = 0;
    virtual bool IsCatchUpDue() = 0;

protected:
    ~IFramePacing() = default;
};

// The VR device as the player layer sees it: pause handling, the first-scene splash and the
// hooks of the frame. The VR module owns the device and adds the rendering operations.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    virtual void AfterFixedUpdate() = 0;
    virtual void PostLateUpdate() = 0;
    virtual void PostLateUpdateEnd() = 0;
    virtual void EndOfFrame() = 0;
    // True when the player becomes paused, false when it runs again.
    virtual void SetPaused(bool paused) = 0;
    // Loads the first scene behind the device's splash screen.
    virtual void ShowVRSplashScreen() = 0;
    virtual bool IsDevicePresent() const = 0;
    virtual bool WantsSplashScreen() = 0;
    // Waits a tenth of a second while the device keeps the player paused.
    virtual void IdleSleep() = 0;
    virtual bool IsPausedByDevice() = 0;
    virtual bool HasFocus() = 0;

    // What cameras ask of the device: whether it is active and renders a stereo pair; each value
    // query writes the device's own value and answers true when it supplies one (false: the
    // camera keeps its own).
    virtual bool IsActive() const = 0;
    virtual bool IsStereoRenderingActive() const = 0;
    virtual bool GetFieldOfView(float& degrees) const = 0;
    virtual bool GetAspect(float& aspect) const = 0;
    virtual bool GetEyeSeparation(float& separation) const = 0;
    // The view and projection matrices of eye 0 (left) or 1 (right) for the camera.
    virtual bool GetEyeViewMatrix(const Camera& camera, int32_t eye, Matrix4x4f& matrix) const = 0;
    virtual bool GetEyeProjectionMatrix(const Camera& camera, int32_t eye, Matrix4x4f& matrix) const = 0;
    // The view and projection a stereo pair culled once is culled with.
    virtual bool GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection) const = 0;

    // The stereo render's hand-offs, in order: the camera begins; each eye is made active (the
    // device may give the camera its own target texture for it) and ended; eye 0 is made active
    // again and the camera ends.
    virtual void BeginCameraRender(Camera& camera) = 0;
    virtual void SetActiveEye(Camera& camera, int32_t eye) = 0;
    virtual void EndEyeRender(Camera& camera, int32_t eye) = 0;
    virtual void EndCameraRender(Camera& camera) = 0;
    // What the render loops hand the device: the camera's depth texture is drawn; the view matrix
    // of the G-buffer and pre-pass base passes; the ambient before the opaque forward pass.
    virtual void AfterDepthTexture(Camera& camera) = 0;
    virtual void SetBasePassViewMatrix(const Matrix4x4f& worldToCamera) = 0;
    virtual void SetForwardAmbient(const ColorRGBAf& ambient) = 0;
};

// What one animation curve drives: the CRC-32 of the transform path below the animated root (0
// the root itself), the property (a name hash; for transforms the channel, 1 position, 2
// rotation, 3 scale, 4 Euler rotation; whatever a custom binding stores when it parses the
// attribute name), the script of a script property, the component class, the custom binding
// that serves it (0 none) and whether the curve holds object references. Stored as 24 bytes.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    friend bool operator==(const GenericBinding&, const GenericBinding&) = default;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// A curve bound to one target object: the attribute word as the binding returned it.
struct BoundCurve
{
    uint32_t attribute = 0;
    Object* targetObject = nullptr;
};

// How the animation module reads and writes one kind of animated property. A binding turns an
// attribute name into a generic binding, binds that to a target (answering the value type: a
// class ID for object-reference curves, 100001 for bools, 100002 for floats) and then reads and
// writes values through the bound curve.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // False when the name is none of this binding's properties.
    virtual bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const = 0;
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    // The curve attribute of a stored property path, and the stored path of a bound curve.
    virtual std::string PropertyPathToAttribute(Object& target, const char* propertyPath) const = 0;
    virtual std::string AttributeToPropertyPath(const BoundCurve& bound) const = 0;
};

// What a 3D ray query hit (48 bytes, the layout of the script value of the same name).
struct RaycastHit
{
    Vector3f m_Point;
    Vector3f m_Normal;
    // The source mesh's triangle for a mesh collider, else 0xFFFFFFFF.
    uint32_t m_FaceID = 0xFFFFFFFFu;
    float m_Distance = 0;
    Vector2f m_UV;
    Collider* m_Collider = nullptr;
};
static_assert(sizeof(RaycastHit) == 48 && std::is_standard_layout_v<RaycastHit>);

// One particle's segment for a batch cast: the particle's index, where it was and is, its radius.
struct ParticleRay
{
    uint32_t index = 0;
    Vector3f start;
    Vector3f end;
    float radius = 0;
};

// The closest hit of one cast segment: the segment's index in the batch, the hit point and normal,
// the collider and the receiver (the collider's rigid body, else the collider itself).
struct ParticleRayHit
{
    uint32_t rayIndex = 0;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID = 0;
    int32_t receiverInstanceID = 0;
};

// The 3D physics module's ray queries for the rest of the engine. A query ray's direction is of
// unit length. Trigger interaction 0 follows the physics settings for trigger colliders, 1
// ignores them, 2 hits them.
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The closest hit within maxDistance of a collider on a layer of the mask, into hit; false
    // when nothing is hit, and hit is left as it was.
    virtual bool Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                         float maxDistance) = 0;
    // Every hit within maxDistance, appended to hits in the order the scene found them. A module
    // without it logs "unsupported" once and appends nothing.
    virtual void RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                            std::vector<RaycastHit>& hits, float maxDistance);
    // The game object of the hit collider's attached body, else of the collider; null without one.
    virtual Kolvi::GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
    // Every segment's closest hit among at most maxColliders colliders of the mask's layers (the
    // moving ones only with collidesWithDynamic; from inside a shape only with interior) into
    // hits, which has room for count; answers how many. A module without it logs "unsupported"
    // once and answers 0.
    virtual size_t CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits, uint32_t layerMask,
                                    bool collidesWithDynamic, int32_t maxColliders, bool interior);
};

// What a 2D query hit (40 bytes, the layout of the script value of the same name).
struct RaycastHit2D
{
    // The centre of the cast shape at the hit; a ray's own point.
    Vector2f m_Centroid;
    Vector2f m_Point;
    Vector2f m_Normal;
    float m_Distance = 0;
    // The share of the cast length travelled to the hit.
    float m_Fraction = 0;
    Collider2D* m_Collider = nullptr;
};
static_assert(sizeof(RaycastHit2D) == 40 && std::is_standard_layout_v<RaycastHit2D>);

// The 2D physics module as the rest of the engine asks it. A query ray's direction is of unit
// length.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // The first 2D collider on a layer of the mask that the 3D ray meets within distance, each
    // collider standing at its own depth, into hit; false when none is met.
    virtual bool GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) = 0;
    // The game object a hit stands for; null without a collider.
    virtual Kolvi::GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
    // Every segment's closest hit in x and y among the colliders of the mask's layers, the point
    // pushed out along the normal by the contact offset (its z the segment's end z), the normal's
    // z 0, into hits, at most maxHits; answers how many. A module without it logs "unsupported"
    // once and answers 0.
    virtual size_t CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits, uint32_t layerMask,
                                    size_t maxHits);
};

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);
// No module of this build installs an override: always null.
IAudioPauseOverride* GetAudioPauseOverride();
IGIKit* GetIGIKit();
void SetIGIKit(IGIKit* giKit);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* imgui);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics2D);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* textRendering);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* raycast);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);
ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics);
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
IOcclusionCulling* GetIOcclusionCulling();
void SetIOcclusionCulling(IOcclusionCulling* occlusionModule);
// No module of this build paces frames: always null.
IFramePacing* GetFramePacing();
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* particleSystem);
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* device);

// The pause state the VR device allows for a requested one (0 running, 1 paused by the device,
// 2 paused by the application). Without a present device that pauses the player the state is
// returned unchanged; with focus back the player runs (0); otherwise the device idles and the
// last non-zero state asked for is kept.
int32_t AdjustPauseForVRDevice(int32_t state);

// The colour space in force (0 gamma, 1 linear), -1 before the player settings exist. Each
// answer from the settings is also kept as the cached value.
int32_t GetActiveColorSpace();
// The value kept by the last GetActiveColorSpace that found the player settings (0 before).
int32_t GetCachedActiveColorSpace();

// True when the player settings exist and ask the player to run in the background.
bool GetRunInBackground();

#include "Runtime/Player/Initialization/EngineClasses.h"

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animator/AnimationModule.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/Occlusion/OcclusionCullingModule.h"
#include "Runtime/Camera/Occlusion/SceneSettings.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Network/CloudWebServices.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/ServiceSettings.h"
#include "Runtime/Network/WebRequest/WebRequestModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/VR/VRModule.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainPhysicsModule.h"
#include "Runtime/Player/iOS/SystemFonts.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialArchive.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Wind/TreeWindAsset.h"

namespace
{
// The navigation module first among the modules: its hooks do nothing, its classes bring the
// manager.
const bool g_NavigationModuleAdded = AddRuntimeModuleRegistration(&RegisterNavigationModule);
// The audio module's start and end run with the engine's start-up and shutdown lists.
const bool g_AudioModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeAudioModule);
    callbacks.secondary.Register(&AudioModuleRemainingCallback);
    callbacks.cleanup.Register(&CleanupAudioModule);
});
// The occlusion module likewise.
const bool g_OcclusionCullingModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeOcclusionCullingModule);
    callbacks.cleanup.Register(&CleanupOcclusionCullingModule);
});
// So do the text module's; its font lookup takes the shell's fallback families.
const bool g_TextRenderingModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register([] {
        TextRenderingPrivate::SetPlatformFallbackFontNames(GetPlatformFallbackFontNames());
        InitializeTextRenderingModule();
    });
    callbacks.cleanup.Register(&CleanupTextRenderingModule);
});
// The immediate-mode GUI's module likewise: it fills the player loop's queued-event and repaint
// slots.
const bool g_IMGUIModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeIMGUIModule);
    callbacks.cleanup.Register(&CleanupIMGUIModule);
});
// The real-time GI runtime: its manager, the kit's allocator and the player loop's GI slot.
const bool g_GIKitModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeGIKitModule);
    callbacks.cleanup.Register(&CleanupGIKitModule);
});
// The terrain module: its manager, installed as the terrain interface.
const bool g_TerrainModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeTerrainModule);
    callbacks.cleanup.Register(&CleanupTerrainModule);
});
// The terrain physics module, installed as the terrain physics interface.
const bool g_TerrainPhysicsModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeTerrainPhysicsModule);
    callbacks.cleanup.Register(&CleanupTerrainPhysicsModule);
});
// The animation module: its object and property binding cache, there before the class
// initialisers register their animation bindings.
const bool g_AnimationModuleAdded = AddRuntimeModuleRegistration(&RegisterAnimationModule);
// The particle module: its interface, which completes the frame's particle update for its readers.
const bool g_ParticlesModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeParticlesModule);
    callbacks.cleanup.Register(&CleanupParticlesModule);
});
// The web request module's start and end; it creates its job queue once the graphics are up.
const bool g_WebRequestModuleAdded = AddRuntimeModuleRegistration(&RegisterWebRequestModule);
// The 2D physics module: its manager, there before the settings class initialise makes the world.
const bool g_Physics2DModuleAdded = AddRuntimeModuleRegistration(&RegisterPhysics2DModule);

const bool g_PhysicsModuleAdded = AddRuntimeModuleRegistration(&RegisterPhysicsModule);
// The VR module: the configured device before the graphics device, its switches each frame.
const bool g_VRModuleAdded = AddRuntimeModuleRegistration([](RuntimeModuleCallbacks& callbacks) {
    callbacks.initialize.Register(&InitializeVRModule);
    callbacks.cleanup.Register(&CleanupVRModule);
});
} // namespace

void RegisterAllClasses(ClassRegistry& registry)
{
    RegisterCoreClasses(registry);
    RegisterPlayerClasses(registry);
}

void RegisterPlayerClasses(ClassRegistry& registry)
{
    RegisterSerializeManagerClasses(registry);
    RegisterLoadingClasses(registry);
    RegisterResourceClasses(registry);
    RegisterSerializeAssetClasses(registry);
    AssetBundle::RegisterClass(registry);
    // A set's manifest bundle holds its manifest: without the class it could not be read.
    AssetBundleManifest::RegisterClass(registry);
    RegisterShaderClasses(registry);
    // Textures, meshes, sprites, renderers, GUI elements, audio clips and canvases the scripts make: registered, they
    // are found and destroyed with every other object when the engine shuts down.
    RegisterTextureClasses(registry);
    RegisterProceduralMaterialClasses(registry);
    RegisterMeshClasses(registry);
    // The devices cannot link the meshes: they make their dynamic vertex buffer through this.
    InstallGenericDynamicVBOFactory();
    RegisterRendererClasses(registry);
    // Scenes bring cameras and lights.
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
    // Each scene's lightmaps and light probes, merged into the active scene's settings.
    RegisterLightmapSettingsClasses(registry);
    RegisterLODGroupClass(registry);
    RegisterOcclusionClasses(registry);
    RegisterGUIElementClasses(registry);
    RegisterAudioClasses(registry);
    // Particle systems, whose class start creates their manager and player-loop hooks.
    RegisterParticleClasses(registry);
    RegisterCanvasClasses(registry);
    RegisterTextRenderingClasses(registry);
    RegisterWindClasses(registry);
    // The terrain module's and the terrain physics module's class lists.
    RegisterTerrainClasses(registry);
    RegisterTerrainColliderClass(registry);
    // Navigation: areas, data, agents, the scene settings (whose class start makes the manager
    // and its player-loop hooks), links and obstacles.
    RegisterNavigationClasses(registry);
    // The physics module's colliders, which the ray queries meet.
    RegisterPhysicsClasses(registry);
    // The physics manager, whose class start and end start and stop the physics kit, and the
    // physic material.
    RegisterPhysicsManagerClasses(registry);
    // The 2D settings (whose class start makes the 2D world), materials, rigidbodies and colliders.
    RegisterPhysics2DClasses(registry);
    RegisterPlayerManagerClasses(registry);
    // The online services' stored settings and the cloud services' host, from "globalgamemanagers".
    RegisterNetworkClasses(registry);
    RegisterServiceSettingsClasses(registry);
    RegisterCloudWebServicesClasses(registry);
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterAnimatorClasses(registry);
    RegisterLegacyAnimationClasses(registry);
}

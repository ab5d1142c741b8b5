#pragma once
// The demo content's scripted scenes: the assembly manager naming the engine's assembly and the
// demo's, the demo behaviours' script assets in the first scene, game objects holding the
// behaviours with their stored fields set, the objects they look for, the scene one of them
// loads and the bundles they read from the player data folder.
#include <cstdint>
#include <string>

#include "Content/BundleWriter.h"
#include "Content/PlayerDataFolder.h"

inline constexpr const char* kDemoMoverObjectName = "Mover";

// What the scene stores in the demo mover's fields.
struct DemoMoverFields
{
    std::string label;
    float heightPerFrame = 0;
    int32_t framesToMove = 0;
};

// Adds the manager, the script asset (at the first scene's local identifier given) and the
// game object "Mover" with a transform and the behaviour (at the identifiers after it).
void AddDemoScriptScene(PlayerDataDescription& description, int64_t firstLocalIdentifier,
                        const DemoMoverFields& fields);

// The spawner's scene: a landmark found by name, two beacons of the user tag "Beacon" (the
// description's first user tag) and the spawner, which copies the prefab "Marker" of the prefab
// bundle under the first beacon and destroys the copy after the lifetime.
inline constexpr const char* kDemoSpawnerObjectName = "Spawner";
inline constexpr const char* kDemoLandmarkName = "Landmark";
inline constexpr const char* kDemoBeaconTag = "Beacon";
inline constexpr const char* kDemoBeaconNames[] = {"Beacon North", "Beacon South"};
inline constexpr const char* kDemoPrefabBundleFile = "demo-prefabs.bundle";
inline constexpr const char* kDemoPrefabName = "Marker";
// Uses the identifiers from the one given up to 12 after it.
void AddDemoSpawnerScene(PlayerDataDescription& description, int64_t firstLocalIdentifier, float lifetime);
// The bundle holding the prefab "Marker".
BundleDescription DemoPrefabBundle();

// The loaders' scenes: in the first scene a scene loader, which loads the build's scene "Annex"
// additively and finds its object "Lantern", and a text reader, which reads the text asset
// "greeting" of the text bundle; "Annex" is the description's next further scene, added to the
// build's scenes.
inline constexpr const char* kDemoSceneLoaderObjectName = "Scene Loader";
inline constexpr const char* kDemoTextReaderObjectName = "Text Reader";
inline constexpr const char* kDemoAnnexScenePath = "Assets/Scenes/Annex.kolvi";
inline constexpr const char* kDemoAnnexSceneName = "Annex";
inline constexpr const char* kDemoAnnexObjectName = "Lantern";
inline constexpr const char* kDemoTextBundleFile = "demo-texts.bundle";
inline constexpr const char* kDemoGreetingName = "greeting";
inline constexpr const char* kDemoGreetingText = "Welcome to the Kolvi hall.";
// Uses the identifiers from the one given up to 7 after it in the first scene.
void AddDemoLoaderScenes(PlayerDataDescription& description, int64_t firstLocalIdentifier);
// The bundle holding the text asset "greeting".
BundleDescription DemoTextBundle();

// The download scene: in the first scene a text reader that fetches the text bundle from the
// address through the download cache, under the version, and reads its "greeting".
inline constexpr const char* kDemoDownloaderObjectName = "Downloader";
// Uses the identifiers from the one given up to 3 after it in the first scene.
void AddDemoDownloadScene(PlayerDataDescription& description, int64_t firstLocalIdentifier, const std::string& url,
                          int32_t version);

// For its lifetime what writing script behaviours needs beside the engine's class system: the
// script classes built, the internal calls, the twin bridge that gives each behaviour its script
// object, the message bridge that makes the twins of other engine objects (a script field set to
// a texture or font) and an assembly manager in its slot with the engine's and the demo's
// assemblies.
class ScopedScriptContentWriting
{
public:
    ScopedScriptContentWriting();
    ~ScopedScriptContentWriting();
    ScopedScriptContentWriting(const ScopedScriptContentWriting&) = delete;
    ScopedScriptContentWriting& operator=(const ScopedScriptContentWriting&) = delete;
};

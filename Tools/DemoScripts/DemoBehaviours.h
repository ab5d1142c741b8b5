#pragma once
// The demo content's script assembly, "KolviDemo.dll": behaviours the demo scenes hold, written
// against the script API alone.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviDemo {

inline constexpr const char* kDemoScriptAssembly = "KolviDemo.dll";
inline constexpr const char* kDemoNamespace = "Kolvi.Demo";

// Raises its game object by a stored height every frame once it has started, for a stored
// number of frames, and keeps the names of
// the life-cycle calls it received, in order, for anyone watching the demo.
class DemoMover : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoMover, KolviEngine::UserBehaviour)
public:
    // Stored fields, set in the scene.
    sr::Ref<sr::String> label;
    float heightPerFrame = 0;
    int32_t framesToMove = 0;

    // Not stored: what the behaviour saw while it ran.
    sr::Ref<sr::List<sr::Ref<sr::String>>> calls;
    int32_t framesMoved = 0;

    void Awake();
    void Start();
    void Update();

private:
    void Record(sr::String* call);
};

// Starts loading the bundle stored under the file name in the player data folder, as the game
// loads the bundles it keeps: the file's bytes, then a load from memory. Null, with an error
// logged, when the file cannot be read.
sr::Ref<KolviEngine::AssetBundleCreateRequest> LoadBundleFromDataFolder(sr::String* fileName);

// Finds the scene's landmark by name and its anchors by tag, loads a prefab from a bundle of the
// player data folder, places a copy under the first anchor and destroys the copy after a delay.
class DemoSpawner : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoSpawner, KolviEngine::UserBehaviour)
public:
    // Stored fields, set in the scene.
    sr::Ref<sr::String> landmarkName;
    sr::Ref<sr::String> anchorTag;
    sr::Ref<sr::String> bundleFile;
    sr::Ref<sr::String> prefabName;
    float lifetime = 0;

    // Not stored: what the spawner found and made.
    sr::Ref<KolviEngine::GameObject> landmark;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::GameObject>>> anchors;
    sr::Ref<KolviEngine::GameObject> anchor;
    sr::Ref<KolviEngine::GameObject> spawned;
    // Set once the copy is placed and its destruction is asked for.
    bool placed = false;

    void Start();

private:
    sr::Enumerator Spawn();
};

// Loads a scene of the build additively, waits for it in a coroutine and finds an object of it
// by name.
class DemoSceneLoader : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoSceneLoader, KolviEngine::UserBehaviour)
public:
    sr::Ref<sr::String> sceneName;
    sr::Ref<sr::String> objectName;

    // Not stored: the operation once finished, and what was found in the loaded scene.
    bool loadDone = false;
    sr::Ref<KolviEngine::GameObject> found;

    void Start();

private:
    sr::Enumerator LoadAndFind();
};

// Reads a text asset out of a bundle: of the player data folder, or, when it has an address,
// from the download cache or the address, which the cache keeps under the version.
class DemoTextReader : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoTextReader, KolviEngine::UserBehaviour)
public:
    sr::Ref<sr::String> bundleFile;
    sr::Ref<sr::String> bundleUrl;
    int32_t bundleVersion = 0;
    sr::Ref<sr::String> assetName;

    // Not stored: the text read, null until then.
    sr::Ref<sr::String> text;

    void Start();

private:
    sr::Enumerator Read();
    sr::Enumerator Download();
    void ReadFrom(KolviEngine::AssetBundle* bundle);
};

// Counts the 2D collisions its body enters and keeps the name of the game object whose collider
// it met last, for anyone watching the demo.
class DemoCollisionCounter : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoCollisionCounter, KolviEngine::UserBehaviour)
public:
    // Not stored: what the behaviour heard.
    int32_t enters = 0;
    sr::Ref<sr::String> lastColliderName;

    void OnCollisionEnter2D(KolviEngine::Collision2D* collision);
};

// Logs "OnJointBreak2D" when a 2D joint of its game object breaks, and counts the breaks.
class DemoJointBreakLogger : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoJointBreakLogger, KolviEngine::UserBehaviour)
public:
    // Not stored.
    int32_t breaks = 0;

    void OnJointBreak2D();
};

// Sets a float parameter of the animator beside it once, in the update of a stored frame (the
// first update is frame 1), as a game's controls set a speed.
class DemoAnimatorParameter : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoAnimatorParameter, KolviEngine::UserBehaviour)
public:
    // Stored fields, set in the scene.
    sr::Ref<sr::String> parameterName;
    float value = 0;
    int32_t atFrame = 0;

    // Not stored: the updates so far.
    int32_t frames = 0;

    void Update();
};

} // namespace KolviDemo

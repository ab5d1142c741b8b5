#pragma once
// The demo content's script assembly, "KolviDemo.dll": behaviours the demo scenes hold, written
// against the script API alone.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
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

} // namespace KolviDemo

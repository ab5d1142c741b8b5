#pragma once
// The demo content's scripted scene: the assembly manager naming the engine's assembly and the
// demo's, the demo behaviour's script asset in the first scene, and a game object holding the
// behaviour with its stored fields set.
#include <cstdint>
#include <string>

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

// For its lifetime what writing script behaviours needs beside the engine's class system: the
// script classes built, the internal calls, the twin bridge that gives each behaviour its script
// object and an assembly manager in its slot with the engine's and the demo's assemblies.
class ScopedScriptContentWriting
{
public:
    ScopedScriptContentWriting();
    ~ScopedScriptContentWriting();
    ScopedScriptContentWriting(const ScopedScriptContentWriting&) = delete;
    ScopedScriptContentWriting& operator=(const ScopedScriptContentWriting&) = delete;
};

#pragma once
// What the navigation scene tests and benchmarks start from: the module's classes with the
// renderers the components fit to and the time manager, and the bake settings of their floors.
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"

inline void RegisterNavigationSceneTestClasses(ClassRegistry& registry)
{
    RegisterNavigationClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// Tiles of 10 x 10 cells of 1, baked for agents of radius 0.5 and height 2.
constexpr NavMeshParams kSceneNavParams = {10.0f, 2.0f, 0.5f, 0.4f, 1.0f};


#pragma once
// For the component and scene tests: the object model with the navigation module's classes (the
// settings class's set-up makes the process's manager and installs its player-loop hooks), the
// renderers the components fit to, a time manager stepping 0.02 s, floors of written tiles, and
// frames run through the two player-loop hooks.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Navigation/Carving/CarvingTestObjects.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavigationTestScene.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Components/OffMeshLink.h"
#include "Runtime/Navigation/Crowd/CrowdSimulation.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/ObjectModelEnvironment.h"

class NavigationSceneTest : public ::testing::Test
{
protected:
    explicit NavigationSceneTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterNavigationSceneTestClasses)
        : m_Environment(registerClasses)
    {
    }
    void SetUp() override
    {
        ASSERT_NE(GetNavigationManager(), nullptr);
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        DestroyRootHierarchies();
        DestroyAllLiveObjects();
        SetManagerAt(kTimeManagerSlot, nullptr);
    }

    NavigationManager& Manager() { return *GetNavigationManager(); }
    CrowdSimulation& Crowd() { return *Manager().GetCrowd(); }

    // tilesPerSide^2 tiles of 10 x 10 cells with the cells for which removed(x, z) holds left out, loaded.
    NavMeshData* LoadFloor(int tilesPerSide, const std::function<bool(int, int)>& removed = [](int, int) { return false; })
    {
        NavMeshData* data = CreateNavMeshDataOf(WriteTiledGrid(tilesPerSide, 10, removed), kSceneNavParams);
        EXPECT_NE(Manager().LoadData(data), 0);
        return data;
    }

    template <class T>
    T& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform"});
        gameObject.QueryTransform()->SetPosition(position);
        std::string error;
        auto* component = static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }

    static Transform& TransformOf(const Kolvi::Component& component) { return *component.GetGameObject().QueryTransform(); }

    // One frame as the player loop runs navigation: hook 0 before the scripts' Update, hook 1 after.
    static void RunFrame()
    {
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        ASSERT_NE(hooks.NavigationPreUpdate, nullptr);
        ASSERT_NE(hooks.NavigationPostUpdate, nullptr);
        hooks.NavigationPreUpdate();
        hooks.NavigationPostUpdate();
    }

    ObjectModelEnvironment m_Environment;
    TimeManager* m_Time = nullptr;
};

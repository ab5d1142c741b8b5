#pragma once
// Test support of the gem table's views in the running engine: the game's and the platform's
// classes, a private event bus, the pool host, gem prefabs of every kind (a piece with its idle
// and explosion animations, the explosion without frames so that it ends after one interval) and
// a board of six columns; the player seated at the scripted game server, which records every
// request. Frames at 60 a second pump the room client too.
#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Game/Games/GemBoard/Testing/GemScript.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"

namespace GemBoard::Testing
{
using namespace GameTables::Testing;

struct GemHallScope final : HallFixture
{
    void TestBody() override {}
};

class GemSceneTest : public GameCore::EffectTest
{
protected:
    GemSceneTest() : EffectTest({GamePlatform::kPlatformAssembly}, &RegisterWithAudio)
    {
        AudioTesting::InstallRecordingAudio();
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(Add<GamePlatform::PoolHost>(NewObject("Pools")));
        pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
        prefabHolder = NewObject("Prefabs");
        prefabHolder->SetActive(false);
    }
    ~GemSceneTest() override
    {
        GameController::get_Instance()->Exit();
        Tweening::TweenManager::KillAll();
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }

    // Sound components play on recording audio calls.
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    // A piece prefab of the kind with its two animations.
    KolviEngine::GameObject* NewPiecePrefab(int32_t kind)
    {
        KolviEngine::GameObject* object = Child(prefabHolder, ("Gem" + std::to_string(kind)).c_str());
        const sr::Ref<GameCore::FrameAnimation> idle = Add<GameCore::FrameAnimation>(Child(object, GemPiece::kIdleName));
        idle->loop = true;
        const sr::Ref<GameCore::FrameAnimation> explosion = Add<GameCore::FrameAnimation>(Child(object, GemPiece::kExplosionName));
        explosion->frames = sr::Array<sr::Ref<KolviEngine::Sprite>>::New(0);
        Add<GemPiece>(object);
        return object;
    }
    // The board with its six columns and a prefab for each kind 1 to 16.
    sr::Ref<GemGrid> NewGrid()
    {
        KolviEngine::GameObject* object = NewObject("Grid");
        const sr::Ref<GemGrid> grid = Add<GemGrid>(object);
        for (int32_t c = 0; c < kColumns; ++c)
        {
            KolviEngine::GameObject* column = Child(object, ("Column" + std::to_string(c)).c_str());
            column->get_transform()->set_localPosition(KolviEngine::Vector3(float(c) * 50.0f, 0, 0));
            grid->columns->Add(column->get_transform());
        }
        for (int32_t kind = 1; kind <= kLastKind; ++kind)
        {
            KolviEngine::GameObject* prefab = NewPiecePrefab(kind);
            prefabs.push_back(prefab);
            grid->prefabs->Add(sr::Ref<KolviEngine::GameObject>(prefab));
        }
        return grid;
    }
    // The copies out of the pool now, of every kind.
    size_t Spawned() const
    {
        size_t count = 0;
        for (KolviEngine::GameObject* prefab : prefabs)
            count += pool->SpawnedFrom(prefab->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{}).size();
        return count;
    }
    void RunTableFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GameHall::PumpHallClients();
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            bus->Update();
            RunFrames(1);
        }
    }
    // Frames of the given seconds.
    void RunSeconds(double seconds) { RunTableFrames(int(seconds * 60.0 + 0.5)); }
    [[nodiscard]] bool Seat(PeerProcess& peer) { return session.SeatAndEnter(peer, *GameController::get_Instance(), 8, kGemChair); }
    // The requests the peer recorded, once the table frames let the last ones out.
    std::vector<std::pair<int32_t, std::string>> Requests(PeerProcess& peer)
    {
        RunTableFrames(20);
        const std::vector<PeerProcess::Header>& headers = peer.Finish();
        return GameRequests(headers);
    }
    static size_t Count(const std::vector<std::pair<int32_t, std::string>>& requests, int32_t subId)
    {
        size_t count = 0;
        for (const auto& request : requests)
            count += request.first == subId ? 1 : 0;
        return count;
    }

    GemHallScope hall;
    TableSession session;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<GamePlatform::SpawnPool> pool;
    KolviEngine::GameObject* prefabHolder = nullptr;
    std::vector<KolviEngine::GameObject*> prefabs;
    GamePlatform::LogRecorder log;
};
} // namespace GemBoard::Testing

#include "Game/Games/AnimalWheel/WheelSceneLoader.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(WheelSceneLoader, "Kolvi.Game.AnimalWheel", "WheelSceneLoader", GameCore::kGameAssembly)
{
    KV_F(operation);
    KV_F(dotsText);
    KV_F(tickTime);
    KV_F(tickCount);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
}

void WheelSceneLoader::Start()
{
    KolviEngine::Object::DontDestroyOnLoad(get_gameObject().Get());
    KolviEngine::Application::set_backgroundLoadingPriority(static_cast<KolviEngine::ThreadPriority>(0));
    // The round flow does not exist before the wheel scene: the status and scene that arrive
    // meanwhile fill the stores, and the flow's first frame starts the restore from them.
    GameController::get_Instance()->Enter();
    operation = KolviEngine::Application::LoadLevelAsync(sr::Autorelease(sr::String::FromUtf8(kWheelScene)));
    if (operation)
        operation->set_allowSceneActivation(false);
    else
        GameCore::LogWithStack(std::string("No wheel scene \"") + kWheelScene + "\" to load", "WheelSceneLoader");
    s_Instance = this;
    KolviEngine::Resources::UnloadUnusedAssets();
    WheelResources::PlayMusicNamed(WheelResources::kLoadingMusic);
}

void WheelSceneLoader::Update()
{
    if (operation && operation->get_progress() >= kActivationProgress && WheelRoundStatus::Instance().sceneReceived)
    {
        operation->set_allowSceneActivation(true);
        set_enabled(false);
    }
    tickTime += KolviEngine::Time::get_deltaTime();
    if (tickTime < kTickSeconds)
        return;
    tickTime = 0.0f;
    // Two steps a tick: from 1 the texts go first, third, second.
    tickCount += 2;
    if (dotsText)
        dotsText->set_text(sr::Autorelease(sr::String::FromUtf8(kDotsTexts[tickCount % 3])));
}

void WheelSceneLoader::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void WheelSceneLoader::DestroySelf()
{
    KolviEngine::Object::Destroy(get_gameObject().Get());
}
} // namespace AnimalWheel::Scene

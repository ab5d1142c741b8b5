#pragma once
// Test support of the landlord table's panels in the running engine: the game's classes, frames
// on a fake clock, a private event bus, and a hub and card state cleared after each test.
#include <string>
#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/Testing/ProbePanel.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace Landlord::Testing
{
class LandlordSceneTest : public GameCore::EffectTest
{
protected:
    LandlordSceneTest() : LandlordSceneTest(&RegisterClasses) {}
    // With classes of the test's own too (the audio stand-ins of a table that plays sounds).
    explicit LandlordSceneTest(ObjectModelEnvironment::ExtraRegistration registerClasses)
        : EffectTest({GamePlatform::kPlatformAssembly}, registerClasses)
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        NotifyCenter::Clear();
        g_Heard.clear();
    }
    ~LandlordSceneTest() override
    {
        NotifyCenter::Clear();
        GameController::Instance()->Exit();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        CardLogic::StoreInstance(std::make_unique<CardLogic>());
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }
    // The signed-in user at the chair; the controller finds him with no player list.
    static void SeatOwn(int32_t chair)
    {
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_UserId(7);
        me->set_ChairId(uint8_t(chair));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
    }
    // A registered probe panel listening to the names.
    sr::Ref<ProbePanel> NewProbe(const char* objectName, const std::string& panelName, std::vector<std::string> wanted)
    {
        const sr::Ref<ProbePanel> panel = Add<ProbePanel>(NewObject(objectName));
        panel->Name = panelName;
        panel->Wanted = std::move(wanted);
        NotifyCenter::RegisterPanel(panel.Get());
        return panel;
    }
    void Deliver(sr::Ref<GameCore::GameEvent> event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }

    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
};
} // namespace Landlord::Testing

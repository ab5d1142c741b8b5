/*
 * Builds the surroundings of a table view for each test and takes them down again. The constructor
 * installs the bus and the sound manager as the shared instances and replaces the table models, so
 * views made later by a derived fixture or a test find them. `SeatPlayers` is an optional second
 * step that enters the table; the flag it sets tells the destructor to leave again. Views are
 * created through `NewTextView` or by hand, and `Plays` and `TextOf` read back what they did.
 */
#pragma once
// Test support of the banker table's views in the running engine with UI graphics and sound: the
// game's and the platform's classes, a private event bus, a sound manager over recording audio
// calls, fresh table models and the own player on the current user.
#include <memory>
#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Host/Tween/Tween.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "UI/Testing/TestSprites.h"

namespace BankerAreas::Testing
{
class BankerSceneTest : public GameCore::EffectTest
{
protected:
    static constexpr int32_t kOwnChair = 5;
    static constexpr int32_t kOwnUserId = 77;

    // The registration function is static because the base constructor receives it before this
    // object exists.
    BankerSceneTest() : EffectTest({GamePlatform::kPlatformAssembly}, &RegisterWithAudio)
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        AudioTesting::InstallRecordingAudio();
        // The recorded calls are global, so they are emptied here for `Plays` to count from zero.
        AudioTesting::g_Calls.clear();
        // Tweens outlive a test unless killed. They are stopped here and again first thing in the
        // destructor, while the objects they move still exist.
        Tweening::TweenManager::KillAll();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        sounds = NewObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds.Get());
        clip = sr::Autorelease(KolviEngine::AudioClip::Create(Text("tick"), 200, 1, 1000, false));
        TableData::StoreInstance(std::make_unique<TableData>());
        CountdownModel::StoreInstance(std::make_unique<CountdownModel>());
        PairCounterModel::StoreInstance(std::make_unique<PairCounterModel>());
        // A user with a chair and a name but no seat, enough for views that only read the current
        // user. `SeatPlayers` replaces it.
        me = sr::New<GameCore::UserData>();
        me->set_ChairId(kOwnChair);
        me->set_NickName(sr::String::FromUtf8("player01"));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
    }
    ~BankerSceneTest() override
    {
        Tweening::TweenManager::KillAll();
        // Leaving applies only to tests that called `SeatPlayers`; the others never entered the
        // game controller.
        if (seated)
        {
            GameCore::UserList::get_Instance()->Clear();
            GameController::get_Instance()->Exit();
            GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        }
        // The user, the sound manager and the bus are withdrawn before the members holding them
        // are released, so no shared instance refers to this fixture after the test.
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }
    // The own player (with this gold in hand) and the named others seated at table 1, and the
    // table entered without a server.
    void SeatPlayers(int64_t ownGold, std::initializer_list<std::pair<uint8_t, const char*>> others = {})
    {
        GameTables::Testing::SeatInRoomWithoutLink(kOwnUserId, uint8_t(kOwnChair));
        // `me` is read again from the current user after seating, so that later changes reach the
        // seated player. Name and gold are set anew; other values a test put on the earlier `me`
        // are not copied over.
        me = sr::Cast<GameCore::UserData>(GameCore::CurrentUser::get_Instance()->get_UserData());
        me->set_NickName(sr::String::FromUtf8("player01"));
        me->set_Balance(ownGold);
        GameCore::UserList::get_Instance()->Add(me);
        int32_t userId = kOwnUserId;
        for (const auto& [chair, name] : others)
        {
            const sr::Ref<GameCore::UserData> player = sr::New<GameCore::UserData>();
            // Ids count up from the own 77, so the first other player is 78 and the second 79.
            player->set_UserId(++userId);
            player->set_TableId(1);
            player->set_ChairId(chair);
            player->set_NickName(sr::String::FromUtf8(name));
            // The gold follows from the chair, 3000 for chair 3, so players on different chairs
            // can be told apart by it.
            player->set_Balance(1000 * chair);
            GameCore::UserList::get_Instance()->Add(player);
        }
        // Entering comes last, when every player is already in the user list.
        GameController::get_Instance()->Enter();
        seated = true;
    }
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    // The sounds started since the last look.
    static size_t Plays()
    {
        size_t plays = 0;
        // Only the exact call "Play(0)" counts; other recorded audio calls are dropped by the
        // clear below. A second look with no new sound returns 0.
        for (const std::string& call : AudioTesting::g_Calls)
            plays += call == "Play(0)" ? 1 : 0;
        AudioTesting::g_Calls.clear();
        return plays;
    }
    // A view of type T on a new object whose children of the given names carry texts.
    template<class T>
    sr::Ref<T> NewTextView(const char* name, std::initializer_list<const char*> texts)
    {
        KolviEngine::GameObject* object = NewObject(name);
        // The strings are the names of the children, not their contents. The children must exist
        // before `Start` for the view to find them there.
        for (const char* text : texts)
            NewGraphic<KolviEngine::UI::Text>(text, object);
        const sr::Ref<T> view = Add<T>(object);
        view->Start();
        return view;
    }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text && text->get_text() ? text->get_text()->ToUtf8() : "<none>"; }

    GamePlatform::PreferencesDouble preferences;
    GamePlatform::LogRecorder lines;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<GameCore::GameSoundManager> sounds;
    sr::Ref<GameCore::UserData> me;
    KolviEngine::AudioClip* clip = nullptr;
    bool seated = false;
};
} // namespace BankerAreas::Testing

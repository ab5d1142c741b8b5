// The ball's clip store in the engine: made once when the scene has none, its nine clips dropped
// by Clear, its private clip stored with it, and its add-component menu entry.
#include "Game/Games/Roulette/BallSoundStore.h"

#include <gtest/gtest.h>

#include <string_view>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "ScriptAPI/Attributes.h"

namespace Roulette
{
namespace
{
using GamePlatform::BehaviourSingleton;

// Each test starts and ends with no store installed in the singleton helper, so an instance from
// one test can't answer get_Instance in the next.
class BallSoundStoreTest : public GamePlatform::SoundEngineTest
{
protected:
    BallSoundStoreTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly})
    {
        // The copy below is the engine's own.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        BehaviourSingleton<BallSoundStore>::Install(nullptr);
    }
    ~BallSoundStoreTest() override { BehaviourSingleton<BallSoundStore>::Install(nullptr); }

    KolviEngine::AudioClip* Clip(const char* name)
    {
        return sr::Autorelease(KolviEngine::AudioClip::Create(Text(name), 100, 1, 1000, false));
    }
    // A store on a scene object with every clip set.
    BallSoundStore* FilledStore()
    {
        // Fills the eight public clips. The private rolling clip stays null here, because only the
        // field record gives a test access to it.
        BallSoundStore* store = sr::Autorelease(NewGameObject("sounds")->AddComponent<BallSoundStore>());
        for (sr::Ref<KolviEngine::AudioClip>* clip : {&store->dropA, &store->dropB, &store->knockA, &store->knockB,
                                                      &store->settle, &store->bounce, &store->rollStart, &store->relativeLoop})
            *clip = Clip("clip");
        return store;
    }
};

TEST_F(BallSoundStoreTest, TheBallGetsTheScenesStoreOrOneMadeOnceOnAnObjectThatSurvivesSceneLoads)
{
    // The scene has no store yet, so this call has to make one.
    const sr::Ref<BallSoundStore> made = BallSoundStore::get_Instance();
    ASSERT_TRUE(made);
    // The object's name is a fixed prefix followed by the namespace and class name given at
    // registration.
    EXPECT_EQ(made->get_gameObject()->get_name()->ToUtf8(), "(singleton) Kolvi.Game.Roulette.BallSoundStore");
    EXPECT_EQ(BallSoundStore::get_Instance().Get(), made.Get()) << "made once";

    // Both steps are needed before the scene's store can be found: the helper must let go of the
    // made store, and its object must leave the scene at once.
    BehaviourSingleton<BallSoundStore>::Install(nullptr);
    KolviEngine::Object::DestroyImmediate(made->get_gameObject().Get());
    BallSoundStore* scenes = FilledStore();
    EXPECT_EQ(BallSoundStore::get_Instance().Get(), scenes);
}

TEST_F(BallSoundStoreTest, ClearDropsAllNineClipsAndTheStoredPrivateClipTravelsWithACopy)
{
    BallSoundStore* store = FilledStore();
    // A clip of its own, so the checks below can't be met by one of the public clips.
    KolviEngine::AudioClip* rolling = Clip("rolling");
    // The private clip is set the way scene data sets it: at its field record's place.
    bool assigned = false;
    for (const sr::FieldInfo* field : sr::ClassOf<BallSoundStore>().fields)
        if (std::string_view(field->name) == "rollingLoop")
        {
            // The field must stay private in its record even though it is stored with the scene.
            EXPECT_EQ(field->flags & sr::kFieldAccessMask, sr::kFieldPrivate);
            *reinterpret_cast<sr::Ref<KolviEngine::AudioClip>*>(reinterpret_cast<uint8_t*>(store) + field->offset) = rolling;
            assigned = true;
        }
    // If the registered name changed, the loop would write nothing and the later checks would mean
    // little.
    ASSERT_TRUE(assigned);

    // Copying stands in for saving and loading: the private clip reaches the copy only if the
    // engine treats its field as stored.
    const sr::Ref<BallSoundStore> copy = KolviEngine::Object::Instantiate(store);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_rollingLoop(), rolling) << "stored though private";
    // The copy refers to the same clip; the clip itself isn't duplicated.
    EXPECT_EQ(copy->dropA.Get(), store->dropA.Get());

    store->Clear();
    for (const sr::Ref<KolviEngine::AudioClip>* clip : {&store->dropA, &store->dropB, &store->knockA, &store->knockB,
                                                        &store->settle, &store->bounce, &store->rollStart, &store->relativeLoop})
        EXPECT_FALSE(*clip);
    EXPECT_EQ(store->get_rollingLoop(), nullptr);
    // Clear drops only the references of the store it is called on.
    EXPECT_EQ(copy->get_rollingLoop(), rolling) << "the copy keeps its own";
}

TEST_F(BallSoundStoreTest, TheStoreIsOfferedUnderItsMenuPathAtOrderZero)
{
    const auto entries = sr::Cast<sr::Array<sr::Ref<KolviEngine::ComponentMenuAttribute>>>(
        sr::TypeOf<BallSoundStore>()->GetCustomAttributes(sr::TypeOf<KolviEngine::ComponentMenuAttribute>(), false));
    ASSERT_EQ(entries->Length(), 1u);
    // The path is spelled out instead of taken from kComponentMenuPath, so a change to that
    // constant fails here.
    EXPECT_EQ((*entries)[0]->get_componentMenu()->ToUtf8(), "Scripts/Common/BallSoundStore");
    EXPECT_EQ((*entries)[0]->get_componentOrder(), 0);
}
} // namespace
} // namespace Roulette

// The click component in the running engine: what a click of its button or of its pointer relay
// shows and closes, the arrays it refuses, and the click sound it asks the sound manager for (the
// shared bundle is not loaded here, so the ask ends in the sound manager's missing-clip line).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "UI/Events/UIBehaviourBase.h"

namespace GameCore
{
namespace
{
using ObjectArray = sr::Array<sr::Ref<KolviEngine::GameObject>>;

class ClickShowHideTest : public GamePlatform::SoundEngineTest
{
protected:
    ClickShowHideTest()
        : SoundEngineTest({GamePlatform::kPlatformAssembly, KolviEngine::UI::kUIAssembly, kGameAssembly})
    {
        ScriptApiTesting::g_FrameSeconds = float(kFrameSeconds);
        ScriptApiTesting::g_UnscaledFrameSeconds = float(kFrameSeconds);
        BundleLoader::Install(NewGameObject("Bundles")->AddComponent<BundleLoader>().Get());
    }
    ~ClickShowHideTest() override { BundleLoader::Install(nullptr); }

    // The click component on an object of its own, with or without a button.
    ClickShowHide* NewClicker(bool withButton)
    {
        KolviEngine::GameObject* object = NewGameObject("Clicker");
        if (withButton)
            m_Button = object->AddComponent<KolviEngine::UI::Button>().Get();
        ClickShowHide* clicker = object->AddComponent<ClickShowHide>().Get();
        RunFrames(1);
        return clicker;
    }
    static KolviEngine::GameObject* NewShown(const char* name, bool active)
    {
        KolviEngine::GameObject* object = NewGameObject(name);
        object->SetActive(active);
        return object;
    }
    static sr::Ref<sr::Array<bool>> Flags(std::initializer_list<bool> values)
    {
        const sr::Ref<sr::Array<bool>> flags = sr::Array<bool>::New(values.size());
        std::copy(values.begin(), values.end(), flags->begin());
        return flags;
    }
    size_t ClickSoundsAsked() const { return m_Log.CountContaining(GameSoundManager::kCommonEffectName); }

    GamePlatform::LogRecorder m_Log;
    KolviEngine::UI::Button* m_Button = nullptr;
};

TEST_F(ClickShowHideTest, AButtonClickShowsTheFlaggedObjectsAndClosesTheOthersThenAsksForTheClickSound)
{
    ClickShowHide* clicker = NewClicker(true);
    KolviEngine::GameObject* shown = NewShown("Shown", false);
    KolviEngine::GameObject* hidden = NewShown("Hidden", true);
    KolviEngine::GameObject* closing = NewShown("Closing", true);
    closing->AddComponent<GameHall::ScaleOutCloser>();
    clicker->objects = ObjectArray::New(4);
    (*clicker->objects)[0] = shown;
    (*clicker->objects)[1] = hidden;
    (*clicker->objects)[2] = closing;
    clicker->showFlags = Flags({true, false, false, true}); // the fourth object is missing

    m_Button->get_onClick()->Invoke();
    EXPECT_TRUE(shown->get_activeSelf());
    EXPECT_FALSE(hidden->get_activeSelf());
    EXPECT_TRUE(closing->get_activeSelf()) << "the closing effect shrinks it first";
    EXPECT_EQ(ClickSoundsAsked(), 1u);

    // The frame time the tween reads is the engine's, which other tests of the run may have set.
    for (int frame = 0; frame < 400 && closing->get_activeSelf(); ++frame)
        RunFrames(1);
    EXPECT_FALSE(closing->get_activeSelf());
    EXPECT_EQ(TransformOf(closing)->get_localScale().x, 0.0f);
}

TEST_F(ClickShowHideTest, WithoutAButtonThePointerRelaysClickApplies)
{
    ClickShowHide* clicker = NewClicker(false);
    KolviEngine::GameObject* hidden = NewShown("Hidden", true);
    clicker->objects = ObjectArray::New(1);
    (*clicker->objects)[0] = hidden;
    clicker->showFlags = Flags({false});
    const sr::Ref<PointerEventRelay> relay = clicker->GetComponent<PointerEventRelay>();
    ASSERT_TRUE(relay);
    relay->OnPointerClick(nullptr);
    EXPECT_FALSE(hidden->get_activeSelf());
    EXPECT_EQ(ClickSoundsAsked(), 1u);
}

TEST_F(ClickShowHideTest, MissingOrMismatchedArraysAreLoggedAndChangeNothing)
{
    struct Case
    {
        bool objects;
        int flagCount;
        const char* error;
    };
    const Case cases[] = {
        {false, 1, ClickShowHide::kNoObjectsText},
        {true, -1, ClickShowHide::kNoFlagsText},
        {true, 2, ClickShowHide::kLengthText}, // three objects, two flags
    };
    ClickShowHide* clicker = NewClicker(true);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.error);
        m_Log.Clear();
        KolviEngine::GameObject* object = NewShown("Object", true);
        clicker->objects = test.objects ? ObjectArray::New(3) : nullptr;
        if (clicker->objects)
            for (uintptr_t i = 0; i < 3; ++i)
                (*clicker->objects)[i] = object;
        clicker->showFlags = test.flagCount < 0 ? nullptr : sr::Array<bool>::New(uintptr_t(test.flagCount)); // all false
        m_Button->get_onClick()->Invoke();
        EXPECT_EQ(m_Log.CountContaining(test.error), 1u);
        EXPECT_TRUE(object->get_activeSelf());
        EXPECT_EQ(ClickSoundsAsked(), 0u);
    }
}

} // namespace
} // namespace GameCore

// The presenter in the engine: its two widgets found beside it at its start, the round image shown and hidden,
// a missing widget one line.
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
// The table object stands in for the scene's common parent: presenter and widgets are made as its
// children, because the look-up goes through the presenter's parent. The recorder lets the tests
// count error lines.
class Bet15TablePresenterTest : public GameCore::SceneTest
{
protected:
    template<class T>
    static sr::Ref<T> Add(const sr::Ref<KolviEngine::GameObject>& object)
    {
        return sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
    }

    GamePlatform::LogRecorder log;
    sr::Ref<KolviEngine::GameObject> table = NewObject("table");
};

TEST_F(Bet15TablePresenterTest, FindsItsWidgetsBesideItAndDrivesTheRoundImage)
{
    const sr::Ref<KolviEngine::UI::Text> clock = Add<KolviEngine::UI::Text>(NewChild(table.Get(), Bet15TablePresenter::kClockTextName));
    const sr::Ref<KolviEngine::GameObject> imageObject = NewChild(table.Get(), Bet15TablePresenter::kRoundImageName);
    const sr::Ref<KolviEngine::UI::Image> image = Add<KolviEngine::UI::Image>(imageObject);
    // Adding the component wakes it at once, so the instance is already set here although Start
    // has not run and the widget fields are empty.
    const sr::Ref<Bet15TablePresenter> presenter = Add<Bet15TablePresenter>(NewChild(table.Get(), "presenter"));
    EXPECT_EQ(Bet15TablePresenter::get_Instance(), presenter.Get());
    EXPECT_FALSE(presenter->clockText) << "the widgets are looked up at the start, once the scene's objects woke";
    // What a scene's first frame runs.
    presenter->Start();
    EXPECT_EQ(presenter->clockText.Get(), clock.Get());
    EXPECT_EQ(presenter->roundImage.Get(), image.Get());
    presenter->HideRoundImage();
    EXPECT_FALSE(imageObject->get_activeSelf());
    presenter->ShowRoundImage();
    EXPECT_TRUE(imageObject->get_activeSelf());
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 0u);
    // Destroying at once runs OnDestroy before the next line, which can then check that the
    // instance was cleared.
    KolviEngine::Object::DestroyImmediate(presenter->get_gameObject().Get());
    EXPECT_EQ(Bet15TablePresenter::get_Instance(), nullptr) << "a destroyed presenter is nobody's instance";
}

TEST_F(Bet15TablePresenterTest, AMissingWidgetIsOneLineAndItsCallsDoNothing)
{
    // Only the clock exists, so exactly one error line is due, and it must name the round image.
    Add<KolviEngine::UI::Text>(NewChild(table.Get(), Bet15TablePresenter::kClockTextName));
    const sr::Ref<Bet15TablePresenter> presenter = Add<Bet15TablePresenter>(NewChild(table.Get(), "presenter"));
    presenter->Start();
    EXPECT_FALSE(presenter->roundImage);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(log.CountContaining(Bet15TablePresenter::kRoundImageName), 1u);
    // There is nothing to compare afterwards: the calls have to get through with a null image.
    presenter->ShowRoundImage();
    presenter->HideRoundImage();
}
} // namespace
} // namespace Bet15

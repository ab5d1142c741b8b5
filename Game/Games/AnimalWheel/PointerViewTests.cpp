// The scene's pointer in the engine: slots by their angle, the spin's turn of six turns less the
// slot distance through the rotator, moving between the rotator's start and end, and bad slots.
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/PointerView.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Host/Tween/Tween.h"

namespace AnimalWheel
{
namespace
{
class PointerViewTest : public GameCore::SceneTest
{
protected:
    PointerViewTest()
    {
        Testing::InstallFrameCalls(Testing::kFrameSeconds);
        Testing::ReleaseWheelStores();
        const sr::Ref<KolviEngine::GameObject> object = NewObject("pointer");
        NewChild(object.Get(), Scene::WheelPointer::kModelPath);
        pointer = sr::Cast<Scene::WheelPointer>(object->AddComponent(sr::TypeOf<Scene::WheelPointer>()));
        pointer->Awake();
        pointer->Start();
    }
    ~PointerViewTest() override
    {
        pointer->OnDestroy();
        Tweening::TweenManager::KillAll();
        Testing::ReleaseWheelStores();
    }
    float Angle() { return Testing::WithinOneTurn(pointer->get_transform()->get_localEulerAngles().y); }

    GamePlatform::LogRecorder log;
    sr::Ref<Scene::WheelPointer> pointer;
};

TEST_F(PointerViewTest, WakingInstallsItAsTheRoundsPointerWithItsOwnRotator)
{
    EXPECT_EQ(AnimalWheel::WheelPointer::Instance(), pointer.Get());
    ASSERT_TRUE(pointer->rotator);
    EXPECT_EQ(pointer->GetComponent<WheelRotator>(), pointer->rotator);
    EXPECT_TRUE(pointer->model);
    pointer->OnDestroy();
    EXPECT_EQ(AnimalWheel::WheelPointer::Instance(), nullptr);
}

TEST_F(PointerViewTest, ASlotIsItsAngleCountedFromSlotZero)
{
    const struct
    {
        int32_t slot;
        float angle;
    } cases[] = {{0, 0}, {6, 270}, {23, 15}, {1, 345}, {12, 180}};
    for (const auto& c : cases)
    {
        pointer->SetSlot(c.slot);
        EXPECT_EQ(pointer->currentSlot, c.slot);
        EXPECT_NEAR(Angle(), c.angle, 1e-3f) << c.slot;
    }
}

TEST_F(PointerViewTest, ASpinTurnsSixTurnsLessTheSlotDistanceAndMovesUntilTheRotatorEnds)
{
    const struct
    {
        int32_t from, to;
        float turn;
    } cases[] = {{3, 5, 2130}, {5, 3, 1830}, {7, 7, 2160}, {0, 23, 1815}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        pointer->Stop();
        pointer->SetSlot(c.from);
        pointer->SpinTo(c.to, 3);
        EXPECT_EQ(pointer->rotator->turnAngle, c.turn);
        EXPECT_EQ(pointer->rotator->duration, WheelGameData::Instance().spinTime);
        EXPECT_EQ(pointer->rotator->remaining, 3.0f);
        EXPECT_TRUE(pointer->IsMoving());
        EXPECT_EQ(pointer->currentSlot, c.to);
    }
    for (int frame = 0; frame < 200 && pointer->IsMoving(); ++frame)
    {
        pointer->rotator->Update();
        Tweening::TweenManager::Update(Testing::kFrameSeconds);
    }
    EXPECT_FALSE(pointer->IsMoving()) << "the rotator's end";
    for (int frame = 0; frame < 40; ++frame)
        Tweening::TweenManager::Update(Testing::kFrameSeconds);
    EXPECT_NEAR(Angle(), 345 - 15 * 22, 1e-2f) << "slot 23, as SetSlot puts it";
}

TEST_F(PointerViewTest, ASlotOutsideTheWheelIsOneLineAndChangesNothing)
{
    pointer->SetSlot(4);
    for (const int32_t slot : {24, 255, -1})
    {
        SCOPED_TRACE(slot);
        const size_t lines = log.Lines().size();
        pointer->SetSlot(slot);
        pointer->SpinTo(slot, 5);
        EXPECT_EQ(log.Lines().size(), lines + 2);
        EXPECT_EQ(pointer->currentSlot, 4);
        EXPECT_FALSE(pointer->IsMoving());
        EXPECT_NEAR(Angle(), 300, 1e-3f);
    }
}

TEST_F(PointerViewTest, APointerWithoutItsClipSaysSoAndPlaysNothing)
{
    ASSERT_FALSE(pointer->animation) << "the model carries no animation here";
    pointer->Play();
    pointer->PlayBack();
    EXPECT_EQ(log.CountContaining("Pointer without its clip pointer: not played"), 2u);
}
} // namespace
} // namespace AnimalWheel

// The third table's shots in the engine at 60 frames a second: the far side's turn of cannon and
// bullet, the gold check of the own shot, bullets mirrored at the screen edges, homing and its
// end, the lock line, and the gold tip's throttle.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/CoreEvents.h"

#include <cmath>
#include <cstring>

#include "Game/Games/FishingThird/GameController.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Games/FishingThird/FishFireInput.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"

namespace FishingThird
{
namespace
{
using KolviEngine::Vector3;
using Testing::ExpectNearPoint;

// The up axis of a near-side object turned by the degrees about z.
Vector3 UpOf(float degrees)
{
    // Turning (0, 1) counter-clockwise by r gives (-sin r, cos r), so 30 degrees gives (-0.5,
    // 0.866).
    const float r = degrees / 57.29578f;
    return {-std::sin(r), std::cos(r), 0};
}

// Sets up what a shot needs: the bullet prefabs, a near and a far half of the table, and a table
// view. The view is not made the instance here; tests that need it as such set
// FishTableView::Instance themselves.
class ThirdFishShotTest : public Testing::ThirdFishSceneTest
{
protected:
    // Outside a table the own chair (none) is not in the first half: from the half on seats are far.
    ThirdFishShotTest()
    {
        AddBulletPrefabs();
        // With 3 as the half, the tests below use chair 1 as a near seat and chair 4 as a far one.
        FishGameData::get_Instance().HalfChairCount = 3;
    }
    // The static pointer names this fixture's own view and must not outlive it.
    ~ThirdFishShotTest() override { FishTableView::Instance = nullptr; }
    // A bullet of the seat's cannon at the world point, turned by the angle.
    Bullet* BulletAt(FishSeatView& seat, const Vector3& at, float angle)
    {
        // Bullet::Create is given an angle but no position: the bullet starts at the cannon's
        // muzzle, so the muzzle is moved first.
        seat.cannon->muzzle->set_position(at);
        return Bullet::Create(seat.cannon.Get(), 1, 5, 1, angle).Get();
    }
    const sr::Ref<FishTableView> view = AddIdle<FishTableView>("table view");
};

TEST_F(ThirdFishShotTest, AFarSideShotAtThirtyDegreesTurnsCannonAndBulletToOneEighty)
{
    const sr::Ref<FishSeatView> far = AddSeat(4, {0, 0, 0});
    const sr::Ref<FishSeatView> near = AddSeat(1, {0, 0, 0});
    ASSERT_TRUE(far->cannon->IsFarSeat());
    ASSERT_FALSE(near->cannon->IsFarSeat());
    FishRecord33 shot{};
    shot.BulletId = 9;
    shot.Chair = 4;
    // The angle makes the whole trip: 30 degrees become about -0.52356 on the wire, and Fire has
    // to turn that back into 30 before the far side's turn is applied.
    shot.Angle = DegreesToWireAngle(30);
    shot.Multiple = 10;
    // A broadcast without a live locked fish takes the wire's angle.
    far->cannon->Fire(&shot, {0, 1, 0});
    const sr::Ref<KolviEngine::Transform> reference = NewObject("turned (180, 0, -30)")->get_transform();
    reference->set_localEulerAngles({180, 0, -30});
    // Pins the reference object itself by hand. Turning by -30 about z takes up to (0.5, 0.866),
    // and the half turn about x then negates y.
    ExpectNearPoint(reference->get_up(), {0.5f, -0.8660254f, 0});
    ExpectNearPoint(far->cannon->get_transform()->get_up(), reference->get_up());
    // The up axis alone cannot tell a flipped object from one merely turned in the plane. The
    // forward axis can, since the half turn about x points it the other way.
    ExpectNearPoint(far->cannon->get_transform()->get_forward(), reference->get_forward());
    const std::vector<Bullet*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    ExpectNearPoint(bullets[0]->get_transform()->get_up(), reference->get_up());
    ExpectNearPoint(bullets[0]->get_transform()->get_forward(), reference->get_forward());
    EXPECT_EQ(bullets[0]->id, 9);
    EXPECT_EQ(far->Multiple(), 10) << "the seat takes the broadcast's multiple";
    EXPECT_EQ(FishGameData::get_Instance().LastBulletId, 9);
}

TEST_F(ThirdFishShotTest, TheOwnShotFiresWhenTheGoldEqualsTheMultipleAndTipsWhenItFallsShort)
{
    const sr::Ref<FishSeatView> seat = AddSeat(2, {0, -3, 0});
    // An own shot comes without a record from the server, so Fire gets null and checks the
    // server's seat gold against the multiple itself.
    seat->cannon->isOwn = true;
    seat->SetMultiple(50);
    FishGameData& data = FishGameData::get_Instance();
    data.SeatGold[2] = 50;
    seat->cannon->Fire(nullptr, {0, 1, 0});
    ASSERT_EQ(Bullets().size(), 1u) << "gold equal to the multiple fires";
    EXPECT_EQ(Bullets()[0]->id, 1) << "the running bullet number";
    EXPECT_EQ(data.LastFireMultiple, 50);
    EXPECT_EQ(data.LastFireKind, 1);

    // The tip panel's count is shared and may not start at 0, so the test compares the difference.
    const int32_t tips = GameHall::TipPanel::ShownCount();
    data.SeatGold[2] = 49;
    seat->cannon->Fire(nullptr, {0, 1, 0});
    EXPECT_EQ(Bullets().size(), 1u) << "no second bullet";
    // A refused shot must not use up a bullet number; the next one that fires would otherwise skip
    // a number.
    EXPECT_EQ(data.RunningBulletId, 1);
    EXPECT_EQ(GameHall::TipPanel::ShownCount() - tips, 1);
}

TEST_F(ThirdFishShotTest, AShortOfGoldTipIsShownEveryTimeByHandAndOnceARoundUnderAutomaticFire)
{
    const int32_t before = GameHall::TipPanel::ShownCount();
    for (int32_t i = 0; i < 3; ++i)
        panel->ShowShotTip();
    EXPECT_EQ(GameHall::TipPanel::ShownCount() - before, 3);
    EXPECT_EQ(GameHall::TipPanel::Current().text, FishTablePanel::kShotTip);
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3);
    FishGameData::get_Instance().AutoFire = true;
    for (int32_t i = 0; i < 14; ++i)
        panel->ShowShotTip();
    // Counted from the start of the test: 3 shown by hand plus a single one out of the 14
    // automatic calls.
    EXPECT_EQ(GameHall::TipPanel::ShownCount() - before, 4) << "the 9th automatic call only";
}

TEST_F(ThirdFishShotTest, BulletsAreMirroredAtTheEdgesTheyCrossAndNotOnAnEdgeOnEitherSide)
{
    const sr::Ref<FishSeatView> near = AddSeat(1, {0, 0, 0});
    const sr::Ref<FishSeatView> far = AddSeat(4, {0, 0, 0});
    // Pixels have y upwards, so 905 is past the top and -4 past the bottom. Crossing top or bottom
    // negates the y of the flight, crossing left or right its x: at 30 degrees (-0.5, 0.866)
    // becomes (0.5, 0.866), which is -30.
    const struct
    {
        Vector3 pixel;
        float angle;
        Vector3 up;
        const char* what;
    } cases[] = {{{700, 905, 0}, 0, {0, -1, 0}, "straight up past the top: down again"},
                 {{-3, 450, 0}, 30, UpOf(-30), "30 degrees past the left side: -30"},
                 {{1403, 450, 0}, -30, UpOf(30), "-30 degrees past the right side: 30"},
                 {{700, -4, 0}, 180, {0, 1, 0}, "straight down past the bottom: up again"},
                 {{0, 450, 0}, 30, UpOf(30), "exactly on the left edge: not reflected"},
                 {{700, 450, 0}, 30, UpOf(30), "inside: not reflected"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bullet* bullet = BulletAt(*near, WorldOfPixel(c.pixel.x, c.pixel.y), c.angle);
        ASSERT_TRUE(bullet);
        // The direction is checked before reflecting too, so that a wrong turn at creation is not
        // taken for a fault of the mirroring.
        ExpectNearPoint(bullet->get_transform()->get_up(), UpOf(c.angle));
        bullet->ReflectAtScreenEdges();
        ExpectNearPoint(bullet->get_transform()->get_up(), c.up);
        KolviEngine::Object::Destroy(bullet->get_gameObject().Get());
        // A far-side bullet is flipped, (180, 0, -angle): with the angle turned by 180 it flies
        // the same way on screen, and is mirrored the same way.
        Bullet* flipped = BulletAt(*far, WorldOfPixel(c.pixel.x, c.pixel.y), c.angle + 180);
        ASSERT_TRUE(flipped);
        // For the 30 degree case the far bullet is turned (180, 0, -210). The z turn takes up to
        // (-0.5, -0.866) and the half turn about x makes that (-0.5, 0.866), the same as on the
        // near side.
        ExpectNearPoint(flipped->get_transform()->get_up(), UpOf(c.angle));
        flipped->ReflectAtScreenEdges();
        ExpectNearPoint(flipped->get_transform()->get_up(), c.up);
        KolviEngine::Object::Destroy(flipped->get_gameObject().Get());
    }
}

TEST_F(ThirdFishShotTest, AHomingBulletWhoseFishDiesFliesAlongItsUpAxis)
{
    AddFishPrefab(3);
    const sr::Ref<FishSeatView> seat = AddSeat(1, {0, 0, 0});
    const sr::Ref<Fish> fish = Fish::Create(5, 3, 0, nullptr, {3, 0, 0});
    // The bullet takes its target from the cannon's lock when it is created, so the lock must be
    // set before BulletAt.
    seat->cannon->lockTarget = fish;
    Bullet* bullet = BulletAt(*seat, {0, -2, 0}, 0);
    ASSERT_EQ(bullet->target.Get(), fish.Get());
    RunFrames(1);
    // From (0, -2) to the fish at (3, 0) is (3, 2), normalized about (0.832, 0.555). The wide
    // tolerance leaves room for movement within the frame.
    ExpectNearPoint(bullet->direction, Vector3(3, 2, 0).get_normalized(), 2e-2f);
    // Just the flag is set and the fish's object stays live, so the bullet has to look at the flag
    // and not merely at whether its target still exists.
    fish->dead = true;
    RunFrames(1);
    // Up is still (0, 1, 0): homing steered the direction and left the rotation of 0 alone, so
    // this is what the bullet falls back to.
    ExpectNearPoint(bullet->direction, {0, 1, 0});
}

TEST_F(ThirdFishShotTest, ALockedBulletAtAnEdgeClearsTheOwnLockAndKeepsHoming)
{
    AddFishPrefab(3);
    const sr::Ref<FishSeatView> seat = AddSeat(1, {0, 0, 0});
    // The cannon is made the own one by hand in each place that says so: its flag, the view's
    // OwnCannon, and the view as the table's instance.
    seat->cannon->isOwn = true;
    view->OwnCannon = seat->cannon;
    FishTableView::Instance = view.Get();
    const sr::Ref<Fish> fish = Fish::Create(5, 3, 0, nullptr, {0, 0, 0});
    seat->cannon->lockTarget = fish;
    Bullet* bullet = BulletAt(*seat, WorldOfPixel(700, 905), 0);
    bullet->ReflectAtScreenEdges();
    EXPECT_FALSE(seat->cannon->lockTarget.Get()) << "the own cannon's lock is cleared";
    // Cannon and bullet hold separate references to the fish. Clearing the cannon's affects the
    // shots to come, not the bullet already flying.
    EXPECT_EQ(bullet->target.Get(), fish.Get()) << "the bullet keeps its own target";
}

TEST_F(ThirdFishShotTest, TheLockFollowStartsAfterOneSecondAndTheLineAtSevenAndAHalfIsHalfFilled)
{
    AddFishPrefab(3);
    KolviEngine::GameObject* prefab = NewObject("cannon3");
    // The prefab is switched off before its cannon is added, so that the template does not take
    // part in the frames itself; the copy made by Cannon::Create is the one under test.
    prefab->SetActive(false);
    prefab->AddComponent<Cannon>()->lockLine = NewObject("line", prefab)->AddComponent<KolviEngine::UI::Image>();
    bundle.AddPrefab(prefab);
    const sr::Ref<GameController> game = GameController::get_Instance();
    KolviEngine::GameObject* seatObject = NewObject("own seat");
    const sr::Ref<FishSeatView> seat = seatObject->AddComponent<FishSeatView>();
    // The seat takes the controller's own chair number, and that is what makes the created cannon
    // the own one.
    seat->chair = game->get_MyChair();
    // The instance has to stand before Cannon::Create, which enters the own cannon in the view.
    FishTableView::Instance = view.Get();
    const sr::Ref<Cannon> cannon = Cannon::Create(3, seat.Get());
    ASSERT_TRUE(cannon.Get());
    ASSERT_TRUE(cannon->isOwn);
    EXPECT_EQ(view->OwnCannon.Get(), cannon.Get());
    const sr::Ref<Fish> fish = Fish::Create(5, 3, 0, nullptr, {4.5f, 6, 0});
    cannon->lockTarget = fish;
    // 55 frames are about 0.92 s, just short of the one second; the 10 after them bring it to
    // about 1.08 s, just past it.
    RunFrames(55);
    EXPECT_FLOAT_EQ(cannon->lockLine->get_fillAmount(), 1.0f) << "not yet followed: the image's own fill";
    RunFrames(10);
    // The fish at (4.5, 6) is 7.5 away from the cannon at the origin, and 7.5 / 15 fills half the
    // line.
    EXPECT_FLOAT_EQ(cannon->lockLine->get_fillAmount(), 0.5f) << "distance 7.5 of 15";
    EXPECT_TRUE(cannon->lockLine->get_gameObject()->get_activeSelf());
    ExpectNearPoint(cannon->get_transform()->get_up(), Vector3(4.5f, 6, 0).get_normalized());
}
} // namespace
} // namespace FishingThird

namespace FishingThird
{
namespace
{
// The view without the shot fixture's bullet prefabs and seat halves. Each test adds the seats,
// fish and bus it needs, and sets FishTableView::Instance only where the code under test reaches
// the view through it.
class ThirdFishTableViewTest : public Testing::ThirdFishSceneTest
{
protected:
    ~ThirdFishTableViewTest() override { FishTableView::Instance = nullptr; }
    const sr::Ref<FishTableView> view = AddIdle<FishTableView>("table view");
};

TEST_F(ThirdFishTableViewTest, AShotOfAChairOutsideTheSixSeatsIsDroppedWithOneLine)
{
    FishRecord33 shot{};
    for (const int32_t chair : {6, -1})
    {
        // The chair goes in twice, as Fire's argument and inside the record, and the two are kept
        // equal.
        shot.Chair = int16_t(chair);
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        view->Fire(chair, &shot);
        EXPECT_EQ(errors.Lines().size(), 1u) << chair;
        EXPECT_EQ(errors.CountContaining("is no seat of the table"), 1u) << chair;
    }
}

TEST_F(ThirdFishTableViewTest, AutomaticFireCountsOnlyWhileFishSwimAndFiresPastTheInterval)
{
    FishGameData& data = FishGameData::get_Instance();
    view->AutoFireStep(1.0f);
    EXPECT_EQ(view->AutoFireTimer, 0) << "automatic fire off";
    data.AutoFire = true;
    view->AutoFireStep(1.0f);
    EXPECT_EQ(view->AutoFireTimer, 0) << "no fish: automatic fire stops";
    AddFishPrefab(3);
    // Whether fish swim is asked of the manager, so the fish is entered there and not just
    // created.
    FishManager::Instance().AddFish(Fish::Create(1, 3, 0, nullptr, {0, 0, 0}).Get());
    view->AutoFireStep(0.2f);
    EXPECT_FLOAT_EQ(view->AutoFireTimer, 0.2f);
    view->AutoFireStep(0.1f);
    EXPECT_FLOAT_EQ(view->AutoFireTimer, 0.3f) << "0.3 is not past the interval";
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    // 0.3 + 0.05 is past the interval of 0.3. The timer goes to 0 and does not keep the 0.05 it
    // ran over.
    view->AutoFireStep(0.05f);
    EXPECT_EQ(view->AutoFireTimer, 0) << "past it: a shot, then the timer starts over";
    EXPECT_EQ(errors.Lines().size(), 1u) << "outside a table the shot finds no own chair";
}
TEST_F(ThirdFishTableViewTest, TheBusBringsTheSeatsShotsUntilTheListenersAreRemoved)
{
    // The bus is local while the singleton outlives the test, so it is uninstalled at the end,
    // before the reference goes.
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
    FishRecord33 shot{};
    // Chair 6 has no seat, so a delivered shot leaves exactly one known error line. That line is
    // the sign that the event reached the view, without a cannon or bullet being needed.
    shot.Chair = 6;
    const auto deliverShot = [&] {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        bus->Post(sr::New<FishShotEvent>(shot));
        bus->DispatchOne();
        return errors.CountContaining("is no seat of the table");
    };
    view->AddListeners();
    EXPECT_EQ(deliverShot(), 1u) << "key 1 reaches the view's fire";
    {
        // Outside a table no user is known: no seat comes up, none goes.
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        const sr::Ref<GameCore::UserSatEvent> sat = sr::New<GameCore::UserSatEvent>();
        sat->Set(7, 1, 2, 0);
        bus->Post(sat);
        bus->DispatchOne();
        const sr::Ref<GameCore::UserStoodEvent> stood = sr::New<GameCore::UserStoodEvent>();
        stood->Set(7, 1, 2, 0);
        bus->Post(stood);
        bus->DispatchOne();
        EXPECT_TRUE(errors.Lines().empty());
    }
    view->RemoveListeners();
    EXPECT_EQ(deliverShot(), 0u) << "removed";
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
}

TEST_F(ThirdFishTableViewTest, HidingASeatTakesItsCannonAndLosingTheOwnCannonLeavesTheTable)
{
    FishTableView::Instance = view.Get();
    const sr::Ref<FishSeatView> other = AddSeat(1, {0, 3, 0});
    const sr::Ref<FishSeatView> own = AddSeat(0, {0, -3, 0});
    // Hiding the seat clears its cannon reference, so the test keeps one of its own to be able to
    // ask about the object afterwards.
    const sr::Ref<KolviEngine::GameObject> otherCannon = other->cannon->get_gameObject();
    view->OwnCannon = own->cannon;
    AddFishPrefab(3);
    FishManager& manager = FishManager::Instance();
    manager.AddFish(Fish::Create(1, 3, 0, nullptr, {0, 0, 0}).Get());
    // A value other than 0, so that the reset on leaving the table shows.
    manager.runningWin = 40;

    view->HideSeat(1);
    EXPECT_FALSE(other->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(other->cannon.Get());
    // Destroy takes effect with the frame, so one has to run before the object counts as gone. The
    // reference itself is still not null then, which is why IsTruthy is asked.
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(otherCannon.Get())) << "the cannon's object is destroyed";
    EXPECT_TRUE(manager.HasFish()) << "another seat's leaving keeps the table";

    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    // Seat 0 holds the own cannon. Losing it logs one line and leaves the table, which empties the
    // manager of fish and sets its running win to 0.
    view->HideSeat(0);
    EXPECT_EQ(errors.CountContaining("own cannon is gone"), 1u);
    EXPECT_FALSE(view->OwnCannon.Get());
    EXPECT_FALSE(manager.HasFish()) << "leaving resets the manager";
    EXPECT_EQ(manager.runningWin, 0);

    view->HideSeat(6);
    EXPECT_EQ(errors.CountContaining("No seat view 6"), 1u);
}
TEST_F(ThirdFishTableViewTest, ThePanelsTogglesSetTheirMarksAndTheTableAndKeyNineShowsTheSwitch)
{
    FishTableView::Instance = view.Get();
    const sr::Ref<FishSeatView> own = AddSeat(0, {0, -3, 0});
    view->OwnCannon = own->cannon;
    AddFishPrefab(3);
    const sr::Ref<Fish> fish = Fish::Create(1, 3, 0, nullptr, {0, 0, 0});
    // The list copies the references to the three arrays, not the arrays, so the marks assigned
    // here land in the panel's own arrays.
    for (const auto& marks : {panel->lockMarks, panel->fastFireMarks, panel->autoFireMarks})
        for (sr::Ref<KolviEngine::GameObject>& mark : *marks)
            mark = NewObject("mark");
    panel->lockHint = NewObject("hint");
    FishGameData& data = FishGameData::get_Instance();

    panel->ToggleLock();
    EXPECT_TRUE(FishManager::Instance().lockEnabled);
    // Mark 1 is looked at for on and mark 0 for off; fast fire below does it the other way round,
    // so between them both marks are seen in both states.
    EXPECT_TRUE((*panel->lockMarks)[1]->get_activeSelf());
    // The lock is set by hand so that switching off has something to drop.
    view->OwnCannon->lockTarget = fish;
    panel->ToggleLock();
    EXPECT_FALSE(FishManager::Instance().lockEnabled);
    EXPECT_FALSE((*panel->lockMarks)[0]->get_activeSelf());
    EXPECT_FALSE(panel->lockHint->get_activeSelf());
    EXPECT_FALSE(view->OwnCannon->lockTarget.Get()) << "off drops the own lock";

    // 4 is neither the fast speed nor a result of the toggle, so the 10 below must have been set
    // by it. The interval is halved at the same time, from 0.3 to 0.15.
    data.BulletSpeed = 4;
    panel->ToggleFastFire();
    EXPECT_FLOAT_EQ(data.FireInterval, 0.15f);
    EXPECT_EQ(data.BulletSpeed, 10);
    EXPECT_TRUE((*panel->fastFireMarks)[0]->get_activeSelf());
    panel->ToggleFastFire();
    EXPECT_FLOAT_EQ(data.FireInterval, 0.3f);
    EXPECT_FALSE((*panel->fastFireMarks)[1]->get_activeSelf());

    panel->ToggleAutoFire();
    EXPECT_TRUE(data.AutoFire);
    EXPECT_TRUE((*panel->autoFireMarks)[0]->get_activeSelf());
    panel->ToggleAutoFire();
    EXPECT_FALSE(data.AutoFire);

    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
    panel->switchObject = NewObject("switch");
    panel->AddListeners();
    for (const auto& [value, shown] : {std::pair{1, true}, std::pair{0, false}, std::pair{2, false}})
    {
        // The switch is put in the opposite state first, so every event has to change something.
        // Just the value 1 shows it; 2 hides it like 0.
        panel->switchObject->SetActive(!shown);
        bus->Post(sr::New<FishPanelSwitchEvent>(value));
        bus->DispatchOne();
        EXPECT_EQ(panel->switchObject->get_activeSelf(), shown) << value;
    }
    panel->RemoveListeners();
    // The last value, 2, left the switch hidden, so this 1 would show it if the panel still
    // listened.
    bus->Post(sr::New<FishPanelSwitchEvent>(1));
    bus->DispatchOne();
    EXPECT_FALSE(panel->switchObject->get_activeSelf()) << "removed";
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    // The manager is shared between tests, so its lock is left off.
    FishManager::Instance().lockEnabled = false;
}
TEST_F(ThirdFishTableViewTest, KeySeventeensNoticesScrollOneAtATimeInArrivalOrder)
{
    KolviEngine::GameObject* notice = NewObject("notice");
    notice->get_transform()->set_localPosition({100, 0, 0});
    // The text is a child of the notice under the name the panel keeps for it; the tween sits on
    // the notice itself.
    const sr::Ref<KolviEngine::UI::Text> text =
        NewObject(FishTablePanel::kNoticeTextName, notice)->AddComponent<KolviEngine::UI::Text>();
    const sr::Ref<GameHall::Tweens::TweenPosition> tween = notice->AddComponent<GameHall::Tweens::TweenPosition>();
    tween->startPosition = {100, 0, 0};
    notice->SetActive(false);
    panel->noticeObject = notice;
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
    panel->AddListeners();
    const auto noticeOf = [](int32_t number, const char* words, const char* name, int64_t amount) {
        // The record starts zeroed and the copies below leave out the terminator, so the zero
        // bytes that follow end the strings. The words must stay shorter than the record's arrays.
        FishTextRecord record{};
        record.Number = number;
        std::memcpy(record.Text, words, std::strlen(words));
        std::memcpy(record.Name, name, std::strlen(name));
        record.Amount = amount;
        return sr::New<FishAnnouncementEvent>(record);
    };
    const auto shown = [&] { return GameCore::Utf8(text->get_text().Get()); };

    bus->Post(noticeOf(2, "Big catch", "Ann", 5000));
    bus->DispatchOne();
    EXPECT_TRUE(notice->get_activeSelf());
    // The record's number counts from 0 and the line from 1: number 2 reads as table 3, and number
    // 0 further down as table 1.
    EXPECT_EQ(shown(), "Table 3: Big catch Ann 5000");
    // The end lies left of the start at x 100 by the lead and the width of the text, so a longer
    // text scrolls further. The duration is the end's distance from 0 divided by the speed.
    const float firstEnd = 100 - FishTablePanel::kNoticeLead - text->get_preferredWidth();
    EXPECT_FLOAT_EQ(tween->endPosition.x, firstEnd);
    EXPECT_FLOAT_EQ(tween->duration, std::fabs(firstEnd) / FishTablePanel::kNoticeSpeed);

    bus->Post(noticeOf(0, "Bomb", "Bo", 12));
    bus->DispatchOne();
    EXPECT_EQ(shown(), "Table 3: Big catch Ann 5000") << "the second waits";
    EXPECT_EQ(panel->noticeQueue.size(), 1u);

    // The frame count is read from the first notice's duration while it still runs. Five frames
    // before the end the first must still stand, and five after it the second must have replaced
    // it.
    const int32_t firstFrames = int32_t(std::ceil(tween->duration * 60));
    RunFrames(firstFrames - 5);
    EXPECT_EQ(shown(), "Table 3: Big catch Ann 5000");
    // Shortly before the end at least nine tenths of the way from 100 to the end must be covered.
    EXPECT_LT(notice->get_transform()->get_localPosition().x, 100 - 0.9f * (100 - firstEnd)) << "it scrolled left";
    RunFrames(10);
    EXPECT_EQ(shown(), "Table 1: Bomb Bo 12") << "the next starts once the first has run";
    EXPECT_TRUE(panel->noticeShowing);
    EXPECT_TRUE(panel->noticeQueue.empty());
    // The tween now carries the second notice's duration, so the frames are worked out anew.
    RunFrames(int32_t(std::ceil(tween->duration * 60)) + 5);
    EXPECT_FALSE(panel->noticeShowing);
    EXPECT_FALSE(notice->get_activeSelf()) << "none left: the line hides";

    panel->RemoveListeners();
    bus->Post(noticeOf(4, "Late", "Cy", 1));
    bus->DispatchOne();
    EXPECT_FALSE(notice->get_activeSelf()) << "removed";
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
}

TEST_F(ThirdFishTableViewTest, NoticesPastTheWaitingLimitAreDroppedWithOneLineAndNoLineShowsNothing)
{
    FishTextRecord record{};
    {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        // The panel has no notice object in this test, so the notice is dropped with a line
        // instead of being queued for something that cannot show it.
        panel->OnNotice(record);
        EXPECT_EQ(errors.CountContaining("no notice line"), 1u);
        EXPECT_FALSE(panel->noticeShowing);
        EXPECT_TRUE(panel->noticeQueue.empty()) << "nothing to show them on";
    }
    // With a notice marked as showing, those that arrive are just queued, so the queue can be
    // filled without a line object. The one after kMostWaitingNotices is dropped and leaves the
    // queue at its limit.
    panel->noticeShowing = true;
    for (size_t i = 0; i < FishTablePanel::kMostWaitingNotices; ++i)
        panel->OnNotice(record);
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    panel->OnNotice(record);
    EXPECT_EQ(errors.Lines().size(), 1u);
    EXPECT_EQ(panel->noticeQueue.size(), FishTablePanel::kMostWaitingNotices);
    panel->noticeQueue.clear();
    panel->noticeShowing = false;
}

// The registered screen call is a plain function and cannot capture anything, so the value it
// writes is kept in a static the tests can read.
int32_t& ThirdTableSleepTimeout()
{
    static int32_t timeout = 0;
    return timeout;
}

// The table opening: the two interface prefabs in the bundle, a bus of its own, the screen's
// sleep time-out kept.
class ThirdFishOpeningTest : public ThirdFishTableViewTest
{
protected:
    ThirdFishOpeningTest()
    {
        // The plus turns the lambda, which captures nothing, into a function pointer.
        sr::RegisterInternalCall("KolviEngine.Screen::set_sleepTimeout", +[](int32_t timeout) { ThirdTableSleepTimeout() = timeout; });
        // Starts at 0 so that the -1 checked later can come only from opening the table.
        ThirdTableSleepTimeout() = 0;
        for (const char* name : FishTableView::kInterfacePrefabs)
        {
            KolviEngine::GameObject* prefab = NewObject(name);
            prefab->SetActive(false);
            bundle.AddPrefab(prefab);
        }
        // The bus is a member and so exists before this body runs. The destructor's body
        // uninstalls it while it is still alive.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
    }
    ~ThirdFishOpeningTest() override { GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr); }
    // The error lines of delivering the event.
    size_t ErrorsOf(sr::Ref<GameCore::GameEvent> event)
    {
        // The recorder lives for this one delivery, so lines of earlier events do not count.
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        bus->Post(event);
        bus->DispatchOne();
        return errors.Lines().size();
    }
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
};

// Outside a room the controller cannot enter, so no chair is taken and no seat shows; the rest
// of the opening still runs.
TEST_F(ThirdFishOpeningTest, OpeningTheTableTakesItsInterfaceWaitsForTheOwnSeatAndListensForShotsBurstsAndTides)
{
    KolviEngine::GameObject* parent = NewObject("table root parent");
    // Opening the table starts a new round of bookkeeping, so these leftover wins must be back at
    // 0 afterwards.
    FishGameData::get_Instance().PendingWins[2] = 3;

    // Wake is called by hand because this view does not run its own frames, and it comes before
    // Open as it does in a scene.
    view->Wake();
    EXPECT_EQ(FishTableView::Instance, view.Get());
    {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        view->Open(parent->get_transform().Get());
        EXPECT_EQ(errors.CountContaining("No room connection"), 1u);
        EXPECT_EQ(errors.Lines().size(), 1u) << ::testing::PrintToString(errors.Lines());
    }
    EXPECT_EQ(FishGameData::get_Instance().PendingWins[2], 0);
    const sr::Ref<KolviEngine::Transform> under = parent->get_transform();
    ASSERT_EQ(under->get_childCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(GameCore::Utf8(under->GetChild(i)->get_name().Get()), FishTableView::kInterfacePrefabs[i]);
    EXPECT_EQ(ThirdTableSleepTimeout(), -1) << "the screen never sleeps at the table";

    RunFrames(10);
    // 10 frames are about 0.167 s. The next check after 0.11 s would come at 0.21 s, so the count
    // stands at 2.
    EXPECT_EQ(FishFireInput::Instance()->waitCount, 2) << "by 1/6 s checked at 0.01 s and 0.11 s for the own seat";

    FishRecord33 shot{};
    shot.Chair = 6;
    EXPECT_EQ(ErrorsOf(sr::New<FishShotEvent>(shot)), 1u) << "the view hears key 1";
    FishGroup250 burst{};
    burst.Count = 1;
    // The kinds run from 0 to 31, so 32 is the first one refused. Its error line shows that the
    // burst was delivered.
    burst.Kinds[0] = 32;
    EXPECT_EQ(ErrorsOf(sr::New<FishBurstEvent>(burst)), 1u) << "the manager hears key 7";
    {
        GamePlatform::LogRecorder lines;
        bus->Post(sr::New<FishTideEndEvent>());
        bus->DispatchOne();
        EXPECT_EQ(lines.CountContaining("Tide end"), 1u) << "the tide director hears key 4";
    }
    // Opened again, each listens once.
    view->Open(parent->get_transform().Get());
    {
        GamePlatform::LogRecorder lines;
        bus->Post(sr::New<FishTideEndEvent>());
        bus->DispatchOne();
        EXPECT_EQ(lines.CountContaining("Tide end"), 1u);
    }
    // The same two events that left one line each above must now leave none, which shows that both
    // view and manager have let go of the bus.
    view->Teardown();
    EXPECT_EQ(ErrorsOf(sr::New<FishShotEvent>(shot)), 0u);
    EXPECT_EQ(ErrorsOf(sr::New<FishBurstEvent>(burst)), 0u);
    // The fire input is reached through a static instance of its own, so its object is destroyed
    // here, with a frame for that to take effect, and does not stay for the next test.
    KolviEngine::Object::Destroy(FishFireInput::Instance()->get_gameObject().Get());
    RunFrames(1);
}

// In a scene the view and panel run themselves: each is the instance from its wake, the view
// opens the table under its parent on its first frame and listens until it goes, the panel takes
// its toggles and listens from its start and readies the catch label after 3 s of frames.
TEST_F(ThirdFishOpeningTest, OnLiveObjectsTheViewAndPanelWakeStartRunTheirFramesAndLetGoWhenDestroyed)
{
    FishRecord33 shot{};
    shot.Chair = 6;
    KolviEngine::GameObject* parent = NewObject("table root parent");

    const sr::Ref<FishTablePanel> live = NewObject("live panel")->AddComponent<FishTablePanel>();
    EXPECT_EQ(FishTablePanel::Instance, live.Get()) << "from its wake";
    // The panel reads this toggle in its start, on the first frame, so it has to be set before any
    // frame runs.
    live->lockOn = true;
    live->switchObject = NewObject("switch");
    live->switchObject->SetActive(false);
    const sr::Ref<FishTableView> table = NewObject("table view", parent)->AddComponent<FishTableView>();
    EXPECT_EQ(FishTableView::Instance, table.Get());
    EXPECT_EQ(parent->get_transform()->get_childCount(), 1);
    {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        RunFrames(1);
        EXPECT_EQ(errors.CountContaining("No room connection"), 1u) << "the view's start opened the table";
    }
    // One child was there before the frame, the view itself. Opening added the prefabs to the
    // view's parent and not to the view.
    EXPECT_EQ(parent->get_transform()->get_childCount(), 3) << "the view and the two interface prefabs beside it";
    EXPECT_TRUE(FishManager::Instance().lockEnabled) << "the panel's start took its lock toggle";
    EXPECT_EQ(ErrorsOf(sr::New<FishShotEvent>(shot)), 1u) << "the view listens";
    ErrorsOf(sr::New<FishPanelSwitchEvent>(1));
    EXPECT_TRUE(live->switchObject->get_activeSelf()) << "the panel listens";
    EXPECT_FALSE(live->labelReady);
    // The frames of the cooldown at 60 a second, with 2 to spare for rounding in the added frame
    // times.
    RunFrames(int(FishTablePanel::kLabelCooldown * 60) + 2);
    EXPECT_TRUE(live->labelReady) << "the cooldown runs on the panel's frames";

    KolviEngine::Object::Destroy(table->get_gameObject().Get());
    KolviEngine::Object::Destroy(live->get_gameObject().Get());
    RunFrames(1);
    EXPECT_EQ(FishTableView::Instance, nullptr);
    EXPECT_EQ(FishTablePanel::Instance, nullptr);
    EXPECT_EQ(ErrorsOf(sr::New<FishShotEvent>(shot)), 0u) << "the view's listeners went with it";
    // The panel's object is destroyed, but the reference keeps its script part and the switch
    // readable. The switch is hidden again so that a listener left behind would show itself.
    live->switchObject->SetActive(false);
    ErrorsOf(sr::New<FishPanelSwitchEvent>(1));
    EXPECT_FALSE(live->switchObject->get_activeSelf()) << "and the panel's";
    KolviEngine::Object::Destroy(FishFireInput::Instance()->get_gameObject().Get());
    RunFrames(1);
}

// The view and panel are behaviours whose lists the collector traces; the manager is a plain
// object whose counted references it takes as held from outside. What only they hold (the
// listeners, a seat view and cannon that hold each other, the toggles' marks) survives a
// collection and works after it, and goes once they let go.
TEST_F(ThirdFishTableViewTest, WhatOnlyTheViewsAndPanelsArraysHoldSurvivesACollectionAndGoesOnceTheyLetGo)
{
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
    FishRecord33 shot{};
    shot.Chair = 6;
    const auto deliverShot = [&] {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        bus->Post(sr::New<FishShotEvent>(shot));
        bus->DispatchOne();
        return errors.CountContaining("is no seat of the table");
    };
    view->AddListeners();
    FishManager::Instance().AddListeners();

    // Weak handles watch the objects without keeping them alive, so what survives the collection
    // does so because of the view and the panel.
    sr::GCHandle seatHandle = sr::kInvalidGCHandle;
    sr::GCHandle cannonHandle = sr::kInvalidGCHandle;
    std::vector<sr::GCHandle> markHandles;
    {
        // The local reference would itself hold the seat view, so it is confined to this block and
        // gone before the collection.
        const sr::Ref<FishSeatView> seat = AddSeat(3, {0, 0, 0});
        seat->score = 420;
        seatHandle = sr::NewGCHandle(seat.Get(), sr::GCHandleKind::Weak);
        cannonHandle = sr::NewGCHandle(seat->cannon.Get(), sr::GCHandleKind::Weak);
        for (const auto& marks : {panel->lockMarks, panel->fastFireMarks, panel->autoFireMarks})
            for (sr::Ref<KolviEngine::GameObject>& mark : *marks)
            {
                mark = NewObject("mark");
                markHandles.push_back(sr::NewGCHandle(mark.Get(), sr::GCHandleKind::Weak));
            }
        // Only the panel holds the seat view now: its object is gone, its cannon points back at it.
        KolviEngine::Object::Destroy(seat->get_gameObject().Get());
    }
    // The frame carries out the destruction of the seat's object first, so the collection meets a
    // seat view held by the panel's array alone.
    RunFrames(1);
    sr::CollectGarbage();

    EXPECT_EQ(sr::GetGCHandleTarget(seatHandle).Get(), static_cast<sr::Object*>(panel->SeatViewAt(3)))
        << "the panel's seat view survives";
    ASSERT_TRUE(panel->SeatViewAt(3));
    EXPECT_EQ(panel->SeatViewAt(3)->score, 420);
    ASSERT_TRUE(sr::GetGCHandleTarget(cannonHandle).Get()) << "and its cannon with it";
    EXPECT_EQ(panel->SeatViewAt(3)->cannon->seat.Get(), panel->SeatViewAt(3));
    // The handles were stored in the same order of arrays and marks, so one running index matches
    // them up.
    size_t index = 0;
    for (const auto& marks : {panel->lockMarks, panel->fastFireMarks, panel->autoFireMarks})
        for (const sr::Ref<KolviEngine::GameObject>& mark : *marks)
        {
            EXPECT_EQ(sr::GetGCHandleTarget(markHandles[index++]).Get(), static_cast<sr::Object*>(mark.Get()));
            EXPECT_TRUE(KolviEngine::Object::IsTruthy(mark.Get()));
        }
    // Toggled twice, so automatic fire is off again for what follows.
    panel->ToggleAutoFire();
    EXPECT_TRUE((*panel->autoFireMarks)[1]->get_activeSelf()) << "the marks still answer";
    panel->ToggleAutoFire();
    EXPECT_EQ(deliverShot(), 1u) << "the view's listeners still reach it";
    view->RemoveListeners();
    EXPECT_EQ(deliverShot(), 0u) << "and the bus removes the very callbacks it was given";
    // A burst of a kind outside the 32: one line from the manager while it listens.
    const auto deliverBadBurst = [&] {
        FishGroup250 burst{};
        burst.Count = 1;
        burst.Kinds[0] = 32;
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        bus->Post(sr::New<FishBurstEvent>(burst));
        bus->DispatchOne();
        return errors.Lines().size();
    };
    EXPECT_EQ(deliverBadBurst(), 1u) << "the manager's listeners still reach it";
    FishManager::Instance().RemoveListeners();
    EXPECT_EQ(deliverBadBurst(), 0u) << "and come off";

    (*panel->SeatViews)[3] = nullptr;
    // Seat view and cannon still refer to each other, so counting references would not release
    // them. The collector frees the pair because nothing else reaches it any more.
    sr::CollectGarbage();
    EXPECT_FALSE(sr::GetGCHandleTarget(seatHandle).Get()) << "let go: the seat view and cannon are collected";
    EXPECT_FALSE(sr::GetGCHandleTarget(cannonHandle).Get());
    // The handles are plain numbers without an owner, so each is freed by hand, also when its
    // target is already gone.
    sr::FreeGCHandle(seatHandle);
    sr::FreeGCHandle(cannonHandle);
    for (const sr::GCHandle handle : markHandles)
        sr::FreeGCHandle(handle);
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
}

TEST(ThirdFishPanelVolumeTest, TheSlidersValuesAreKeptWithinZeroToOne)
{
    // The ends 0 and 1 are kept as they are, 1.5 and -0.2 move to the nearer end. A NaN compares
    // false with both limits and would slip through a plain clamp, so 0 is expected for it
    // explicitly.
    const struct
    {
        float value;
        float volume;
    } cases[] = {{0.4f, 0.4f}, {0, 0}, {1, 1}, {1.5f, 1}, {-0.2f, 0}, {std::nanf(""), 0}};
    for (const auto& [value, volume] : cases)
        EXPECT_FLOAT_EQ(FishTablePanel::SliderVolume(value), volume) << value;
}
} // namespace
} // namespace FishingThird

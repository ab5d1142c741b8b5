// Cannons, seats and bullets in the table scene: taps turned into shots, the coins they take,
// other players' shots replayed, bullets turned by their seat's side, bouncing off the edges,
// hitting fish and locking on them; and a whole shot against the scripted game server. The view's
// notices and panels and a seat's win popup.
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "Game/Core/Common/SharedComponents.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Fishing/FishTableControls.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Events/UIBehaviourBase.h"
#include "Game/Games/Fishing/FireInput.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/FakeInput.h"
#include "UI/Testing/TestSprites.h"

namespace Fishing
{
namespace
{
using KolviEngine::Vector3;

// With three chairs to a half, chairs 0 to 2 sit at the top and 3 to 5 at the bottom. Chair 4 thus
// fires upward unmirrored, and chair 1 faces it from the turned side.
constexpr int32_t kShooterChair = 4;
constexpr int32_t kOpponentChair = 1;
const Vector3 kShooterMount{0, -4, 0};
const Vector3 kOpponentMount{0, 4, 0};

// The scene for one own cannon and one opponent, run in both variants. The config, the registry,
// the seat's level limits and the controller's Current pointer are shared by the whole process, so
// the constructor sets what the tests rely on and the destructor puts it back for the next test.
template<class Variant>
class FishShotTest : public Testing::FishSceneTest<Variant>
{
protected:
    using Base = Testing::FishSceneTest<Variant>;
    using FishType = FishClassOf<Variant>;
    using CannonType = CannonClassOf<Variant>;
    using BulletType = BulletClassOf<Variant>;
    using SeatType = SeatClassOf<Variant>;
    static constexpr bool kFirst = std::is_same_v<Variant, FirstVariant>;

    // The bullet counter starts at 1, so the first own shot gets id 2. Current is set here, before
    // a test makes a cannon, because the own cannon is expected to turn up in the current
    // controller's OwnCannon.
    FishShotTest()
    {
        this->AddBulletPrefabs();
        this->AddCannonPrefab(1);
        FishPlayerControllerOf<Variant>::Current = player.Get();
        config.halfChairs = 3;
        config.bulletCounter = 1;
        config.autoFire = false;
    }
    ~FishShotTest() override
    {
        // The pointer is cleared in the destructor's body, before the member player that it points
        // to is released.
        FishPlayerControllerOf<Variant>::Current = nullptr;
        config.bulletCounter = 1;
        config.halfChairs = -1;
        CannonSeatOf<Variant>::LevelStep = CannonSeatOf<Variant>::kDefaultLevelStep;
        CannonSeatOf<Variant>::MaxLevel = CannonSeatOf<Variant>::kDefaultMaxLevel;
        FishManager<Variant>::Instance().lockEnabled = false;
    }
    // Without a room the own chair is the signed-in user's.
    void SignIn(int32_t chair)
    {
        // The user carries the chair as one byte. Tests that need an own cannon sign in before
        // they seat anyone, so that the chair is known when the cannon is created.
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(uint8_t(chair));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
    }
    // The own cannon at the bottom and another player's at the top.
    void SeatBoth(int64_t ownCoins = 100)
    {
        // The two seats hold different coins, 100 and 500 by default, so a payment to the wrong
        // seat shows. The own seat is added first, which leaves the other as the seat that started
        // last. The frame in between lets both seats start before a cannon is put on them.
        ownSeat = this->AddSeat(kShooterChair, kShooterChair, kShooterMount, ownCoins);
        otherSeat = this->AddSeat(kOpponentChair, kOpponentChair, kOpponentMount, 500);
        this->RunFrames(1);
        own = CannonType::Create(1, ownSeat.Get());
        other = CannonType::Create(1, otherSeat.Get());
    }
    // An own bullet at the point tested against the registry's fish; one that hits nothing goes.
    bool ShootAt(const Vector3& at)
    {
        // A new bullet stands in front of its cannon, so it is moved to the tested point before
        // the check. No frame runs in here, which lets a test fire several of these within one
        // frame.
        const sr::Ref<BulletType> bullet = BulletType::Create(own.Get(), 1, 9, 1, 0);
        bullet->get_transform()->set_position(at);
        const bool hit = FishManager<Variant>::Instance().CheckBulletHit(*bullet);
        if (!hit)
            bullet->DestroySelf();
        return hit;
    }
    // A fish of the kind at the point, its body 2 x 1.4 units, in the registry.
    sr::Ref<FishType> FishAt(int32_t id, int32_t kind, const Vector3& at)
    {
        // The prefab has to exist before SpawnAt asks for a fish of that kind. The turn is set to
        // zero afterwards so that the hit box lies along the axes and the tests can work with
        // plain offsets.
        const sr::Ref<KolviEngine::GameObject> prefab = this->AddFishPrefab(kind);
        const sr::Ref<FishType> fish = FishType::SpawnAt(id, kind, 0, nullptr, at);
        fish->get_transform()->set_localEulerAngles({0, 0, 0});
        // 200 x 140 pixels at 100 pixels a unit give 2 x 1.4 units, so the box reaches 1 unit to
        // each side of the fish and 0.7 up and down.
        this->template EngineOf<::SpriteRenderer>(fish->body->template GetComponent<KolviEngine::SpriteRenderer>().Get())
            .SetSprite(PPtr<::Sprite>(KolviEngine::UI::Testing::NewSprite(200, 140, 100).Get()->GetInstanceID()));
        FishManager<Variant>::Instance().Add(fish.Get());
        return fish;
    }
    std::string Shown(SeatType& seat) { return GameCore::Utf8(seat.CoinsLabel->get_text().Get()); }
    static std::string NameOf(BulletType& bullet) { return GameCore::Utf8(bullet.get_gameObject()->get_name().Get()); }
    // A bullet of the own cannon at the screen point (pixels), turned to the angle.
    sr::Ref<BulletType> BulletAtScreen(CannonType& owner, float x, float y, float angle)
    {
        const sr::Ref<BulletType> bullet = BulletType::Create(&owner, 1, 7, 1, angle);
        // The screen is 1400 x 900 pixels with 100 pixels to a unit and its middle at (700, 450).
        // The point's y counts downward from the top here: x = -1, y = 450 becomes (-7.01, 0),
        // just off the left edge, and x = 1400 becomes 7.
        bullet->get_transform()->set_position({(x - 700) / 100, (450 - y) / 100, 0});
        return bullet;
    }

    // A reference to the shared instance and not a copy, so what a test writes here is seen by the
    // cannons and outlasts the test.
    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    // Made without a game object, so the engine does not run its Update: it stands in as the
    // current controller without firing by itself. Tests that need a running controller add one as
    // a component.
    sr::Ref<PlayerControllerClassOf<Variant>> player = sr::New<PlayerControllerClassOf<Variant>>();
    sr::Ref<SeatType> ownSeat, otherSeat;
    sr::Ref<CannonType> own, other;
};

using ShotVariants = ::testing::Types<FirstVariant, SecondVariant>;
TYPED_TEST_SUITE(FishShotTest, ShotVariants);

// Follows three shots from the tap to the bullet, the cannon's turn, the shown coins and the
// request. Each shot costs the level of 10, so the label goes 90, 80, 70.
TYPED_TEST(FishShotTest, ATapShootsTowardItAndTakesTheLevelOffTheShownCoins)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    ASSERT_TRUE(this->own->isOwn);
    EXPECT_EQ(this->player->OwnCannon.Get(), this->own.Get());
    EXPECT_FALSE(this->other->isOwn);
    const struct
    {
        // Cannon::Fire takes this as a direction from the cannon and not as a point on the table.
        // Seen from the mount at (0, -4) the point (2, 2) would lie at about -18 degrees, while
        // the direction (2, 2) gives the expected -45.
        Vector3 tap;
        float angle;
    } shots[] = {{{0, 3, 0}, 0}, {{2, 2, 0}, -45}, {{-1, 1, 0}, 45}};
    int32_t id = 1;
    int64_t coins = 100;
    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.angle);
        // There is no room to send to, so a request ends as a "nothing sent" line in the log. The
        // growth of that count stands for the number of requests the shot made.
        const size_t unsent = this->log.CountContaining("nothing sent");
        this->own->Fire(nullptr, shot.tap);
        // The first variant shoots on the next frame, the second at once.
        EXPECT_EQ(this->Bullets().size(), TestFixture::kFirst ? 0u : 1u);
        this->RunFrames(1);
        const std::vector<BulletClassOf<TypeParam>*> bullets = this->Bullets();
        ASSERT_EQ(bullets.size(), 1u);
        BulletClassOf<TypeParam>& bullet = *bullets[0];
        EXPECT_EQ(bullet.bulletId, ++id);
        EXPECT_EQ(bullet.kind, 1);
        EXPECT_EQ(this->NameOf(bullet), "bullet1");
        // Turning the up vector by an angle a about z gives (-sin a, cos a): -45 degrees point to
        // the upper right, (0.707, 0.707).
        const float radians = shot.angle / 57.29578f;
        GameCore::ExpectNearVector(bullet.get_transform()->get_up(), {-std::sin(radians), std::cos(radians), 0});
        // Euler angles are read back between 0 and 360, so -45 is expected as 315, while 45 goes
        // to 405 and wraps back to 45.
        EXPECT_NEAR(this->own->get_transform()->get_localEulerAngles().z, std::fmod(shot.angle + 360, 360.0f), 1e-3);
        coins -= 10;
        EXPECT_EQ(this->Shown(*this->ownSeat), std::to_string(coins));
        EXPECT_EQ(this->config.lastStake, 10);
        EXPECT_EQ(this->log.CountContaining("nothing sent") - unsent, 1u) << "the shot request, without a room";
        // Removes the bullet so that the next round's counts of 0 and 1 start from an empty table.
        bullet.DestroySelf();
    }
}

// Pins the limit from both sides at a level of 10. Ten coins still pay for a shot and leave 0;
// nine are refused, which shows one tip, makes no request and leaves the bullet counter at 2,
// where the first shot put it.
TYPED_TEST(FishShotTest, CoinsEqualToTheLevelFireAndOneLessShowTheTipAndSendNothing)
{
    this->SignIn(kShooterChair);
    this->SeatBoth(10);
    this->own->Fire(nullptr, {0, 1, 0});
    this->RunFrames(1);
    EXPECT_EQ(this->Bullets().size(), 1u);
    EXPECT_EQ(this->Shown(*this->ownSeat), "0");

    this->ownSeat->SetCoins(9);
    const int32_t tips = GameHall::TipPanel::ShownCount();
    const size_t unsent = this->log.CountContaining("nothing sent");
    this->own->Fire(nullptr, {0, 1, 0});
    this->RunFrames(1);
    EXPECT_EQ(this->Bullets().size(), 1u) << "no second bullet";
    EXPECT_EQ(this->Shown(*this->ownSeat), "9");
    EXPECT_EQ(GameHall::TipPanel::ShownCount() - tips, 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, FishTableViewOf<TypeParam>::kNoCoinsTip);
    EXPECT_EQ(this->log.CountContaining("nothing sent"), unsent);
    EXPECT_EQ(this->config.bulletCounter, 2);
}

// In auto fire a refused shot repeats many times a second, so the tip is thinned out: the 5th
// refusal shows it and then each 14th after that, 19 and 33. The next would be the 47th, beyond
// the 40 tried here.
TYPED_TEST(FishShotTest, InAutoFireTheTipComesOnTheFifthRefusalAndThenEveryFourteenth)
{
    this->SignIn(kShooterChair);
    this->SeatBoth(0);
    // The refusals are thinned by the view's flag, which is set directly here. The config's flag
    // of the same name stays off.
    this->view->autoFire = true;
    std::vector<int32_t> tipped;
    for (int32_t refusal = 1; refusal <= 40; ++refusal)
    {
        const int32_t tips = GameHall::TipPanel::ShownCount();
        // No frame runs in the loop, so the tips depend on the number of refusals and not on time
        // passing.
        this->own->Fire(nullptr, {0, 1, 0});
        if (GameHall::TipPanel::ShownCount() != tips)
            tipped.push_back(refusal);
    }
    EXPECT_EQ(tipped, (std::vector<int32_t>{5, 19, 33}));
}

// A replayed shot takes its bullet id from the record, and the own counter follows it, so the next
// own bullet gets 501 and does not repeat an id already seen.
TYPED_TEST(FishShotTest, AnotherPlayersShotNamesItsBulletAndTheOwnCounterGoesOnFromIt)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    const struct
    {
        int32_t count;
        const char* prefab;
    } records[] = {{5, "bullet5"}, {9, "bullet0"}, {1, "bullet1"}};
    for (const auto& entry : records)
    {
        FireRecord record{};
        record.BulletCount = entry.count;
        record.BulletId = 500;
        record.Chair = kOpponentChair;
        record.Angle = DegreesToWireAngle(30);
        record.Level = 10;
        // A shot with a record makes its bullet at once in both variants, so no frame is needed
        // before the bullets are counted.
        this->other->Fire(&record, {0, -1, 0});
        const std::vector<BulletClassOf<TypeParam>*> bullets = this->Bullets();
        ASSERT_EQ(bullets.size(), 1u);
        EXPECT_EQ(this->NameOf(*bullets[0]), entry.prefab);
        EXPECT_EQ(bullets[0]->bulletId, 500);
        bullets[0]->DestroySelf();
    }
    // The three records carry the same id, and replaying it leaves the counter at 500.
    EXPECT_EQ(this->config.bulletCounter, 500);
    this->own->Fire(nullptr, {0, 1, 0});
    this->RunFrames(1);
    ASSERT_EQ(this->Bullets().size(), 1u);
    EXPECT_EQ(this->Bullets()[0]->bulletId, 501);
}

// A record at level 1000 puts the cannon into mode 1 and moves its kind up by two, 1 to 3 and 5 to
// 7. The boosted kind 5 thus has a top kind of its own.
TYPED_TEST(FishShotTest, AShotAtTheTopLevelSwitchesTheCannonToItsTopKinds)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    const struct
    {
        int32_t from;
        int32_t to;
    } kinds[] = {{1, 3}, {5, 7}};
    for (const auto& step : kinds)
    {
        // The second round sets kind 5 while the cannon is still in mode 1 and the seat at 1000
        // from the first. The kind is still moved to 7, so the switch does not wait for the level
        // to change.
        this->other->kind = step.from;
        FireRecord record{};
        record.BulletCount = step.from;
        record.BulletId = 40;
        record.Level = 1000;
        this->other->Fire(&record, {0, -1, 0});
        EXPECT_EQ(this->other->mode, 1);
        EXPECT_EQ(this->other->kind, step.to) << step.from;
        EXPECT_EQ(this->otherSeat->Level, 1000);
    }
}

TYPED_TEST(FishShotTest, BulletsOfTheTopSeatsAreMirrored)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    GameCore::ExpectNearVector(this->own->get_transform()->get_up(), {0, 1, 0});
    // The top cannon is turned.
    GameCore::ExpectNearVector(this->other->get_transform()->get_up(), {0, -1, 0});
    // Both bullets get the same angle of 30, so any difference between them comes from the seat's
    // side alone.
    const sr::Ref<BulletClassOf<TypeParam>> bottom = BulletClassOf<TypeParam>::Create(this->own.Get(), 1, 7, 1, 30);
    const sr::Ref<BulletClassOf<TypeParam>> top = BulletClassOf<TypeParam>::Create(this->other.Get(), 1, 8, 1, 30);
    // (0, 0, 30) and (180, 0, -30).
    GameCore::ExpectNearVector(bottom->get_transform()->get_up(), {-0.5f, 0.866025f, 0});
    // Forward is checked besides up because a top bullet is flipped about the x axis and not just
    // turned in the plane: its up vector is the exact opposite of the bottom one's, and its
    // forward vector points the other way too.
    GameCore::ExpectNearVector(bottom->get_transform()->get_forward(), {0, 0, 1});
    GameCore::ExpectNearVector(top->get_transform()->get_up(), {0.5f, -0.866025f, 0});
    GameCore::ExpectNearVector(top->get_transform()->get_forward(), {0, 0, -1});
    // A bullet starts half a unit in front of its mount, here at (0, -3.5), whatever angle it was
    // given.
    GameCore::ExpectNearVector(bottom->get_transform()->get_position(), kShooterMount + Vector3{0, 0.5f, 0});
}

// The edges themselves, x = 0 and x = 1400, still count as inside; a tenth of a pixel beyond them
// turns the bullet round. At -5001 the bullet is turned and also stops flying. The height of 450
// is the middle of the screen, so the top and bottom edges play no part.
TYPED_TEST(FishShotTest, TheLeftEdgeBouncesJustOutsideItAndFarOutsideDestroys)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    const struct
    {
        float x;
        bool bounces;
        bool destroyed;
    } cases[] = {{0, false, false}, {-0.1f, true, false}, {-5001, true, true}, {1400, false, false}, {1400.1f, true, false}};
    for (const auto& edge : cases)
    {
        SCOPED_TRACE(edge.x);
        const sr::Ref<BulletClassOf<TypeParam>> bullet = this->BulletAtScreen(*this->own, edge.x, 450, 30);
        const Vector3 before = bullet->get_transform()->get_up();
        bullet->CheckScreenEdges();
        // Reflected about the vertical: the x part turns over.
        const Vector3 bounced{-before.x, before.y, 0};
        GameCore::ExpectNearVector(bullet->get_transform()->get_up(), edge.bounces ? bounced : before);
        EXPECT_EQ(bullet->flying, !edge.destroyed);
        bullet->DestroySelf();
    }
    // Destroyed bullets leave the scene with the next frame, so the count is read after one.
    this->RunFrames(1);
    EXPECT_TRUE(this->Bullets().empty());
}

// A bullet made while its cannon has a lock takes the locked fish as its target. Meeting an edge,
// an own bullet clears the cannon's lock but keeps its own target, so it goes on homing while
// later shots are free.
TYPED_TEST(FishShotTest, AnOwnHomingBulletAtAnEdgeDropsTheLockAndKeepsHomingAnothersLeavesIt)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {3, 0, 0});
    this->own->lockTarget = fish;
    this->other->lockTarget = fish;
    // The opponent's bullet is tried first, while the own lock still stands. After the own bullet
    // has dropped the lock there would be nothing left to show that the other one spares it.
    const sr::Ref<BulletClassOf<TypeParam>> others = this->BulletAtScreen(*this->other, -1, 450, 0);
    others->CheckScreenEdges();
    EXPECT_EQ(this->own->lockTarget.Get(), fish.Get()) << "another player's bullet leaves the own lock";
    const sr::Ref<BulletClassOf<TypeParam>> owns = this->BulletAtScreen(*this->own, -1, 450, 0);
    owns->CheckScreenEdges();
    EXPECT_FALSE(this->own->lockTarget);
    EXPECT_EQ(owns->target.Get(), fish.Get());
    // It steers at the fish whatever its turn.
    owns->Update();
    // The expected direction runs from the bullet to the fish at (3, 0). The bullet's angle was 0,
    // straight up, so a match shows that the target steers it and its rotation does not.
    GameCore::ExpectNearVector(owns->direction, Vector3::Normalize(fish->get_transform()->get_position() - owns->get_transform()->get_position()));
}

// The fish reach 1 unit sideways plus a small margin for the bullet, so 0.5 off the centre hits
// and 1.1 misses. A bullet with a target passes through other fish: the third shot lies on the
// first fish and still misses because it is meant for the second.
TYPED_TEST(FishShotTest, ABulletOnAFishReportsItsHitAndOnlyItsTargetCountsWhenItHasOne)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    FishManager<TypeParam>& registry = FishManager<TypeParam>::Instance();
    const sr::Ref<FishClassOf<TypeParam>> near = this->FishAt(11, 3, {0, 0, 0});
    const sr::Ref<FishClassOf<TypeParam>> far = this->FishAt(12, 3, {4, 0, 0});
    const struct
    {
        Vector3 at;
        FishClassOf<TypeParam>* target;
        bool hits;
    } cases[] = {{{0.5f, 0.3f, 0}, nullptr, true}, {{1.1f, 0, 0}, nullptr, false}, {{0.5f, 0, 0}, far.Get(), false}, {{4, 0.5f, 0}, far.Get(), true}};
    for (const auto& shot : cases)
    {
        const size_t unsent = this->log.CountContaining("nothing sent");
        const sr::Ref<BulletClassOf<TypeParam>> bullet = BulletClassOf<TypeParam>::Create(this->own.Get(), 1, 9, 1, 0);
        bullet->get_transform()->set_position(shot.at);
        bullet->target = sr::Ref<FishClassOf<TypeParam>>(shot.target);
        EXPECT_EQ(registry.CheckBulletHit(*bullet), shot.hits) << shot.at.x;
        // A hit ends the bullet's flight and makes one hit request. A miss leaves it flying and
        // makes none.
        EXPECT_EQ(bullet->flying, !shot.hits);
        EXPECT_EQ(this->log.CountContaining("nothing sent") - unsent, shot.hits ? 1u : 0u) << "the hit request";
        bullet->DestroySelf();
    }
    // A dead fish is no target: the bullet flies on past it.
    near->isDead = true;
    const sr::Ref<BulletClassOf<TypeParam>> bullet = BulletClassOf<TypeParam>::Create(this->own.Get(), 1, 9, 1, 0);
    bullet->get_transform()->set_position({0.5f, 0, 0});
    EXPECT_FALSE(registry.CheckBulletHit(*bullet));
}

// Bullets of one frame: the walks keep each fish's shape for the frame, yet a fish moved, carried
// by its parent, turned upright or taken off the list between two bullets is tested as it is now.
TYPED_TEST(FishShotTest, AFishMovedTurnedOrRemovedBetweenTwoBulletsOfOneFrameIsTestedAsItIsNow)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    FishManager<TypeParam>& registry = FishManager<TypeParam>::Instance();
    const sr::Ref<FishClassOf<TypeParam>> moved = this->FishAt(11, 3, {0, 0, 0});
    const sr::Ref<FishClassOf<TypeParam>> carried = this->FishAt(12, 3, {0, 3, 0});
    KolviEngine::GameObject* school = this->NewObject("school");
    // The parent stands at the origin, so the fish stays at (0, 3) when it is attached. Moving the
    // parent up by 2 later carries it to (0, 5) without its own local position changing.
    carried->get_transform()->SetParent(school->get_transform().Get());
    const sr::Ref<FishClassOf<TypeParam>> removed = this->FishAt(13, 3, {4, 0, 0});
    const sr::Ref<FishClassOf<TypeParam>> turned = this->FishAt(14, 3, {-4, -3, 0});
    const auto shoot = [this](const Vector3& at) { return this->ShootAt(at); };
    // The frame number is kept to prove at the end that no frame passed. With a new frame the kept
    // shapes would be read afresh anyway and the test would show nothing.
    const int32_t frame = KolviEngine::Time::get_frameCount();
    ASSERT_TRUE(shoot({0, 0, 0})) << "every shape read";
    // The shot lands on the fish that was added last, so the walk has gone past the shapes of all
    // the others before anything is moved.
    ASSERT_TRUE(shoot({-3.1f, -3, 0})) << "the turned fish's box, 0.9 off its centre";

    moved->get_transform()->set_position({-4, 2, 0});
    EXPECT_FALSE(shoot({0, 0, 0})) << "the moved fish is gone from its old place";
    EXPECT_TRUE(shoot({-4, 2, 0})) << "and hit at its new one";
    school->get_transform()->set_position({0, 2, 0});
    EXPECT_FALSE(shoot({0, 3, 0})) << "its parent carried it away";
    EXPECT_TRUE(shoot({0, 5, 0}));
    registry.Remove(removed.Get());
    EXPECT_FALSE(shoot({4, 0, 0})) << "a fish taken off the list is not hit";
    if constexpr (std::is_same_v<TypeParam, FirstVariant>)
    {
        // Turned by 90 degrees about x, the fish is taken to reach 0.7 sideways, as far as it does
        // in height, and no longer 1. The shot 0.9 off the centre then misses, and the one 0.7 off
        // still hits.
        turned->get_transform()->set_localEulerAngles({90, 0, 0});
        EXPECT_FALSE(shoot({-3.1f, -3, 0})) << "upright, it is as wide as it is high";
        EXPECT_TRUE(shoot({-3.3f, -3, 0}));
    }
    EXPECT_EQ(KolviEngine::Time::get_frameCount(), frame) << "all within one frame";
}

// Guards against noting the moves once for the whole list. The first shot ends its walk at the
// first fish; were the note of a move dropped there, the second fish would still be tested at (4,
// 0) by the next bullet.
TYPED_TEST(FishShotTest, TwoFishMovedBeforeABulletThatHitsTheFirstAreBothTestedWhereTheyAreByTheNext)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    const sr::Ref<FishClassOf<TypeParam>> first = this->FishAt(11, 3, {0, 0, 0});
    const sr::Ref<FishClassOf<TypeParam>> second = this->FishAt(12, 3, {4, 0, 0});
    const auto shoot = [this](const Vector3& at) { return this->ShootAt(at); };
    const int32_t frame = KolviEngine::Time::get_frameCount();
    // A shot that hits nothing has to look at both fish, so both shapes are kept from here on.
    ASSERT_FALSE(shoot({-4, 3, 0})) << "every shape read";
    ASSERT_TRUE(shoot({4, 0, 0})) << "nothing moved since";

    first->get_transform()->set_position({-4, -3, 0});
    second->get_transform()->set_position({4, 3, 0});
    EXPECT_TRUE(shoot({-4, -3, 0})) << "the walk ends at the first fish, before the second's shape";
    EXPECT_FALSE(shoot({4, 0, 0})) << "the second fish is gone from its old place";
    EXPECT_TRUE(shoot({4, 3, 0}));
    EXPECT_TRUE(shoot({4, 3, 0})) << "and stays where it is read";
    EXPECT_EQ(KolviEngine::Time::get_frameCount(), frame) << "all within one frame";
}

// Calls the hit test directly with offsets from a fish at the origin, so neither seats nor bullets
// are needed. The same fish is measured wide, narrow and wide again, so a box that outlives a
// change of sprite in either direction is caught.
TYPED_TEST(FishShotTest, AFishWhoseBodyShowsAnotherSpriteIsHitByItsNewBox)
{
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {0, 0, 0});
    const auto hits = [&](float x) { return FishManager<TypeParam>::HitTest(*fish, x, 0, 0, FishManager<TypeParam>::kBulletHalfSize); };
    const auto show = [&](int32_t width) {
        // Changes just the width: 100 pixels make the body 1 unit wide, 200 make it 2, and the
        // height stays at 1.4.
        this->template EngineOf<::SpriteRenderer>(fish->body->template GetComponent<KolviEngine::SpriteRenderer>().Get())
            .SetSprite(PPtr<::Sprite>(KolviEngine::UI::Testing::NewSprite(width, 140, 100).Get()->GetInstanceID()));
    };
    // Half of 2 and the margin; tested first, so any kept box is this sprite's.
    EXPECT_TRUE(hits(1.02f));
    show(100);
    EXPECT_FALSE(hits(1.02f)) << "the narrower sprite: the bullet's least half and the margin";
    EXPECT_TRUE(hits(0.58f));
    show(200);
    EXPECT_TRUE(hits(1.02f)) << "the wide sprite again";
}

// Goes through the life of a lock: refused while lock mode is off, taken by a tap close enough,
// used by a shot, and dropped when the fish leaves the registry.
TYPED_TEST(FishShotTest, ATapNearAFishLocksItOnlyInLockModeAndItsRemovalDropsTheLock)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    FishManager<TypeParam>& registry = FishManager<TypeParam>::Instance();
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {2, 1, 0});
    // The fish stands at x = 2, so this tap is 0.99 off and near enough for both variants. The
    // mode alone refuses it, as the same tap succeeds below.
    EXPECT_FALSE(registry.TryLockAt(this->ownSeat.Get(), 2.99f, 1)) << "lock mode off";
    registry.lockEnabled = true;
    // The first variant locks within 1 unit of the fish, the second on its hit box (1 + 0.06).
    EXPECT_FALSE(registry.TryLockAt(this->ownSeat.Get(), TestFixture::kFirst ? 3.0f : 3.07f, 1));
    EXPECT_FALSE(this->own->lockTarget);
    EXPECT_TRUE(registry.TryLockAt(this->ownSeat.Get(), 2.99f, 1));
    EXPECT_EQ(this->own->lockTarget.Get(), fish.Get());
    EXPECT_TRUE(this->ownSeat->LockIndicator->get_gameObject()->get_activeSelf()) << "the tapped seat shows the lock";
    // A local shot in lock mode goes at the locked fish and leaves the cannon's turn to the tracking.
    this->own->Fire(nullptr, {-1, 0, 0});
    this->RunFrames(1);
    ASSERT_EQ(this->Bullets().size(), 1u);
    EXPECT_EQ(this->Bullets()[0]->target.Get(), fish.Get());
    GameCore::ExpectNearVector(this->own->aimDirection, Vector3::Normalize(Vector3{2, 1, 0} - kShooterMount));
    registry.Remove(fish.Get());
    EXPECT_FALSE(this->own->lockTarget);
    // Without a lock a lock-mode shot is not made.
    this->Bullets()[0]->DestroySelf();
    this->own->Fire(nullptr, {0, 1, 0});
    this->RunFrames(1);
    EXPECT_TRUE(this->Bullets().empty());
    // Of two fish under the tap the first variant locks the first listed, the second the nearest.
    const sr::Ref<FishClassOf<TypeParam>> back = this->FishAt(12, 3, {2, 1, 0});
    // The tap at 2.1 is 0.1 from both fish, so distance across the table does not decide. The
    // second fish is listed later but stands nearer the camera at z = -1, and that separates the
    // variants' choices.
    const sr::Ref<FishClassOf<TypeParam>> front = this->FishAt(13, 3, {2.2f, 1, -1});
    EXPECT_TRUE(registry.TryLockAt(this->ownSeat.Get(), 2.1f, 1));
    EXPECT_EQ(this->own->lockTarget.Get(), TestFixture::kFirst ? back.Get() : front.Get());
}

TYPED_TEST(FishShotTest, TheOwnCannonTracksItsLockedFishAndFillsItsLine)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {3, 0, 0});
    this->own->lockLine = this->NewObject("lock line", this->own->get_gameObject().Get())->template AddComponent<KolviEngine::UI::Image>();
    this->own->lockTarget = fish;
    this->RunFrames(54);
    // Not before a second.
    GameCore::ExpectNearVector(this->own->get_transform()->get_up(), {0, 1, 0});
    this->RunFrames(12);
    const Vector3 toFish = Vector3::Normalize(Vector3{3, 0, 0} - kShooterMount);
    GameCore::ExpectNearVector(this->own->get_transform()->get_up(), toFish);
    EXPECT_TRUE(this->own->lockLine->get_gameObject()->get_activeSelf());
    // The fish at (3, 0) and the mount at (0, -4) form a 3-4-5 triangle. The line is thus filled
    // to 5 / 18, about 0.278, in the first variant and to 5 x 0.0625 = 0.3125 in the second, and
    // never beyond 1.
    const float distance = 5.0f;
    EXPECT_NEAR(this->own->lockLine->get_fillAmount(), std::min(1.0f, TestFixture::kFirst ? distance / 18 : distance * 0.0625f), 1e-5);
    this->own->lockTarget = nullptr;
    // Dropping the lock does not hide the line at once; it has to be gone within these seven
    // frames.
    this->RunFrames(7);
    EXPECT_FALSE(this->own->lockLine->get_gameObject()->get_activeSelf());
}

// Levels go in steps of 10 from 10 to 1000 and wrap at both ends, so next from 1000 is 10 and
// previous from 10 is 1000. The first variant counts just 1000 as a top level, the second
// everything from 500 up, which is why 490, 500 and 510 are tried.
TYPED_TEST(FishShotTest, LevelsStepRoundAndTheTopLevelSwitchesTheCannonsMode)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    using Seat = CannonSeatOf<TypeParam>;
    EXPECT_EQ(Seat::Current, this->otherSeat.Get()) << "the seat that started last";
    SeatClassOf<TypeParam>& seat = *this->ownSeat;
    const struct
    {
        int32_t from;
        bool next;
        int32_t to;
    } steps[] = {{1000, true, 10}, {10, false, 1000}, {990, true, 1000}, {490, true, 500}, {510, false, 500}, {500, false, 490}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.from);
        // The field is written directly, which leaves the cannon's mode as the last step had it.
        // The step under test therefore has to bring the mode into line in both directions.
        seat.Level = step.from;
        this->own->kind = 1;
        step.next ? seat.NextLevel() : seat.PreviousLevel();
        EXPECT_EQ(seat.Level, step.to);
        const bool top = TestFixture::kFirst ? step.to == 1000 : step.to >= 500;
        EXPECT_EQ(this->own->mode, top ? 1 : 0);
        EXPECT_EQ(this->own->kind, top ? 3 : 1);
    }
    // The scene's coin steps rewrite the label and stop at the 64-bit limits.
    const struct
    {
        int64_t from;
        int32_t amount;
        bool add;
        const char* shown;
    } coins[] = {{100, 25, true, "125"}, {100, 25, false, "75"}, {INT64_MAX - 1, 5, true, "9223372036854775807"}, {INT64_MIN + 1, 5, false, "-9223372036854775808"}};
    for (const auto& step : coins)
    {
        seat.SetCoins(step.from);
        // The last two cases would overflow a plain 64-bit addition or subtraction: the maximum
        // less 1 plus 5 stays at the maximum, and the minimum plus 1 less 5 stays at the minimum.
        step.add ? seat.AddCoins(step.amount) : seat.SubtractCoins(step.amount);
        EXPECT_EQ(this->Shown(seat), step.shown);
    }
    // A seat without a marker shows none.
    seat.SetMarkerVisible(true);
    this->own->BoostOn();
    // The last level step left the cannon at kind 1, and boosting takes it to 5.
    EXPECT_EQ(this->own->kind, 5);
}

// Clicks through the view's switches and checks both sides of each: the object that shows the
// state and the value the shooting code reads, such as the registry's lock mode or the input's
// fire interval.
TYPED_TEST(FishShotTest, TheViewsTogglesSetLockModeFirePaceAndAutoFireAndKeyNineShowsTheFlag)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    FishTableViewOf<TypeParam>& view = *this->view;
    // Makes an object that starts switched off, so finding it active later proves that a toggle
    // showed it.
    const auto hidden = [this](const char* name) {
        KolviEngine::GameObject* object = this->NewObject(name);
        object->SetActive(false);
        return sr::Ref<KolviEngine::GameObject>(object);
    };
    view.lockOnObject = hidden("lock on");
    view.lockHint = this->NewObject("lock hint");
    view.fastObject1 = hidden("fast");
    view.autoObject1 = hidden("auto");
    view.flagObject = hidden("flag")->get_transform();
    this->own->lockTarget = this->FishAt(11, 3, {1, 1, 0});

    view.ToggleLock();
    EXPECT_TRUE(FishManager<TypeParam>::Instance().lockEnabled);
    EXPECT_TRUE(view.lockOnObject->get_activeSelf());
    view.ToggleLock();
    EXPECT_FALSE(FishManager<TypeParam>::Instance().lockEnabled);
    EXPECT_FALSE(this->own->lockTarget) << "lock mode off clears the target at once";
    EXPECT_FALSE(view.lockOnObject->get_activeSelf());
    EXPECT_FALSE(view.lockHint->get_activeSelf());
    // Set twice on purpose: SetLock takes the wanted state and does not flip the current one. Lock
    // mode stays on afterwards, and the fixture's destructor turns it off again.
    view.SetLock(true);
    view.SetLock(true);
    EXPECT_TRUE(view.lockOn);

    view.ToggleSpeed();
    EXPECT_EQ(FireInputClassOf<TypeParam>::Instance()->FireInterval, FireInputOf<TypeParam>::kFastFireInterval);
    EXPECT_TRUE(view.fastObject1->get_activeSelf());
    view.ToggleSpeed();
    EXPECT_EQ(FireInputClassOf<TypeParam>::Instance()->FireInterval, FireInputOf<TypeParam>::kFireInterval);
    EXPECT_FALSE(view.fastObject1->get_activeSelf());
    view.ToggleAutoFire();
    EXPECT_TRUE(this->config.autoFire);
    EXPECT_TRUE(view.autoObject1->get_activeSelf());
    view.ToggleAutoFire();
    EXPECT_FALSE(this->config.autoFire);

    // Just the value 1 shows the object. The 2 comes straight after a 1, while the object is
    // visible, so it has to hide it and not merely leave it alone.
    for (const uint8_t flag : {1, 0, 1, 2})
    {
        this->bus->Post(sr::New<ToggleObjectEvent>(FlagRecord{flag}));
        // Post queues the event and Update delivers it, so the view has reacted when the next line
        // looks.
        this->bus->Update();
        EXPECT_EQ(view.flagObject->get_gameObject()->get_activeSelf(), flag == 1) << int(flag);
    }
}

// The view's notice bar: its line (a text) carries the position tween.
class FirstSeatPopupTest : public FishShotTest<FirstVariant>
{
};

// Builds the smallest notice bar the view can use: a hidden bar with one child that carries both
// the text and the tween moving it. The line starts at x = 0 and scrolls to the left.
template<class Variant>
class FishNoticeTest : public FishShotTest<Variant>
{
protected:
    using View = FishTableViewOf<Variant>;
    FishNoticeTest()
    {
        bar = this->NewObject("notice bar");
        KolviEngine::GameObject* line = this->NewObject("line", bar);
        text = line->AddComponent<KolviEngine::UI::Text>();
        tween = line->AddComponent<GameHall::Tweens::UiTween>();
        tween->startPosition = {0, 0, 0};
        bar->SetActive(false);
        this->view->noticeBar = bar->get_transform();
    }
    static sr::Ref<NoticeEvent> NoticeOf(int32_t number, const char* words, const char* name, int64_t amount)
    {
        // The record starts zeroed, which gives the copied texts their end marks: strlen leaves
        // the terminator out. Texts must therefore stay shorter than 260 characters and names
        // shorter than 61.
        NoticeRecord record{};
        record.Number = number;
        std::memcpy(record.Text, words, std::strlen(words));
        std::memcpy(record.Name, name, std::strlen(name));
        record.Amount = amount;
        return sr::New<NoticeEvent>(record);
    }
    void Post(sr::Ref<NoticeEvent> notice)
    {
        this->bus->Post(std::move(notice));
        this->bus->Update();
    }
    std::string Shown() { return GameCore::Utf8(text->get_text().Get()); }
    float X() { return tween->get_transform()->get_localPosition().x; }

    KolviEngine::GameObject* bar = nullptr;
    sr::Ref<KolviEngine::UI::Text> text;
    sr::Ref<GameHall::Tweens::UiTween> tween;
};
TYPED_TEST_SUITE(FishNoticeTest, ShotVariants);

// The line runs from 0 until its whole width plus a fixed lead has passed to the left, and the
// time follows from that distance, so long and short notices move at the same speed. The table's
// number is shown counted from one: 2 in the record reads "Table 3".
TYPED_TEST(FishNoticeTest, NoticesScrollAcrossTheBarAtFiftyUnitsASecondOneAfterAnotherInArrivalOrder)
{
    using View = FishTableViewOf<TypeParam>;
    View& view = *this->view;
    this->Post(this->NoticeOf(2, "Big catch", "Ann", 5000));
    EXPECT_TRUE(this->bar->get_activeSelf());
    EXPECT_EQ(this->Shown(), "Table 3: Big catch Ann +5000");
    const float width = this->text->get_preferredWidth();
    const float end = -View::kNoticeLead - width;
    EXPECT_FLOAT_EQ(this->tween->endPosition.x, end);
    EXPECT_FLOAT_EQ(this->tween->duration, std::fabs(end) / View::kNoticeSpeed);

    this->Post(this->NoticeOf(0, "Bomb", "Bo", 12));
    EXPECT_EQ(this->Shown(), "Table 3: Big catch Ann +5000") << "the second waits";
    // The notice on the bar has already left the queue, so just the waiting one is counted.
    EXPECT_EQ(view.notices.size(), 1u);

    // Half way at half the time, then the end and the next notice.
    const int32_t frames = int32_t(std::lround(this->tween->duration * 60));
    this->RunFrames(frames / 2);
    EXPECT_NEAR(this->X(), end / 2, 1.0f);
    // Stops two frames short of the end, where the first line must still be up. The four frames
    // after it cross the end, so the change is caught without relying on one exact frame.
    this->RunFrames(frames - frames / 2 - 2);
    EXPECT_EQ(this->Shown(), "Table 3: Big catch Ann +5000");
    this->RunFrames(4);
    EXPECT_EQ(this->Shown(), "Table 1: Bomb Bo +12") << "the next starts once the first has run";
    EXPECT_TRUE(view.noticeShowing);
    EXPECT_TRUE(view.notices.empty());
    EXPECT_LT(this->X(), 0.0f) << "from the tween's start again";
    EXPECT_GT(this->X(), -2.0f);
    // The duration is read again because the second notice is shorter and has set its own.
    this->RunFrames(int32_t(std::ceil(this->tween->duration * 60)) + 5);
    EXPECT_FALSE(view.noticeShowing);
    EXPECT_FALSE(this->bar->get_activeSelf()) << "none left: the bar hides";
}

// Covers the two ways a notice is lost. Without a bar it must not be queued, since nothing would
// ever scroll it away. With a bar the queue has a limit, and a full queue keeps what it holds and
// turns the newcomer away.
TYPED_TEST(FishNoticeTest, ATableWithoutANoticeBarDropsItsNoticesAndAFullQueueDropsTheNewOne)
{
    using View = FishTableViewOf<TypeParam>;
    View& view = *this->view;
    view.noticeBar = nullptr;
    {
        // The recorder lives in a block of its own, so the errors counted here and those of the
        // full queue below do not mix.
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        this->Post(this->NoticeOf(0, "Lost", "Al", 1));
        EXPECT_EQ(errors.CountContaining("no notice bar"), 1u);
    }
    EXPECT_TRUE(view.notices.empty());
    EXPECT_FALSE(view.noticeShowing);

    view.noticeBar = this->bar->get_transform();
    // The loop posts one more than the queue holds: the first goes straight onto the bar and the
    // rest fill the queue. No frame runs, so the first cannot finish and make room.
    for (size_t i = 0; i <= View::kMostWaitingNotices; ++i)
        this->Post(this->NoticeOf(int32_t(i), "Catch", "Al", 1));
    EXPECT_EQ(view.notices.size(), View::kMostWaitingNotices) << "one scrolls, the rest wait";
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    this->Post(this->NoticeOf(99, "Late", "Al", 1));
    EXPECT_EQ(errors.CountContaining("Too many notices"), 1u);
    EXPECT_EQ(view.notices.size(), View::kMostWaitingNotices);
    // The cast copies the number out, because a packed record's field cannot be bound to the
    // reference that the macro takes.
    EXPECT_EQ(int32_t(view.notices.back().Number), int32_t(View::kMostWaitingNotices)) << "the last that fitted";
}

// Showing the popup a second time must restart its one-second life. The second win comes after
// 0.75 seconds; 0.75 seconds later the popup would long be hidden by the first win's time but is
// still up, and 20 frames more take it past a second.
TEST_F(FirstSeatPopupTest, ASeatsWinPopupShowsTheAmountAndEachWinShowsItAnew)
{
    KolviEngine::GameObject* seatObject = this->NewObject("seat");
    const sr::Ref<CannonSeat> seat = seatObject->AddComponent<CannonSeat>();
    // At this point the seat has neither popup nor label, and the call must simply do nothing.
    seat->ShowWinPopup(5);
    KolviEngine::GameObject* popup = this->NewObject("popup", seatObject);
    popup->SetActive(false);
    // The popup's own animation: it goes a while after each showing.
    popup->AddComponent<GameCore::HideAfterSeconds>()->Seconds = 1;
    seat->WinPopup = popup->get_transform();
    seat->WinPopupLabel = this->NewObject("amount", popup)->AddComponent<KolviEngine::UI::Text>();
    const auto shown = [&] { return GameCore::Utf8(seat->WinPopupLabel->get_text().Get()); };

    seat->ShowWinPopup(1250);
    EXPECT_TRUE(popup->get_activeSelf());
    EXPECT_EQ(shown(), "1250");
    this->RunFrames(45);
    seat->ShowWinPopup(99);
    EXPECT_EQ(shown(), "99");
    this->RunFrames(45);
    EXPECT_TRUE(popup->get_activeSelf()) << "shown anew, its time starts again";
    this->RunFrames(20);
    EXPECT_FALSE(popup->get_activeSelf());
}

// Plays catch rewards on the own seat at a level of 10. A reward of the ordinary kind waits two
// seconds before it starts, and the coins follow a second after the start, so the tests count
// frames against 120 and 180.
template<class Variant>
class FishRewardTest : public FishShotTest<Variant>
{
protected:
    using View = FishTableViewOf<Variant>;
    FishRewardTest()
    {
        this->config.lastStake = 10;
        this->SignIn(kShooterChair);
        this->SeatBoth();
        // The branch has to be discarded at compile time, as only the first variant's seat is
        // given a win popup here. In the second variant popup stays null and PopupShown answers
        // false.
        if constexpr (std::is_same_v<Variant, FirstVariant>)
        {
            popup = this->NewObject("popup", this->ownSeat->get_gameObject().Get());
            popup->SetActive(false);
            this->ownSeat->WinPopup = popup->get_transform();
            this->ownSeat->WinPopupLabel = this->NewObject("amount", popup.Get())->template AddComponent<KolviEngine::UI::Text>();
        }
    }
    // The stake lives in the shared config, and one test leaves it at -1, so it is put back for
    // the tests that follow.
    ~FishRewardTest() override { this->config.lastStake = 10; }
    void Reward(int64_t won, int64_t newCoins, bool big)
    {
        this->view->StartCatchReward(this->ownSeat.Get(), won, won, kShooterChair, newCoins, big, 0, 0, 0);
    }
    bool PopupShown() const { return popup && popup->get_activeSelf(); }

    sr::Ref<KolviEngine::GameObject> popup;
};
TYPED_TEST_SUITE(FishRewardTest, ShotVariants);

TYPED_TEST(FishRewardTest, TheCoinLevelCountsTheWinInTheLastShotsLevelsAndALevelOfZeroGivesNone)
{
    using View = FishTableViewOf<TypeParam>;
    // The win is divided by the stake of 10 without a remainder and the quotient is graded: 109
    // gives 10, which is still no level, 110 gives 11 and level 0, 210 gives 21 and level 1, 610
    // gives 61 and level 3. A negative win gives none.
    const std::pair<int32_t, int32_t> levels[] = {{109, -1}, {110, 0}, {200, 0}, {210, 1}, {600, 2}, {610, 3}, {-5000, -1}};
    for (const auto& [coins, level] : levels)
        EXPECT_EQ(View::GetCoinLevel(coins), level) << coins;
    this->config.lastStake = 0;
    EXPECT_EQ(View::GetCoinLevel(5000), -1) << "no division by a level of 0";
    this->config.lastStake = -1;
    // The smallest 32-bit number divided by -1 does not fit into 32 bits, so a stake below zero
    // must be turned away before the division, just as 0 is.
    EXPECT_EQ(View::GetCoinLevel(INT32_MIN), -1) << "no overflow";
}

// The ordinary reward starts after two seconds and shows its count one second later: nothing has
// changed after 170 frames, and after 190 the seat reads 1234.
TYPED_TEST(FishRewardTest, TheSeatShowsTheCatchsCountASecondAfterTheRewardStartsUnlessANewerCountCameSince)
{
    const std::string before = this->Shown(*this->ownSeat);
    this->Reward(50, 1234, false);
    this->RunFrames(60 * 2 + 50);
    EXPECT_EQ(this->Shown(*this->ownSeat), before) << "the score waits a second after the reward's start";
    this->RunFrames(20);
    EXPECT_EQ(this->Shown(*this->ownSeat), "1234");
    EXPECT_EQ(this->Shown(*this->otherSeat), "500");

    // A shot's stake shown after the catch is newer than the catch's count.
    this->Reward(50, 2000, false);
    this->RunFrames(60 * 2 + 30);
    // Set 2.5 seconds in, between the reward's start and the moment its count is due. The older
    // 2000 would otherwise overwrite a label that already has a later shot taken off.
    this->ownSeat->SetCoins(1214);
    this->RunFrames(40);
    EXPECT_EQ(this->Shown(*this->ownSeat), "1214");
}

// With the big flag the first variant skips the two seconds, so 900 shows after 65 frames. The
// second still shows the 100 it was seated with and catches up after 185, once the full three
// seconds are over.
TYPED_TEST(FishRewardTest, ABigFishsRewardStartsAtOnceInTheFirstVariantAndOthersAfterTwoSeconds)
{
    this->Reward(50, 900, true);
    this->RunFrames(60 + 5);
    EXPECT_EQ(this->Shown(*this->ownSeat), this->kFirst ? "900" : "100") << "the second variant knows no big flag";
    this->RunFrames(120);
    EXPECT_EQ(this->Shown(*this->ownSeat), "900");
}

using FirstSeatRewardTest = FishRewardTest<FirstVariant>;

// At a stake of 10 a win of 109 makes ten whole levels and is not enough, while 250 makes 25. The
// popup comes with the reward's start, so it is hidden after 115 frames and up after 125.
TEST_F(FirstSeatRewardTest, AWinOfMoreThanTenLevelsShowsTheSeatsWinPopupAndLessShowsNone)
{
    Reward(109, 209, false);
    // Four seconds outlast the whole first reward, so a late popup of it could not be mistaken for
    // one of the next win.
    RunFrames(60 * 4);
    EXPECT_FALSE(PopupShown()) << "ten levels or less";
    Reward(250, 500, false);
    RunFrames(60 * 2 - 5);
    EXPECT_FALSE(PopupShown());
    RunFrames(10);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(GameCore::Utf8(ownSeat->WinPopupLabel->get_text().Get()), "250");
    Reward(400, 900, true);
    RunFrames(2);
    // The popup is still up from the win before, since nothing hides it in this scene, so the new
    // amount on the label is what proves the showing.
    EXPECT_EQ(GameCore::Utf8(ownSeat->WinPopupLabel->get_text().Get()), "400") << "a big fish's at once";
}

// One timer serves both phases: it counts up to three seconds, sets the ready flag and begins
// again from zero, then goes on counting while the flag stands.
TYPED_TEST(FishRewardTest, TheBigWinIsReadyThreeSecondsAfterItsReArmAndItsTimerGrowsWhileReady)
{
    auto& view = *this->view;
    EXPECT_FALSE(view.bigWinReady);
    // Seating has already run one frame, so these 178 make 179, one short of three seconds.
    this->RunFrames(60 * 3 - 2);
    EXPECT_FALSE(view.bigWinReady);
    this->RunFrames(4);
    EXPECT_TRUE(view.bigWinReady);
    EXPECT_LT(view.bigWinTimer, 0.05f);
    this->RunFrames(60);
    EXPECT_TRUE(view.bigWinReady);
    EXPECT_NEAR(view.bigWinTimer, 1.0f, 0.05f);
}

// The indicator shows a small copy of the locked fish. The copy must not enter the registry, or
// bullets and locks could find it, and the indicator must follow the cannon's lock without being
// told when that ends.
TYPED_TEST(FishShotTest, ALockShowsItsFishInTheSeatsIndicatorUntilTheLockIsGone)
{
    this->SignIn(kShooterChair);
    this->SeatBoth();
    this->AddFishPrefab(5);
    SeatClassOf<TypeParam>& seat = *this->ownSeat;
    ASSERT_TRUE(seat.LockIndicator);
    const sr::Ref<KolviEngine::Transform> holder = seat.LockIndicator->Find(NameText(SeatClassOf<TypeParam>::kPreviewHolderName));
    const auto preview = [&]() -> sr::Ref<FishClassOf<TypeParam>> {
        // The newest preview is the last child. An earlier one is still there until the frame
        // ends, so taking the first child could return the old fish.
        return holder->get_childCount() ? holder->GetChild(holder->get_childCount() - 1)->template GetComponent<FishClassOf<TypeParam>>() : nullptr;
    };
    this->own->lockTarget = this->FishAt(11, 3, {1, 1, 0});
    seat.ShowLockTarget(3, 0);
    EXPECT_TRUE(seat.LockIndicator->get_gameObject()->get_activeSelf());
    ASSERT_TRUE(preview());
    EXPECT_EQ(preview()->kind, 3);
    GameCore::ExpectNearVector(preview()->get_transform()->get_localScale(), {1, 40, 40});
    EXPECT_FALSE(FishManager<TypeParam>::Instance().FindById(0)) << "a preview is no fish of the table";
    // A group's preview looks like its first member, in red.
    const int32_t group = TypeParam::kGroupKind;
    // For the group kind the second argument names the member whose looks are used, here 5, which
    // is why a prefab of kind 5 was added at the start.
    seat.ShowLockTarget(group, 5);
    this->RunFrames(1);
    ASSERT_EQ(holder->get_childCount(), 1) << "the earlier preview is gone";
    EXPECT_EQ(this->BodyColour(*preview()), ColorRGBAf(1, 0, 0, 1));
    this->RunFrames(12);
    EXPECT_TRUE(seat.LockIndicator->get_gameObject()->get_activeSelf()) << "the lock lives";
    this->own->lockTarget = nullptr;
    // The lock is cleared on the cannon and the seat is not told, so the seat has to notice it by
    // looking and hide the indicator within seven frames.
    this->RunFrames(7);
    EXPECT_FALSE(seat.LockIndicator->get_gameObject()->get_activeSelf());
}

// Taps reach the cannon as the table has them: a ray from the table camera through the pointer
// onto the water's collider behind the fish.
template<class Variant>
class FishTapTest : public FishShotTest<Variant>
{
protected:
    // Gives the scene what a real tap needs: a physics manager for the ray to query, a collider to
    // meet and readable time and keys. The water covers x from -7 to 7 and y from -4.5 to 4.5,
    // just the visible screen, and stands behind the fish at z = 5.
    FishTapTest() : m_Physics(CreateObject<PhysicsManager>(kMemBaseObject))
    {
        SetManagerAt(kPhysicsManagerSlot, m_Physics);
        KolviEngine::GameObject* water = this->NewObject("water");
        water->get_transform()->set_position({0, 0, 5});
        water->template AddComponent<KolviEngine::BoxCollider>()->set_size({14, 9, 0.1f});
        // The plus sign turns a lambda without captures into a plain function pointer. The
        // replaced calls therefore cannot reach the fixture's members, which is why the released
        // keys are kept in a static set.
        sr::RegisterInternalCall("KolviEngine.Time::get_timeSinceLevelLoad", +[] { return GameCore::g_EffectGameTime.load(); });
        sr::RegisterInternalCall("KolviEngine.Input::GetKeyUpInt", +[](int32_t key) { return KeysUp().contains(key); });
        this->SignIn(kShooterChair);
        this->SeatBoth();
    }
    ~FishTapTest() override
    {
        KeysUp().clear();
        KolviEngine::UI::Testing::FakeInput() = {};
        // The scene's objects go while the physics manager still exists, as the water's collider
        // belongs to it. After that the manager is destroyed and its slot cleared, so that nothing
        // finds a dead manager.
        DestroyRootHierarchies();
        Object::DestroySingle(m_Physics);
        SetManagerAt(kPhysicsManagerSlot, nullptr);
    }
    static std::set<int32_t>& KeysUp()
    {
        static std::set<int32_t> keys;
        return keys;
    }
    // The pointer over the world point.
    static void PointAt(float x, float y) { KolviEngine::UI::Testing::FakeInput().mousePosition = {700 + x * 100, 450 + y * 100}; }

    PhysicsManager* m_Physics;
};
TYPED_TEST_SUITE(FishTapTest, ShotVariants);

// Here the whole way from pointer to bullet is used, so the direction is taken from the mount: a
// tap at (2, 0) seen from (0, -4) gives (2, 4). The tap at x = 7.5 lies beyond the water's edge at
// 7, and without a hit point no shot is made.
TYPED_TEST(FishTapTest, ATapOnTheWaterShootsTheOwnCannonTowardItAndATapOffItShootsNothing)
{
    using Controller = FishPlayerControllerOf<TypeParam>;
    this->PointAt(2, 0);
    Controller::Fire(kShooterChair, nullptr);
    this->RunFrames(1);
    ASSERT_EQ(this->Bullets().size(), 1u);
    GameCore::ExpectNearVector(this->Bullets()[0]->get_transform()->get_up(), Vector3::Normalize({2, 4, 0}));
    this->Bullets()[0]->DestroySelf();

    this->PointAt(7.5f, 0);
    Controller::Fire(kShooterChair, nullptr);
    this->RunFrames(1);
    EXPECT_TRUE(this->Bullets().empty()) << "the ray met no water";
}

// The order counts: in lock mode a shot without a lock is not made, so the tap has to lock first
// for this very shot to leave. The fish is half a unit from the tap, close enough in both
// variants.
TYPED_TEST(FishTapTest, ATapInLockModeLocksTheFishUnderItBeforeTheShot)
{
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {2, 0.5f, 0});
    FishManager<TypeParam>::Instance().lockEnabled = true;
    this->PointAt(2, 0);
    FishPlayerControllerOf<TypeParam>::Fire(kShooterChair, nullptr);
    this->RunFrames(1);
    EXPECT_EQ(this->own->lockTarget.Get(), fish.Get());
    ASSERT_EQ(this->Bullets().size(), 1u);
    EXPECT_EQ(this->Bullets()[0]->target.Get(), fish.Get());
}

// Auto fire runs in the controller's Update, so this test adds a real component. The aim is
// straight up the middle and the fish stands well to the side, so no bullet reaches it and the
// table never becomes empty.
TYPED_TEST(FishTapTest, AutoFireShootsStrictlyMoreThanAnIntervalApartWhileFishLive)
{
    const sr::Ref<PlayerControllerClassOf<TypeParam>> controller =
        this->NewObject("table")->template AddComponent<PlayerControllerClassOf<TypeParam>>();
    this->config.autoFire = true;
    this->PointAt(0, 2);
    this->RunFrames(30);
    EXPECT_EQ(this->config.bulletCounter, 1) << "no fish: no shot, the timer waits";
    this->FishAt(11, 3, {-5, 3, 0});
    for (const bool fast : {false, true})
    {
        const float interval = fast ? FireInputOf<TypeParam>::kFastFireInterval : FireInputOf<TypeParam>::kFireInterval;
        FireInputClassOf<TypeParam>::Instance()->FireInterval = interval;
        std::vector<int> shots;
        for (int frame = 0; frame < 90; ++frame)
        {
            // The bullet counter tells when a shot was made, because counting bullets would also
            // be changed by those that leave.
            const int32_t before = this->config.bulletCounter;
            this->RunFrames(1);
            if (this->config.bulletCounter != before)
                shots.push_back(frame);
        }
        // The own seat's 100 coins pay for ten shots at level 10 over both rounds, so four in each
        // is the number that can be asked for.
        ASSERT_GE(shots.size(), 4u) << fast;
        for (size_t i = 1; i < shots.size(); ++i)
        {
            const float apart = float(shots[i] - shots[i - 1]) / 60.0f;
            // The small allowance is for the rounding of frame counts to seconds. Upward a shot
            // may come one frame late, as time is looked at once a frame, with half a frame more
            // to spare.
            EXPECT_GT(apart, interval - 1e-4f) << fast;
            EXPECT_LE(apart, interval + 1.5f / 60.0f) << fast;
        }
    }
    this->config.autoFire = false;
}

// A held touch goes through the input object and not through the controller. It needs a known
// chair and a living fish, since on an empty table a touch shows a tip in place of a shot.
TYPED_TEST(FishTapTest, AHeldTouchFiresAtOnceAndThenOnlyMoreThanAnIntervalLater)
{
    const sr::Ref<FireInputClassOf<TypeParam>> input = FireInputClassOf<TypeParam>::Instance();
    input->WaitForOwnChair();
    EXPECT_EQ(input->ServerChair, kShooterChair);
    EXPECT_EQ(input->ViewChair, kShooterChair);
    this->FishAt(11, 3, {-5, 3, 0});
    this->RunFrames(30);
    this->PointAt(1, 1);
    KolviEngine::UI::Testing::FakeInput().mouseHeld.insert(0);
    for (const float interval : {FireInputOf<TypeParam>::kFireInterval, FireInputOf<TypeParam>::kFastFireInterval})
    {
        input->FireInterval = interval;
        std::vector<float> shots;
        for (int frame = 0; frame < 90; ++frame)
        {
            const int32_t before = this->config.bulletCounter;
            this->RunFrames(1);
            if (this->config.bulletCounter != before)
                shots.push_back(GameCore::g_EffectGameTime.load());
        }
        ASSERT_GE(shots.size(), 4u) << interval;
        for (size_t i = 1; i < shots.size(); ++i)
        {
            EXPECT_GT(shots[i] - shots[i - 1], interval) << interval;
            EXPECT_LE(shots[i] - shots[i - 1], interval + 1.5f / 60) << interval;
        }
        // Letting go for half a second ends the first hold, so the next round begins with a fresh
        // touch at the faster pace and no gap spans the change.
        KolviEngine::UI::Testing::FakeInput().mouseHeld.clear();
        this->RunFrames(30);
        KolviEngine::UI::Testing::FakeInput().mouseHeld.insert(0);
    }
}

// Shows that a touch on the controls is kept from the table in three ways, firing, locking and the
// key, and that the same touch works again once it has moved off the button.
TYPED_TEST(FishTapTest, ATouchOnTheTablesUiNeitherFiresNorLocksNorReadsFOne)
{
    KolviEngine::GameObject* canvas = this->NewCanvas("controls");
    canvas->template AddComponent<KolviEngine::UI::GraphicRaycaster>();
    // The button covers the pixels 600 to 800 across and 350 to 550 down, one unit to each side of
    // the table's middle. The pointer at (0, 0) is on it, and at (2, 0), pixel 900, it is off.
    this->Place(this->template NewGraphic<KolviEngine::UI::Image>("button", canvas)->get_gameObject().Get(), 600, 350, 200, 200);
    this->NewObject("events")->template AddComponent<KolviEngine::UI::EventSystem>();
    // The event system needs a frame to start and the canvas one to be laid out before a pointer
    // can be found over the button.
    this->RunFrames(1);
    KolviEngine::UI::Testing::GraphicTest::Frame();
    const sr::Ref<FireInputClassOf<TypeParam>> input = FireInputClassOf<TypeParam>::Instance();
    input->WaitForOwnChair();
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {-6, 0.5f, 0});
    fish->MoveAlongCurve({-6, 0.5f, 0}, {1, 0, 0}, {6, 0.5f, 0});
    // Under the button, near enough to lock.
    this->FishAt(12, 3, {0.3f, 0.3f, 0});
    FishManager<TypeParam>::Instance().lockEnabled = true;
    KolviEngine::UI::Testing::FakeInput().mouseHeld.insert(0);
    this->KeysUp().insert(FireInputOf<TypeParam>::kSpeedUpKey);
    this->PointAt(0, 0);
    this->RunFrames(5);
    EXPECT_EQ(this->config.bulletCounter, 1);
    EXPECT_FALSE(this->own->lockTarget);
    EXPECT_EQ(fish->PathTween()->TimeScale(), 1.0f) << "F1 not read under a touch on the UI";
    // Off the button the same touch fires (out of lock mode, where it would need a lock).
    FishManager<TypeParam>::Instance().lockEnabled = false;
    // The key is released from the set before the pointer leaves the button, or the next frames
    // would read it and speed the fish away.
    this->KeysUp().clear();
    EXPECT_TRUE(FireInputOf<TypeParam>::IsPointerOverUi());
    this->PointAt(2, 0);
    EXPECT_FALSE(FireInputOf<TypeParam>::IsPointerOverUi());
    this->RunFrames(20);
    EXPECT_GT(this->config.bulletCounter, 1);
}

// The first touch finds no fish, so it shows a tip and costs nothing. With a fish under it and
// auto fire on, a touch may still choose the target, but the shooting is left to the controller.
TYPED_TEST(FishTapTest, ATouchOnAnEmptyTableShowsATipAndInAutoFireOnlyLocks)
{
    const sr::Ref<FireInputClassOf<TypeParam>> input = FireInputClassOf<TypeParam>::Instance();
    input->WaitForOwnChair();
    this->PointAt(2, 0.5f);
    KolviEngine::UI::Testing::FakeInput().mouseHeld.insert(0);
    const int32_t tips = GameHall::TipPanel::ShownCount();
    this->RunFrames(1);
    EXPECT_EQ(GameHall::TipPanel::ShownCount() - tips, 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, FireInputOf<TypeParam>::kNoFishTip);
    EXPECT_EQ(this->config.bulletCounter, 1);

    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {2, 0.5f, 0});
    FishManager<TypeParam>::Instance().lockEnabled = true;
    this->config.autoFire = true;
    this->RunFrames(3);
    EXPECT_EQ(this->own->lockTarget.Get(), fish.Get());
    // The fixture's controller has no game object and does not run, so a counter above 1 could
    // come from the touch alone.
    EXPECT_EQ(this->config.bulletCounter, 1) << "a touch in auto fire fires nothing";
    this->config.autoFire = false;
}

// The key acts on its release and not while it is held. The fish needs a running path first,
// because it is the path's time scale that is raised.
TYPED_TEST(FishTapTest, ReleasingFOneSpeedsEveryFishAway)
{
    const sr::Ref<FireInputClassOf<TypeParam>> input = FireInputClassOf<TypeParam>::Instance();
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {-5, 3, 0});
    fish->MoveAlongCurve({-5, 3, 0}, {2, 0, 0}, {5, 3, 0});
    this->RunFrames(1);
    EXPECT_EQ(fish->PathTween()->TimeScale(), 1.0f);
    this->KeysUp().insert(FireInputOf<TypeParam>::kSpeedUpKey);
    this->RunFrames(1);
    EXPECT_EQ(fish->PathTween()->TimeScale(), FishClassOf<TypeParam>::kLeavingTimeScale);
}

// The chair is polled until it is known. Fifty fruitless polls are allowed; the 51st gives up,
// logs it and sets the count back to 0.
TYPED_TEST(FishTapTest, WithoutAnOwnPlayerTheFiftyFirstPollLeavesTheTable)
{
    const sr::Ref<FireInputClassOf<TypeParam>> input = FireInputClassOf<TypeParam>::Instance();
    // Takes away the user that the fixture's constructor signed in.
    GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    for (int32_t poll = 1; poll <= 50; ++poll)
        input->WaitForOwnChair();
    EXPECT_EQ(this->log.CountContaining("own chair never came"), 0u);
    EXPECT_EQ(input->WaitCount, 50);
    input->WaitForOwnChair();
    EXPECT_EQ(this->log.CountContaining("own chair never came"), 1u);
    EXPECT_EQ(input->WaitCount, 0);
}

// A whole own shot against the scripted game server in the running scene: the tap's request,
// the hit of its bullet, and the server's catch killing the fish and paying the seat.
template<class Variant>
class FishShotServerTest : public FishShotTest<Variant>, public GameTables::Testing::TableSession
{
protected:
    FishShotServerTest() { GameHall::Testing::ResetHallStores(); }
    ~FishShotServerTest() override
    {
        // The game is left before the room, and both before the two base classes take down the
        // scene and the session.
        ControllerOf<Variant>::Instance()->Exit();
        LeaveRoom();
    }
    // Engine frames and the room client's together, up to a bound.
    bool PlayUntil(const std::function<bool()>& done, int frames = 600)
    {
        // Each turn advances the room client by one frame and the engine by one, since messages
        // arrive in the first and are acted on in the second. The short sleep gives the other
        // process real time to answer; 600 turns are ten seconds of game time but little more than
        // half a second of waiting.
        for (int i = 0; i < frames; ++i)
        {
            RunFrame();
            this->RunFrames(1);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};
TYPED_TEST_SUITE(FishShotServerTest, ShotVariants);

// The script alternates between what the server waits for and what it sends, so the catch goes out
// after the hit request has arrived. The numbers follow from the fixture: the counter at 1 makes
// bullet 2, then 3, and 100 coins less the stake of 10 plus the win of 50 give 140.
TYPED_TEST(FishShotServerTest, ATapsBulletHitsItsFishAndTheServersCatchPaysTheSeat)
{
    using namespace GameTables::Testing;
    const std::string chair = std::to_string(kShooterChair);
    // Steps returns a list with its outer brackets; the substr below cuts them off, because the
    // steps are put into a longer script.
    const std::string steps = Steps({"{\"status\":0}",
        ExpectRecord(2, "ShotRequest", JsonObject({{"BulletKind", "1"}, {"Level", "10"}, {"BulletId", "2"}})),
        ExpectRecord(3, "HitRequest", JsonObject({{"Chair", chair}, {"FishId", "11"}, {"BulletKind", "1"}, {"BulletId", "2"}, {"Multiple", "10"}})),
        SendRecord(105, "CatchRecord", JsonObject({{"Chair", chair}, {"FishId", "11"}, {"Won", "50"}, {"Coins", "140"}})),
        ExpectRecord(2, "ShotRequest", JsonObject({{"BulletKind", "1"}, {"Level", "10"}, {"BulletId", "3"}}))});
    PeerProcess peer(this->TableScript(steps.substr(1, steps.size() - 2), kShooterChair));
    const sr::Ref<ControllerOf<TypeParam>> game = ControllerOf<TypeParam>::Instance();
    ASSERT_TRUE(this->SeatAndEnter(peer, *game, 6, kShooterChair));
    FishManager<TypeParam>& registry = FishManager<TypeParam>::Instance();
    registry.Init();
    this->SeatBoth();
    ASSERT_TRUE(this->own->isOwn);
    const sr::Ref<FishClassOf<TypeParam>> fish = this->FishAt(11, 3, {0, 1, 0});

    this->own->Fire(nullptr, {0, 1, 0});
    // The fish dies by the server's message and not by the bullet's hit, so waiting for its death
    // covers the whole round trip.
    ASSERT_TRUE(this->PlayUntil([&] { return fish->isDead; })) << "the catch never came";
    EXPECT_TRUE(registry.Fishes().empty());
    EXPECT_TRUE(this->Bullets().empty()) << "the bullet went with its hit";
    EXPECT_EQ(registry.myCatchCount[3], 1);
    EXPECT_EQ(this->config.winTotal, 50);
    // The first variant shows the server's count at once, the second through its reward later.
    EXPECT_EQ(this->Shown(*this->ownSeat), TestFixture::kFirst ? "140" : "90");

    this->own->Fire(nullptr, {1, 1, 0});
    ASSERT_TRUE(this->PlayUntil([&] { return !this->Bullets().empty(); }));
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Straight up is 0 degrees, which the wire's division by -57.3 sends as -0.
    const std::vector<std::pair<int32_t, std::string>> sent{{2, HexOfRecord(ShotRequest{1, -0.0f, 10, 0, 2, 0})},
                                                            {3, HexOfRecord(HitRequest{kShooterChair, 11, 1, 2, 10})},
                                                            {2, HexOfRecord(ShotRequest{1, DegreesToWireAngle(-45), 10, 0, 3, 0})}};
    EXPECT_EQ(GameRequests(headers), sent);
    // The total and the catch counts live in shared instances that the fixture's destructor does
    // not reset.
    this->config.winTotal = 0;
    registry.myCatchCount.fill(0);
}

// The table scene's controller seated at chair 1 of six (the first half, so the view turns):
// seats for the occupied chairs, other players' shots and the own echo, shots and catches of
// chairs without a seat, seats following sit and stand-up notices, and the own stand-up leaving.
TYPED_TEST(FishShotServerTest, TheControllerSeatsTheTableAndReplaysItsShotsFromTheViewSide)
{
    using namespace GameTables::Testing;
    constexpr int32_t kFirstHalfChair = 1;
    const auto fire = [](int32_t chair, int32_t id, const std::string& angle, int64_t coins, bool locked = false) {
        return SendRecord(104, "FireRecord", JsonObject({{"BulletCount", "1"}, {"BulletId", std::to_string(id)}, {"Chair", std::to_string(chair)},
                                                        {"Angle", angle}, {"Level", "10"}, {"Coins", std::to_string(coins)}, {"Locked", locked ? "1" : "0"}}));
    };
    const auto caught = [](int32_t chair, int32_t id, int64_t coins) {
        return SendRecord(105, "CatchRecord", JsonObject({{"Chair", std::to_string(chair)}, {"FishId", std::to_string(id)}, {"Won", "40"}, {"Coins", std::to_string(coins)}}));
    };
    const float lockedWire = DegreesToWireAngle(20);
    // The last message kills the third fish, and messages are handled in order. Once that fish is
    // dead, all the earlier shots and catches have been dealt with.
    const std::string steps = Steps({"{\"status\":0}", fire(0, 500, "-0.5", 777), fire(kFirstHalfChair, 900, "0", 555), fire(7, 901, "0", 1),
                                     caught(9, 21, 5), caught(-1, 22, 5), fire(0, 600, std::to_string(lockedWire), 800, true), caught(0, 23, 817)});
    PeerProcess peer(this->TableScript(steps.substr(1, steps.size() - 2), kFirstHalfChair));
    ASSERT_TRUE(this->Seat(peer, 6, kFirstHalfChair));
    const Vector3 mounts[6] = {{-4, 4, 0}, {0, 4, 0}, {4, 4, 0}, {-4, -4, 0}, {0, -4, 0}, {4, -4, 0}};
    // The seats are hidden and carry chair -1 to begin with, so an active seat with a chair number
    // is the controller's work.
    for (int32_t viewChair = 0; viewChair < 6; ++viewChair)
        this->AddSeat(-1, viewChair, mounts[viewChair], 0)->get_gameObject()->SetActive(false);
    // The controller puts a cannon of kind 3 on each seat, while the fixture brings just the
    // prefab of kind 1.
    this->AddCannonPrefab(3);
    // Out of the bullets' way: only the catches find them.
    const sr::Ref<FishClassOf<TypeParam>> fish[] = {this->FishAt(21, 3, {30, 30, 0}), this->FishAt(22, 3, {31, 30, 0}), this->FishAt(23, 3, {32, 30, 0})};
    const sr::Ref<PlayerControllerClassOf<TypeParam>> controller =
        this->NewObject("table")->template AddComponent<PlayerControllerClassOf<TypeParam>>();
    std::set<int32_t> bulletIds;
    // The ids are gathered on each turn because a bullet may be gone before the last message
    // arrives.
    ASSERT_TRUE(this->PlayUntil([&] {
        for (BulletClassOf<TypeParam>* bullet : this->Bullets())
            bulletIds.insert(bullet->bulletId);
        return fish[2]->isDead;
    })) << "the last catch never came";
    const sr::Ref<ControllerOf<TypeParam>> game = ControllerOf<TypeParam>::Instance();
    ASSERT_TRUE(game->IsMyChairInFirstHalf());
    // Touches fire for the server chair and find the seat at the turned view chair.
    EXPECT_EQ(FireInputClassOf<TypeParam>::Instance()->ServerChair, kFirstHalfChair);
    EXPECT_EQ(FireInputClassOf<TypeParam>::Instance()->ViewChair, 4);

    // The own chair 1 sits at view chair 4, server chair 0 at view chair 3.
    FishTableViewOf<TypeParam>& view = *this->view;
    for (int32_t viewChair = 0; viewChair < 6; ++viewChair)
        EXPECT_EQ(view.seats[size_t(viewChair)]->get_gameObject()->get_activeSelf(), viewChair == 3 || viewChair == 4) << viewChair;
    EXPECT_EQ(view.seats[4]->Chair, kFirstHalfChair);
    const auto marked = [&view](size_t viewChair) {
        return view.seats[viewChair]->get_transform()->Find(NameText(SeatClassOf<TypeParam>::kOwnSeatMarkName))->get_gameObject()->get_activeSelf();
    };
    EXPECT_TRUE(marked(4));
    EXPECT_FALSE(marked(3));
    EXPECT_EQ(view.seats[3]->Chair, 0);
    ASSERT_TRUE(view.seats[4]->Cannon && view.seats[4]->Cannon->isOwn);
    EXPECT_EQ(controller->OwnCannon.Get(), view.seats[4]->Cannon.Get());
    // The own echo set the own coins and fired nothing; the other player's shots both flew.
    EXPECT_EQ(this->Shown(*view.seats[4]), "555");
    // This rules out two more bullets: 900, the server's echo of an own shot, which was already
    // fired locally, and 901, which came from chair 7 at a table of six.
    EXPECT_EQ(bulletIds, (std::set<int32_t>{500, 600}));
    EXPECT_EQ(this->log.CountContaining("chair 7, which has no seat"), 1u);
    EXPECT_TRUE(fish[0]->isDead && fish[1]->isDead) << "catches of chairs 9 and -1 still kill their fish";
    // The catch of 40 comes with a count of 817. The first variant shows it at once, the second
    // still shows the 800 of the last shot, as its reward waits.
    EXPECT_EQ(this->Shown(*view.seats[3]), TestFixture::kFirst ? "817" : "800") << "another's catch pays that seat only";
    EXPECT_EQ(this->config.winTotal, 0);
    EXPECT_EQ(FishManager<TypeParam>::Instance().myCatchCount[3], 0);
    // The locked shot's angle is in the server's frame: this side flies it half a turn on.
    const float bulletTurn = (20 + 180) / 57.29578f;
    for (BulletClassOf<TypeParam>* bullet : this->Bullets())
        if (bullet->bulletId == 600)
            GameCore::ExpectNearVector(bullet->get_transform()->get_up(), {-std::sin(bulletTurn), std::cos(bulletTurn), 0}, 1e-3f);
    GameCore::ExpectNearVector(view.seats[3]->Cannon->get_transform()->get_up(), {std::sin(20 / 57.29578f), -std::cos(20 / 57.29578f), 0}, 1e-3f);

    // The other player stands up and sits down at chair 4, which this side shows at view chair 1.
    game->OnUserStood(TableSession::kOtherUserId, TableSession::kTable, 0, 0);
    this->PlayUntil([&] { return !view.seats[3]->get_gameObject()->get_activeSelf(); });
    EXPECT_FALSE(view.seats[3]->Cannon);
    // The player's record gets its new chair before the notice, as showing the seat looks up who
    // sits there.
    game->GetPlayerByUserId(TableSession::kOtherUserId)->set_ChairId(4);
    game->OnUserSat(TableSession::kOtherUserId, TableSession::kTable, 4, 0);
    EXPECT_TRUE(this->PlayUntil([&] { return view.seats[1]->get_gameObject()->get_activeSelf(); }));
    EXPECT_EQ(view.seats[1]->Chair, 4);
    EXPECT_TRUE(view.seats[1]->Cannon);

    // The own stand-up takes the own cannon away: the table is left for the lobby (the restart
    // counted; the hall's root plays its own).
    static int32_t restarts;
    restarts = 0;
    GameHall::HallInterface::InstallLive({+[] { ++restarts; }, nullptr});
    game->OnUserStood(TableSession::kUserId, TableSession::kTable, kFirstHalfChair, 0);
    EXPECT_TRUE(this->PlayUntil([&] { return !game->IsAttached(); }));
    // Uninstalled before anything is checked, so that a failing test does not leave its counter
    // behind for others.
    GameHall::HallInterface::InstallLive({});
    EXPECT_EQ(restarts, 1);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}
} // namespace
} // namespace Fishing

// The table view's panels over the real sound manager: the settings panel opens at the manager's
// volumes and its sliders, wired by the controls, set them; help opens and closes; the exit hint
// shows only in the server's table mode 1.
namespace Fishing
{
namespace
{
using GameCore::GameSoundManager;
using GamePlatform::BehaviourSingleton;

// Sets up the view, its panels and the object that wires the buttons, all on a real sound manager.
// The constructor follows the scene's order: stored volumes, sound manager, view and panels,
// wiring, and the player controller last.
template<class Variant>
class FishTableViewPanelsTest : public GamePlatform::SoundEngineTest
{
protected:
    using ViewType = TableViewClassOf<Variant>;
    using ControlsType = TableControlsClassOf<Variant>;

    FishTableViewPanelsTest()
        : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly, KolviEngine::UI::kUIAssembly})
    {
        GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
        // The volumes are stored before the sound manager is made, so that it starts with them.
        // The preferences double is a member and already exists when this body runs. Two different
        // values show up a mix-up of music and effects.
        settings.SetFloat(Key(GamePlatform::SettingsStore::kMusicVolumeKey), 0.4f);
        settings.SetFloat(Key(GamePlatform::SettingsStore::kEffectVolumeKey), 0.6f);
        sounds = sr::Autorelease(NewGameObject("Sound")->template AddComponent<GameSoundManager>());
        BehaviourSingleton<GameSoundManager>::Install(sounds);

        root = NewGameObject("table");
        view = sr::Autorelease(root->template AddComponent<ViewType>());
        for (auto* panel : {&settings_, &help, &exitHint})
        {
            *panel = Child("panel", root);
            (*panel)->SetActive(false);
        }
        view->settingsPanel = settings_;
        view->helpObject = help;
        view->exitHint = exitHint;
        view->effectSlider = Child("Effects", settings_)->template AddComponent<KolviEngine::UI::Slider>();
        view->musicSlider = Child("Music", settings_)->template AddComponent<KolviEngine::UI::Slider>();
        // Woken with its view, as the scene has it.
        KolviEngine::GameObject* binder = Child("controls", root);
        // The object is switched off while the component is added and given its view. Otherwise
        // the component would wake at once, with no view to work with.
        binder->SetActive(false);
        controls = sr::Autorelease(binder->template AddComponent<ControlsType>());
        controls->view = view;
        binder->SetActive(true);
        // Holds the addresses of the fields, so the loop below fills the controls' own button
        // references and not copies.
        const std::pair<sr::Ref<KolviEngine::UI::Button>*, const char*> buttons[] = {
            {&controls->settingsButton, "settings"}, {&controls->settingsCloseButton, "settings close"},
            {&controls->helpButton, "help"},         {&controls->helpCloseButton, "help close"},
            {&controls->exitHintButton, "exit"},     {&controls->exitHintCloseButton, "exit close"}};
        for (const auto& [button, name] : buttons)
            *button = Child(name, root)->template AddComponent<KolviEngine::UI::Button>();
        // Called by hand once the buttons exist, because Start is what wires them; called earlier
        // it would find none.
        controls->Start();
        FishPlayerControllerOf<Variant>::Current = player.Get();
    }
    ~FishTableViewPanelsTest() override
    {
        // Both shared pointers are cleared before the objects they point to go with the test.
        FishPlayerControllerOf<Variant>::Current = nullptr;
        BehaviourSingleton<GameSoundManager>::Install(nullptr);
    }

    KolviEngine::GameObject* Child(const char* name, KolviEngine::GameObject* parent)
    {
        KolviEngine::GameObject* child = NewGameObject(name);
        child->template AddComponent<KolviEngine::RectTransform>();
        child->get_transform()->SetParent(parent->get_transform().Get(), false);
        return child;
    }
    // Invokes the button's event directly, so no canvas, raycaster or pointer is needed.
    static void Click(KolviEngine::UI::Button& button) { button.get_onClick()->Invoke(); }
    // Widens character by character, which is right for plain ASCII keys such as these.
    static std::u16string Key(std::string_view key) { return std::u16string(key.begin(), key.end()); }

    GamePlatform::PreferencesDouble m_Preferences;
    GameSoundManager* sounds = nullptr;
    KolviEngine::GameObject* root = nullptr;
    KolviEngine::GameObject* settings_ = nullptr;
    KolviEngine::GameObject* help = nullptr;
    KolviEngine::GameObject* exitHint = nullptr;
    sr::Ref<ViewType> view;
    sr::Ref<ControlsType> controls;
    sr::Ref<PlayerControllerClassOf<Variant>> player = sr::New<PlayerControllerClassOf<Variant>>();
};

using PanelVariants = ::testing::Types<FirstVariant, SecondVariant>;
TYPED_TEST_SUITE(FishTableViewPanelsTest, PanelVariants);

// Follows the volumes both ways: opening the panel copies them into the sliders, and moving a
// slider writes them to the manager and on into the stored settings. The sliders are put at 0
// first, so 0.6 and 0.4 can come from nothing but the opening.
TYPED_TEST(FishTableViewPanelsTest, SettingsOpenAtTheManagersVolumesAndTheSlidersSetThem)
{
    auto& effects = *this->view->effectSlider;
    auto& music = *this->view->musicSlider;
    effects.set_value(0);
    music.set_value(0);
    this->Click(*this->controls->settingsButton);
    EXPECT_TRUE(this->settings_->get_activeSelf());
    EXPECT_FLOAT_EQ(effects.get_value(), 0.6f) << "the stored effect volume";
    EXPECT_FLOAT_EQ(music.get_value(), 0.4f) << "the stored music volume";

    effects.set_value(0.25f);
    music.set_value(0.75f);
    EXPECT_FLOAT_EQ(this->sounds->EffectVolume, 0.25f);
    EXPECT_FLOAT_EQ(this->sounds->MusicVolume, 0.75f);
    EXPECT_FLOAT_EQ(GamePlatform::SettingsStore::GetInstance().GetFloatOrZero(this->Key(GamePlatform::SettingsStore::kMusicVolumeKey)),
                    0.75f)
        << "kept where the hall keeps it";
    this->Click(*this->controls->settingsCloseButton);
    EXPECT_FALSE(this->settings_->get_activeSelf());

    // Without its sliders the panel still opens.
    this->view->effectSlider = nullptr;
    this->view->musicSlider = nullptr;
    this->Click(*this->controls->settingsButton);
    EXPECT_TRUE(this->settings_->get_activeSelf());
}

TYPED_TEST(FishTableViewPanelsTest, HelpOpensAndClosesAndTheExitHintShowsOnlyInTableModeOne)
{
    this->Click(*this->controls->helpButton);
    EXPECT_TRUE(this->help->get_activeSelf());
    this->Click(*this->controls->helpCloseButton);
    EXPECT_FALSE(this->help->get_activeSelf());

    // Mode 1 comes last because nothing closes the hint inside the loop: after it, modes 0 and 2
    // would find the hint already open.
    for (const int32_t mode : {0, 2, 1})
    {
        this->player->TableMode = mode;
        this->Click(*this->controls->exitHintButton);
        EXPECT_EQ(this->exitHint->get_activeSelf(), mode == 1) << mode;
    }
    this->Click(*this->controls->exitHintCloseButton);
    EXPECT_FALSE(this->exitHint->get_activeSelf());
    // The mode is read from the current controller, which may be missing; the click must then
    // leave the hint closed, although the last mode set was 1.
    FishPlayerControllerOf<TypeParam>::Current = nullptr;
    this->Click(*this->controls->exitHintButton);
    EXPECT_FALSE(this->exitHint->get_activeSelf()) << "no table mode without a player controller";
}

} // namespace
} // namespace Fishing

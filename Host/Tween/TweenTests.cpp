// The kit's eases against their known values, and tweens and sequences on engine transforms,
// stepped by the manager directly and, once, by the hidden host in a frame of the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "Host/Tween/ArgumentTween.h"
#include "Host/Tween/Tween.h"
#include "Host/Tween/TweenPath.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"

namespace Tweening
{
namespace
{
using KolviEngine::Vector3;

TEST(EaseTest, KnownValues)
{
    // The expected values follow from the curves: InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, and
    // OutQuint at 0.5 is 1 - 0.5^5 = 0.96875. Unset and a number outside the enum must fall back
    // to linear, so 0.4 comes back as 0.4.
    struct Case
    {
        Ease ease;
        float t, expected;
    } const cases[] = {
        {Ease::Linear, 0.3f, 0.3f},     {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InCubic, 0.5f, 0.125f},  {Ease::OutQuint, 0.5f, 0.96875f},  {Ease::InSine, 1.0f, 1.0f},
        {Ease::Unset, 0.4f, 0.4f},      {static_cast<Ease>(99), 0.4f, 0.4f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne)
{
    // Walks the enum by number from 1 up to InOutBounce, so an ease numbered after InOutBounce
    // would not be checked here.
    for (int ease = 1; ease <= static_cast<int>(Ease::InOutBounce); ++ease)
    {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(ease), 0), 0, 1e-3f) << ease;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(ease), 1), 1, 1e-3f) << ease;
    }
    // The elastic and back curves overshoot on the way.
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
}

// Each test gets a fresh engine object to animate and moves time itself through Run, so the
// results don't depend on the real clock.
class KitTweenTest : public ScriptApiTesting::EngineTest
{
protected:
    KitTweenTest() : EngineTest(&RegisterClasses, {kTweenAssembly}) {}
    // The manager's tweens are static state. One left running would be stepped in the next test
    // and would upset its ActiveCount checks.
    ~KitTweenTest() override { TweenManager::KillAll(); }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // Steps the manager in frames of `frame` seconds until `seconds` have passed.
    static void Run(float seconds, float frame = 0.05f)
    {
        // The quotient is rounded because 0.05 has no exact float form: cutting off a quotient
        // just under 10 would lose a frame. Run(0.25f) makes 5 updates, and a time that is no
        // multiple of the frame goes to the nearest count.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / frame)); i < n; ++i)
            TweenManager::Update(frame);
    }
    static sr::Ref<TweenCallback> Counter(int& count)
    {
        // The callback holds a reference to the caller's int, so the int has to outlive every step
        // that may call it.
        return TweenCallback::FromLambda([&count] { ++count; });
    }
    // Initialised after the EngineTest base, so the object is made once the base constructor has
    // run.
    KolviEngine::Transform* transform = TransformOf(NewGameObject("Tweened"));
};

TEST_F(KitTweenTest, AnArgumentTableScalesByItsAmountOverItsTimeWithItsEaseAndLoop)
{
    KolviEngine::GameObject* object = transform->get_gameObject().Get();
    transform->set_localScale(Vector3(1, 2, 1));
    // The amount is a factor on the scale the object has, not an end value: (1, 2, 1) times 2
    // gives (2, 4, 2). The ease and loop are given by name here, and the loop name none means a
    // single run.
    const sr::Ref<Tweener> tween =
        ScaleBy(object, ArgumentTable::Hash({{"amount", 2.0f}, {"easetype", std::string("easeOutBack")},
                                             {"looptype", std::string("none")}, {"time", 0.5f}}));
    ASSERT_TRUE(tween);
    EXPECT_EQ(tween->GetEase(), Ease::OutBack);
    EXPECT_EQ(tween->Loops(), 1);
    Run(0.5f);
    // Compared exactly: OutBack overshoots on the way, but the last step has to land on the end
    // value itself.
    EXPECT_EQ(transform->get_localScale(), Vector3(2, 4, 2));
    EXPECT_FALSE(tween->IsActive());
    // The table gives no time, so the call must accept a default. The tween is not stepped; just
    // its loop settings are read, where pingPong stands for endless Yoyo.
    const sr::Ref<Tweener> endless =
        ScaleBy(object, ArgumentTable::Hash({{"amount", 0.5f}, {"looptype", std::string("pingPong")}}));
    ASSERT_TRUE(endless);
    EXPECT_EQ(endless->Loops(), -1);
    EXPECT_EQ(endless->GetLoopType(), LoopType::Yoyo);
}

// A behaviour that counts the completion message the table-driven face sends.
class ArrivalProbe final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ArrivalProbe, KolviEngine::UserBehaviour)
public:
    void Arrived() { ++arrivals; }
    int32_t arrivals = 0;
};
KV_REFLECT(ArrivalProbe, kTweenNamespace, "ArrivalProbe", kTweenAssembly)
{
    // The oncomplete entries in the tables below name this method as a string, so a rename has to
    // change both.
    KV_M(Arrived);
}

TEST_F(KitTweenTest, MoveToAndRotateToReachTheirEndsInTheirSpaceAndSendTheCompletion)
{
    KolviEngine::Transform* parent = TransformOf(NewGameObject("Parent"));
    transform->SetParent(parent, false);
    parent->set_localPosition(Vector3(10, 0, 0));
    // The turned parent makes local and world angles differ by 90 degrees, so a rotation done in
    // the wrong space would miss its expected value.
    parent->set_localEulerAngles(Vector3(0, 90, 0));
    KolviEngine::GameObject* object = transform->get_gameObject().Get();
    const sr::Ref<ArrivalProbe> probe = sr::Cast<ArrivalProbe>(object->AddComponent(sr::TypeOf<ArrivalProbe>()));
    ASSERT_TRUE(probe);

    // Here the ease is given by number, 4 for OutCubic, and islocal set to 1 makes the rotation an
    // angle under the parent.
    const sr::Ref<Tweener> rotate = RotateTo(object, ArgumentTable::Hash({{"rotation", Vector3(0, 30, 0)}, {"time", 0.5f},
                                                                          {"easetype", 4.0f}, {"islocal", 1.0f},
                                                                          {"oncomplete", std::string("Arrived")}}));
    ASSERT_TRUE(rotate);
    EXPECT_EQ(rotate->GetEase(), Ease::OutCubic);
    Run(0.25f);
    const float halfway = transform->get_localEulerAngles().y;
    // OutCubic at half time is 1 - 0.5^3 = 0.875, so the angle is 26.25 degrees rather than 15.
    EXPECT_NEAR(halfway, 30.0f * Evaluate(Ease::OutCubic, 0.5f), 1e-3f);
    EXPECT_EQ(probe->arrivals, 0);
    Run(0.25f);
    EXPECT_NEAR(transform->get_localEulerAngles().y, 30.0f, 1e-3f);
    EXPECT_EQ(probe->arrivals, 1);

    // In the world's space: the end is the world position and rotation, whatever the parent's.
    const sr::Ref<Tween> move = MoveTo(object, ArgumentTable::Hash({{"position", Vector3(10, 0, 5)}, {"time", 0.5f}}));
    // Without islocal the end is a world rotation. It runs beside the move on the same transform,
    // and neither may disturb the other.
    const sr::Ref<Tweener> turn = RotateTo(object, ArgumentTable::Hash({{"rotation", Vector3(0, 135, 0)}, {"time", 0.5f}}));
    ASSERT_TRUE(move && turn);
    EXPECT_EQ(move->GetEase(), Ease::Linear);
    Run(0.5f);
    const Vector3 at = transform->get_position();
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.z, 5.0f, 1e-4f);
    EXPECT_NEAR(transform->get_eulerAngles().y, 135.0f, 1e-3f);
    // The world angle of 135 less the parent's 90 leaves 45 in local space.
    EXPECT_NEAR(transform->get_localEulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(KitTweenTest, APathMoveGoesOntoTheNamedPathAtItsSpeedAndSendsTheCompletionOnTheLastNode)
{
    KolviEngine::GameObject* pathObject = NewGameObject("Path");
    const sr::Ref<TweenPath> path = sr::Cast<TweenPath>(pathObject->AddComponent(sr::TypeOf<TweenPath>()));
    ASSERT_TRUE(path);
    path->pathName = sr::String::FromUtf8("Flight");
    for (const Vector3& node : {Vector3(3, 0, 0), Vector3(3, 4, 0), Vector3(3, 4, 6)})
        path->nodes->Add(node);
    // An unknown name gives an empty list and one error line, not a failure.
    EXPECT_TRUE(TweenPath::NodesOf("None").empty());
    EXPECT_EQ(m_Log.CountMessage("TweenPath: no path None"), 1u);

    // The parent moves the path's world nodes into its own space.
    KolviEngine::Transform* parent = TransformOf(NewGameObject("Parent"));
    // The offset of 1 along z would show up in the world positions below if the nodes were taken
    // as local ones.
    parent->set_position(Vector3(0, 0, 1));
    transform->SetParent(parent, false);
    transform->set_position(Vector3(0, 0, 0));
    KolviEngine::GameObject* object = transform->get_gameObject().Get();
    const sr::Ref<ArrivalProbe> probe = sr::Cast<ArrivalProbe>(object->AddComponent(sr::TypeOf<ArrivalProbe>()));
    // From the origin: 3 onto the path, then 4 and 6 along it, 13 units at 10 a second.
    const sr::Ref<Tween> move = MoveTo(object, ArgumentTable::Hash({{"path", TweenPath::NodesOf("Flight")}, {"speed", 10.0f},
                                                                    {"easetype", 21.0f}, {"movetopath", 1.0f},
                                                                    {"oncomplete", std::string("Arrived")}}));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->GetEase(), Ease::Linear);
    EXPECT_EQ(m_Log.CountMessage("MoveTo: ease number 21.000000 eases linearly"), 0u) << "21 is in the table";
    // 5 units in 0.5 s: 3 reach the first node and 2 climb the next leg, which puts the object at
    // (3, 2, 0).
    Run(0.5f);
    Vector3 at = transform->get_position();
    EXPECT_NEAR(at.x, 3.0f, 1e-3f);
    EXPECT_NEAR(at.y, 2.0f, 1e-3f);
    // 1.25 s in all covers 12.5 of the 13 units, so the completion must not have been sent yet.
    Run(0.75f);
    EXPECT_EQ(probe->arrivals, 0);
    // The path takes 1.3 s. Going on to 1.35 s leaves one spare frame, so float error in the
    // summed time can't hold back the end.
    Run(0.1f);
    at = transform->get_position();
    EXPECT_NEAR(at.y, 4.0f, 1e-3f);
    EXPECT_NEAR(at.z, 6.0f, 1e-3f);
    EXPECT_EQ(probe->arrivals, 1);

    // Without moving onto it, the move starts on the first node.
    transform->set_position(Vector3(0, 0, 0));
    ASSERT_TRUE(MoveTo(object, ArgumentTable::Hash({{"path", TweenPath::NodesOf("Flight")}, {"speed", 10.0f}, {"movetopath", 0.0f}})));
    // No update has run since MoveTo, so the jump to the first node happens in the call itself.
    EXPECT_NEAR(transform->get_position().x, 3.0f, 1e-4f);
    // A path without nodes makes no tween.
    EXPECT_FALSE(MoveTo(object, ArgumentTable::Hash({{"path", std::vector<Vector3>{}}})));
}

TEST_F(KitTweenTest, AnUnknownEaseNumberEasesLinearlyWithOneLine)
{
    KolviEngine::GameObject* object = transform->get_gameObject().Get();
    // An unknown ease number still makes a tween, with a linear ease and one log line. An unknown
    // ease name, in the next test, makes none.
    const sr::Ref<Tweener> tween = RotateTo(object, ArgumentTable::Hash({{"rotation", Vector3(0, 10, 0)}, {"easetype", 77.0f}}));
    ASSERT_TRUE(tween);
    EXPECT_EQ(tween->GetEase(), Ease::Linear);
    EXPECT_EQ(m_Log.CountMessage("RotateTo: ease number 77.000000 eases linearly"), 1u);
}

TEST_F(KitTweenTest, ARefusedArgumentTableMakesNoTweenAndSaysWhy)
{
    KolviEngine::GameObject* object = transform->get_gameObject().Get();
    struct Case
    {
        ArgumentTable table;
        const char* line;
    };
    // In turn: a value of the wrong type, a key ScaleBy doesn't take, a negative time, an unknown
    // ease name, an unknown loop name, and a key that belongs to MoveTo. One bad entry is enough
    // to refuse the whole table.
    const Case cases[] = {
        {ArgumentTable::Hash({{"amount", std::string("two")}}), "ScaleBy: bad argument amount"},
        {ArgumentTable::Hash({{"speed", 1.0f}}), "ScaleBy: bad argument speed"},
        {ArgumentTable::Hash({{"time", -1.0f}}), "ScaleBy: bad argument time"},
        {ArgumentTable::Hash({{"easetype", std::string("bouncy")}}), "ScaleBy: unknown ease bouncy"},
        {ArgumentTable::Hash({{"looptype", std::string("twice")}}), "ScaleBy: unknown loop twice"},
        {ArgumentTable::Hash({{"position", Vector3(1, 2, 3)}}), "ScaleBy: bad argument position"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.line);
        // Cleared for each case, so that the count of 1 belongs to this table alone.
        m_Log.Clear();
        EXPECT_FALSE(ScaleBy(object, test.table));
        EXPECT_EQ(m_Log.CountMessage(test.line), 1u);
    }
    // A refusal must leave nothing behind in the manager, not even a tween that was begun and then
    // dropped.
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    EXPECT_FALSE(ScaleBy(nullptr, ArgumentTable::Hash({})));
    m_Log.Clear();
    // The time is valid, but a move needs a position or a path, so the missing key is what gets
    // reported.
    EXPECT_FALSE(MoveTo(object, ArgumentTable::Hash({{"time", 1.0f}})));
    EXPECT_EQ(m_Log.CountMessage("MoveTo: no position"), 1u);
    EXPECT_FALSE(RotateTo(object, ArgumentTable::Hash({{"rotation", 90.0f}})));
    EXPECT_EQ(m_Log.CountMessage("RotateTo: bad argument rotation"), 1u);
    // The rotation is fine; the amount, which ScaleBy takes, is enough to have the table refused.
    EXPECT_FALSE(RotateTo(object, ArgumentTable::Hash({{"amount", 2.0f}, {"rotation", Vector3(0, 1, 0)}})));
    EXPECT_EQ(m_Log.CountMessage("RotateTo: bad argument amount"), 1u);
}

TEST_F(KitTweenTest, LoopCountsAreNormalised)
{
    const sr::Ref<Tweener> tween = DOScale(transform, 1, 1);
    EXPECT_EQ(tween->Loops(), 1);
    EXPECT_EQ(tween->GetEase(), Ease::Linear);
    EXPECT_TRUE(tween->AutoKill());
    // Any negative count is stored as -1, which means endless, and 0 is raised to a single run.
    // Code that reads Loops() can therefore test for -1 alone.
    tween->SetLoops(-2);
    EXPECT_EQ(tween->Loops(), -1);
    tween->SetLoops(0, LoopType::Yoyo);
    EXPECT_EQ(tween->Loops(), 1);
    EXPECT_EQ(tween->GetLoopType(), LoopType::Yoyo);
}

TEST_F(KitTweenTest, ScaleRunsToItsEndCompletesOnceAndIsKilled)
{
    transform->set_localScale(Vector3::get_zero());
    int completed = 0;
    const sr::Ref<Tweener> tween = DOScale(transform, 1, 0.5f);
    tween->OnComplete(Counter(completed));
    Run(0.25f);
    EXPECT_NEAR(transform->get_localScale().x, 0.5f, 1e-4f);
    Run(0.25f);
    EXPECT_EQ(transform->get_localScale().y, 1.0f);
    EXPECT_EQ(completed, 1);
    // The test's own reference keeps the tween object readable after the manager has dropped it,
    // so its state can still be asked for.
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    // Time goes on after the end to show that the completion is not sent a second time.
    Run(0.5f);
    EXPECT_EQ(completed, 1);
}

TEST_F(KitTweenTest, EaseDelayAndTheValueAtTheStart)
{
    transform->set_localPosition(Vector3(10, 0, 0));
    const sr::Ref<Tweener> tween = DOLocalMoveX(transform, 20, 1);
    tween->SetEase(Ease::OutQuad)->SetDelay(0.5f);
    // The start is read when the delay is over, so a move meanwhile becomes the start.
    Run(0.25f);
    // This also sets y to 5, which the x tween has to leave alone.
    transform->set_localPosition(Vector3(0, 5, 0));
    Run(0.25f);
    EXPECT_NEAR(transform->get_localPosition().x, 0, 1e-4f);
    Run(0.5f);
    // Half way, OutQuad gives 0.75, so from 0 to 20 the value is 15. A start of 10 read at
    // creation would have given 17.5.
    EXPECT_NEAR(transform->get_localPosition().x, 15, 1e-3f);
    EXPECT_EQ(transform->get_localPosition().y, 5.0f);
}

TEST_F(KitTweenTest, LoopTypes)
{
    // Three loops of 1 s from 0 to 1. At 1.25 s Yoyo is a quarter into its way back, at 0.75.
    // Incremental adds the whole change on each loop, so 1.5 s gives 1.5 and 3 s gives 3, while
    // Restart ends at 1.
    struct Case
    {
        LoopType type;
        float after, expected;
    } const cases[] = {
        {LoopType::Restart, 1.5f, 0.5f},   {LoopType::Restart, 3.0f, 1.0f},    {LoopType::Yoyo, 1.25f, 0.75f},
        {LoopType::Yoyo, 2.0f, 0.0f},      {LoopType::Incremental, 1.5f, 1.5f}, {LoopType::Incremental, 3.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        transform->set_localScale(Vector3::get_zero());
        const sr::Ref<Tweener> tween = DOScale(transform, 1, 1);
        tween->SetLoops(3, c.type);
        Run(c.after);
        EXPECT_NEAR(transform->get_localScale().x, c.expected, 1e-4f) << static_cast<int>(c.type) << " " << c.after;
        // Most cases stop before the third loop ends. The kill and an update of no time clear the
        // tween away before the next case resets the scale and starts its own.
        tween->Kill();
        TweenManager::Update(0);
    }
}

TEST_F(KitTweenTest, EndlessRelativeRotationTurnsOnceASecond)
{
    // FastBeyond360 keeps the full turn; taken the short way, 360 degrees would be no rotation at
    // all.
    const sr::Ref<Tweener> tween = DOLocalRotate(transform, Vector3(0, 0, 360), 1, RotateMode::FastBeyond360);
    tween->SetLoops(-1)->SetRelative();
    Run(0.25f);
    EXPECT_NEAR(transform->get_localEulerAngles().z, 90, 1e-2f);
    // 2.25 s in all is 810 degrees, two full turns and 90, so the angle reads the same as after
    // the first quarter second.
    Run(2.0f);
    EXPECT_NEAR(transform->get_localEulerAngles().z, 90, 1e-2f);
    EXPECT_TRUE(tween->IsPlaying());
}

TEST_F(KitTweenTest, FastRotationTakesTheShortWay)
{
    transform->set_localEulerAngles(Vector3(0, 0, 10));
    // From 10 to 350 the short way is 20 degrees back through 0, which is where half time falls.
    // The long way would pass 180 instead.
    DOLocalRotate(transform, Vector3(0, 0, 350), 1);
    Run(0.5f);
    EXPECT_NEAR(transform->get_localEulerAngles().z, 0, 1e-2f);
}

TEST_F(KitTweenTest, ADestroyedTargetEndsTheTween)
{
    KolviEngine::GameObject* object = NewGameObject("Doomed");
    int completed = 0;
    const sr::Ref<Tweener> tween = DOScale(TransformOf(object), 2, 1);
    tween->OnComplete(Counter(completed));
    Run(0.1f);
    // The tween still refers to the transform here. The next step has to notice that it is gone
    // and end without writing to it or sending the completion.
    KolviEngine::Object::DestroyImmediate(object);
    Run(2);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(KitTweenTest, AFloatTweenReadsItsStartWhenItStartsAndWritesThroughItsSetterUntilItsOwnerGoes)
{
    float value = 5;
    std::vector<float> written;
    const auto get = [&value] { return value; };
    // Records each write as well as storing it, so the test can tell no write from a write of the
    // same value.
    const auto set = [&value, &written](float v) {
        value = v;
        written.push_back(v);
    };
    // No owner is given, so nothing but its own end or a kill stops this tween.
    const sr::Ref<FloatTweener> tween = DOTo(nullptr, get, set, 1, 1);
    tween->SetDelay(0.5f);
    // Changed during the delay: the tween must start from 9, not from the 5 it had at creation.
    // Half way from 9 to 1 is 5, where a start of 5 would give 3.
    value = 9;
    Run(0.45f);
    EXPECT_TRUE(written.empty()) << "nothing during the delay";
    Run(0.55f);
    EXPECT_NEAR(value, 5, 1e-4f) << "half way from 9, the value at its start";
    Run(0.5f);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(tween->IsActive());

    KolviEngine::GameObject* owner = NewGameObject("Owner");
    written.clear();
    const sr::Ref<FloatTweener> owned = DOTo(owner, get, set, 11, 1);
    owned->SetEase(Ease::InQuad);
    Run(0.5f);
    // The first tween left the value at 1, so this one runs from 1 to 11. InQuad at half time is
    // 0.25, which gives 3.5.
    EXPECT_NEAR(value, 1 + 10 * 0.25f, 1e-4f);
    const size_t steps = written.size();
    KolviEngine::Object::DestroyImmediate(owner);
    Run(1);
    EXPECT_EQ(written.size(), steps) << "no write once the owner is gone";
    EXPECT_FALSE(owned->IsActive());
}

TEST_F(KitTweenTest, KillWithCompletionJumpsToTheEnd)
{
    int completed = 0;
    const sr::Ref<Tweener> tween = DOLocalMove(transform, Vector3(4, 4, 4), 1);
    tween->OnComplete(Counter(completed));
    DOScale(transform, 3, 1);
    // The return value counts the tweens killed. Passing true makes both jump to their ends,
    // though no update has run, and sends the completion of the one that has a callback.
    EXPECT_EQ(DOKill(transform, true), 2);
    EXPECT_EQ(transform->get_localPosition().z, 4.0f);
    EXPECT_EQ(transform->get_localScale().x, 3.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(DOKill(transform), 0);
}

TEST_F(KitTweenTest, BackwardsReturnsToTheStartAndRestartReplaysTheDelay)
{
    const sr::Ref<Tweener> tween = DOLocalMoveY(transform, 10, 1);
    // Without this the tween would be killed at its end and could not be played backwards or
    // restarted.
    tween->SetAutoKill(false)->SetDelay(0.5f);
    // The delay of 0.5 s and the whole second of the move.
    Run(1.5f);
    EXPECT_EQ(transform->get_localPosition().y, 10.0f);
    EXPECT_TRUE(tween->IsComplete());
    tween->PlayBackwards();
    // The way back has no delay: half a second takes y from 10 to 5 at once.
    Run(0.5f);
    EXPECT_NEAR(transform->get_localPosition().y, 5, 1e-3f);
    Run(1);
    EXPECT_EQ(transform->get_localPosition().y, 0.0f);
    EXPECT_FALSE(tween->IsPlaying());
    // A restart waits out the delay again. After 0.25 s y is still 0, and at 0.75 s the move is
    // 0.25 s in, at 2.5.
    tween->Restart();
    Run(0.25f);
    EXPECT_EQ(transform->get_localPosition().y, 0.0f);
    Run(0.5f);
    EXPECT_NEAR(transform->get_localPosition().y, 2.5f, 1e-3f);
}

TEST_F(KitTweenTest, BlendableMovesAddUp)
{
    // Both tweens write the same local position at the same time. Each adds just its own change
    // since the last step; writing whole positions, the later one would wipe out the other's x or
    // y.
    DOBlendableLocalMoveBy(transform, Vector3(10, 0, 0), 1);
    DOBlendableLocalMoveBy(transform, Vector3(0, -4, 0), 0.5f);
    Run(1);
    EXPECT_NEAR(transform->get_localPosition().x, 10, 1e-3f);
    EXPECT_NEAR(transform->get_localPosition().y, -4, 1e-3f);
}

TEST_F(KitTweenTest, ACallbackThatKillsEverythingEndsTheStepSafely)
{
    int started = 0;
    // OnStart runs inside the manager's step, so KillAll and the new tween change the set of
    // tweens while it is being walked.
    DOScale(transform, 2, 1)->OnStart(TweenCallback::FromLambda([&started] {
        ++started;
        TweenManager::KillAll();
        // Made after KillAll, so it must survive: it is the one tween still counted below.
        DOLocalMoveX(TransformOf(NewGameObject("Later")), 1, 1);
    }));
    const sr::Ref<Tweener> second = DOScale(transform, 3, 1);
    TweenManager::Update(0.1f);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
    // Neither tween may write once killed: not the one whose callback was running, nor the second,
    // which was still to come in that step.
    EXPECT_EQ(transform->get_localScale().x, 1.0f);
}

TEST_F(KitTweenTest, TimeScaleZeroFreezes)
{
    const sr::Ref<Tweener> tween = DOScale(transform, 0, 1);
    tween->SetTimeScale(0);
    Run(1);
    EXPECT_EQ(transform->get_localScale().x, 1.0f);
    tween->SetTimeScale(1);
    // The frozen second must not count. Half a second at scale 1 takes the tween from 1 half way
    // to 0.
    Run(0.5f);
    EXPECT_NEAR(transform->get_localScale().x, 0.5f, 1e-4f);
}

// The lobby's coin: drop, drop, fly in, with the shrink inserted to end with the flight.
TEST_F(KitTweenTest, CoinSequenceTimeline)
{
    const float r = 60;
    const Vector3 p(-50, -220, 0);
    transform->set_localPosition(p);
    // A sequence takes over the tweens put into it: the manager counts the sequence alone and no
    // longer steps them by itself.
    const sr::Ref<Sequence> sequence = MakeSequence();
    const sr::Ref<Tweener> a = DOLocalMove(transform, p - Vector3(0, r, 0), 1);
    a->SetEase(Ease::OutBounce);
    const sr::Ref<Tweener> d = DOLocalMove(transform, p - Vector3(0, 2 * r, 0), 1);
    d->SetEase(Ease::OutBounce);
    const sr::Ref<Tweener> e = DOLocalMove(transform, Vector3(0, 10, 0), 1);
    const sr::Ref<Tweener> g = DOScale(transform, Vector3::get_zero(), 1);
    sequence->AppendInterval(0.5f)->Append(a.Get())->AppendInterval(0.25f)->Append(d.Get())->AppendInterval(0.5f);
    // Insert places the shrink at a given time, here 1 + 1 + 1.25 = 3.25 s. That equals the 0.5 +
    // 1 + 0.25 + 1 + 0.5 s appended before the flight, so the two run together and the shrink
    // doesn't lengthen the sequence.
    sequence->Append(e.Get())->Insert(a->Duration() + d->Duration() + 1.25f, g.Get())->AppendInterval(1);
    int completed = 0;
    sequence->OnComplete(Counter(completed));
    // 3.25 s up to the flight, 1 s of flight and the closing interval of 1 s.
    EXPECT_FLOAT_EQ(sequence->Duration(), 5.25f);
    EXPECT_EQ(TweenManager::ActiveCount(), 1);

    Run(1.0f);
    // The first drop starts at 0.5 s, so it is at half time: OutBounce gives 0.765625, about 45.9
    // of its 60 units.
    EXPECT_NEAR(transform->get_localPosition().y, -220 - r * Evaluate(Ease::OutBounce, 0.5f), 1e-2f);
    Run(2.25f); // 3.25 s: the drops are done, the flight and the shrink begin
    EXPECT_NEAR(transform->get_localPosition().y, -220 - 2 * r, 1e-2f);
    EXPECT_NEAR(transform->get_localScale().x, 1, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(transform->get_localScale().x, 0.5f, 1e-3f);
    Run(0.5f); // 4.25 s
    EXPECT_NEAR(transform->get_localScale().x, 0, 1e-4f);
    EXPECT_NEAR(transform->get_localPosition().y, 10, 1e-3f);
    EXPECT_EQ(completed, 0);
    // 5.2 s: all the tweens are done, but the closing interval still holds back the completion
    // until the last frame.
    Run(0.95f);
    EXPECT_EQ(completed, 0);
    Run(0.05f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(KitTweenTest, AWorldMoveReachesItsWorldPointUnderAMovedParent)
{
    KolviEngine::Transform* parent = TransformOf(NewGameObject("Parent"));
    parent->set_position(Vector3(100, 0, 0));
    parent->set_localScale(Vector3(2, 2, 2));
    // Passing false keeps the local values, so the object takes on the parent's offset and scale
    // and starts from world (100, 0, 0).
    transform->SetParent(parent, false);
    transform->set_localPosition(Vector3::get_zero());
    DOMove(transform, Vector3(110, 20, 0), 1);
    Run(0.5f);
    EXPECT_NEAR(transform->get_position().x, 105, 1e-3f);
    EXPECT_NEAR(transform->get_position().y, 10, 1e-3f);
    Run(0.5f);
    EXPECT_NEAR(transform->get_position().x, 110, 1e-3f);
    EXPECT_NEAR(transform->get_localPosition().y, 10, 1e-3f) << "half the world distance under a parent of scale 2";
}

TEST_F(KitTweenTest, APathRunsAtAnEvenSpeedThroughItsPointsAndEndsOnTheLast)
{
    transform->set_localPosition(Vector3(0, 0, 0));
    // Two legs of 3 and 1: at half time the move is 2 along the first.
    int updates = 0;
    int completed = 0;
    // The time is shared out by length, not by leg: of 4 units the first leg gets 3/4 of the
    // second. At 0.9 s the move has gone 3.6, which is 0.6 up the second leg.
    const sr::Ref<PathTweener> tween = DOLocalPath(transform, {Vector3(3, 0, 0), Vector3(3, 1, 0)}, 1);
    tween->OnUpdate(Counter(updates))->OnComplete(Counter(completed));
    Run(0.5f);
    EXPECT_NEAR(transform->get_localPosition().x, 2, 1e-4f);
    EXPECT_NEAR(transform->get_localPosition().y, 0, 1e-4f);
    Run(0.4f);
    EXPECT_NEAR(transform->get_localPosition().x, 3, 1e-4f);
    EXPECT_NEAR(transform->get_localPosition().y, 0.6f, 1e-4f);
    Run(0.1f);
    EXPECT_EQ(transform->get_localPosition(), Vector3(3, 1, 0));
    EXPECT_EQ(updates, 20) << "every step of 0.05 s";
    EXPECT_EQ(completed, 1);
}

TEST_F(KitTweenTest, APathTooShortToGiveAWayKeepsItsFacingWithoutALine)
{
    transform->set_position(Vector3(0, 0, 0));
    // A facing along x differs from the path's direction along z, so any turn would show.
    transform->set_rotation(KolviEngine::Quaternion::LookRotation(Vector3(1, 0, 0)));
    // A millionth of a unit: shorter than any heading a look rotation turns to.
    const sr::Ref<PathTweener> tween = DOPath(transform, {Vector3(0, 0, 1e-6f)}, 1);
    tween->SetLookAhead(-1);
    Run(1.0f);
    EXPECT_NEAR(transform->get_forward().x, 1, 1e-5f) << "the facing it had";
    EXPECT_EQ(m_Log.CountMessage("Look rotation viewing vector is zero"), 0u);
}

TEST_F(KitTweenTest, AWorldPathUnderAMovedParentFacesAlongItsWayAtItsOwnTimeScale)
{
    KolviEngine::Transform* parent = TransformOf(NewGameObject("Parent"));
    parent->set_position(Vector3(100, 0, 0));
    transform->SetParent(parent, false);
    transform->set_position(Vector3(0, 0, 0));
    int completed = 0;
    // Two legs of 4 along x, then 4 along z, in world space.
    const sr::Ref<PathTweener> tween = DOPath(transform, {Vector3(4, 0, 0), Vector3(4, 0, 4)}, 2);
    tween->SetLookAhead(-1)->OnComplete(Counter(completed));
    Run(0.5f);
    EXPECT_NEAR(transform->get_position().x, 2, 1e-4f) << "world, not local";
    EXPECT_NEAR(transform->get_localPosition().x, -98, 1e-3f);
    const Vector3 forward = transform->get_forward();
    EXPECT_NEAR(forward.x, 1, 1e-4f) << "facing along the first leg";
    EXPECT_NEAR(forward.z, 0, 1e-4f);

    tween->SetTimeScale(0);
    Run(1.0f);
    EXPECT_NEAR(transform->get_position().x, 2, 1e-4f) << "time scale 0 holds the path";
    // One update of 0.05 s now counts as 1 s. With the 0.5 s already run that is 1.5 s, or 6
    // units: the first leg and half of the second.
    tween->SetTimeScale(20);
    TweenManager::Update(0.05f);
    EXPECT_EQ(transform->get_position(), Vector3(4, 0, 2)) << "a second of the path in a twentieth";
    EXPECT_NEAR(transform->get_forward().z, 1, 1e-4f) << "along the second leg";
    // This step would go to 2.5 s, past the end at 2 s, so the position has to stop at the last
    // point and the facing stay on the last leg.
    TweenManager::Update(0.05f);
    EXPECT_EQ(transform->get_position(), Vector3(4, 0, 4));
    EXPECT_NEAR(transform->get_forward().z, 1, 1e-4f) << "at the end, along the last leg";
    EXPECT_EQ(completed, 1);
}

TEST_F(KitTweenTest, AKilledWorldPathStopsWhereItIsWithoutItsCompletion)
{
    int completed = 0;
    const sr::Ref<PathTweener> tween = DOPath(transform, {Vector3(0, 6, 0)}, 3);
    tween->OnComplete(Counter(completed));
    Run(1.0f);
    // Without the second argument a kill leaves the object where it is, 2 of 6 units up after 1 of
    // 3 seconds, and sends no completion.
    EXPECT_EQ(DOKill(transform), 1);
    Run(3.0f);
    EXPECT_NEAR(transform->get_position().y, 2, 1e-4f);
    EXPECT_EQ(completed, 0);
}

TEST_F(KitTweenTest, AScaleShakeMovesTheScaleAndEndsWhereItStarted)
{
    transform->set_localScale(Vector3(1, 2, 1));
    const sr::Ref<ShakeTweener> tween = DOShakeScale(transform, 1, 0.1f, 10, 90);
    float largest = 0;
    // 1 s of 1/60 s frames adds up within float error in 60 or 61.
    for (int frame = 0; frame < 61; ++frame)
    {
        TweenManager::Update(1.0f / 60.0f);
        const Vector3 off = transform->get_localScale() - Vector3(1, 2, 1);
        largest = std::max(largest, off.get_magnitude());
    }
    EXPECT_GT(largest, 0.05f);
    EXPECT_LE(largest, 0.1f * 1.5f) << "within the strength along a direction of length at most 1.5";
    EXPECT_FALSE(tween->IsActive());
    // Exact, because the end has to put back the starting scale itself rather than the sum of the
    // offsets.
    EXPECT_EQ(transform->get_localScale(), Vector3(1, 2, 1));
}

TEST_F(KitTweenTest, KillingATransformsTweensEndsASequenceThatAnimatesIt)
{
    KolviEngine::Transform* other = TransformOf(NewGameObject("Other"));
    const sr::Ref<Sequence> mine = MakeSequence();
    mine->Append(DOShakeScale(transform, 1, 0.1f, 10, 90).Get())->Append(DOLocalPath(transform, {Vector3(1, 0, 0)}, 1).Get());
    const sr::Ref<Sequence> theirs = MakeSequence();
    theirs->Append(DOLocalMove(other, Vector3(1, 0, 0), 1).Get());
    // The shake and the path sit inside one sequence, so one kill is counted. The other sequence
    // animates another transform and goes on.
    EXPECT_EQ(DOKill(transform), 1);
    EXPECT_FALSE(mine->IsActive());
    EXPECT_TRUE(theirs->IsActive());
}

TEST_F(KitTweenTest, TheHiddenHostStepsOnScaledFrameTime)
{
    // The two clocks differ so that the result tells which one was used: two frames make 0.5 s of
    // scaled time, but 2 s of unscaled time would have finished the tween.
    ScriptApiTesting::g_FrameSeconds = 0.25f;
    ScriptApiTesting::g_UnscaledFrameSeconds = 1.0f;
    FrameDriver frames;
    transform->set_localScale(Vector3::get_zero());
    DOScale(transform, 1, 1);
    const sr::Ref<sr::String> name = sr::String::FromUtf8(TweenHost::kObjectName);
    // The test has made no host itself; the DOScale above must have brought it into being, before
    // any frame has run.
    const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Find(name.Get());
    ASSERT_TRUE(KolviEngine::Object::IsTruthy(host.Get()));
    EXPECT_EQ(static_cast<int32_t>(host->get_hideFlags()), 3);
    frames.RunFrame(0.25);
    frames.RunFrame(0.25);
    EXPECT_NEAR(transform->get_localScale().x, 0.5f, 1e-4f);
    // A second tween keeps the one host.
    DOScale(transform, 2, 1);
    EXPECT_EQ(host.Get(), KolviEngine::GameObject::Find(name.Get()).Get());
    // These are globals shared with other tests, so they go back to 0 before the next one runs.
    ScriptApiTesting::g_FrameSeconds = 0;
    ScriptApiTesting::g_UnscaledFrameSeconds = 0;
}
} // namespace
} // namespace Tweening

/*
 * Builds, in memory, what a tide needs to run: fish prefabs, formation prefabs with their anchors
 * and slides, and a filled record. A test adds the prefab of the type it wants, then `Begun`
 * registers the controller's listeners, sends the record over the event bus and hands back the
 * formation that resulted. From there `Play` moves the frames and the real-time clock together,
 * and `Entry` finds a fish by its place in the record. The clock is a process-wide global, so the
 * fixture puts it back when the test ends.
 */
#pragma once
// The tides' scene: the fishing scene with fish prefabs of kinds 0, 3 and 5, the five formation
// prefabs "tide0".."tide4" as the tests lay them out (slides of 40 s, linear), and tide records
// whose entry i is the fish kFirstId + i of kind kRecordKind.
#include <cmath>
#include <string>
#include <utility>

#include "Game/Games/Fishing/FishTideFormation.h"
#include "Game/Games/Fishing/ParadeTide.h"
#include "Game/Games/Fishing/RingGroupTide.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Games/Fishing/TrackTide.h"

namespace Fishing::Testing
{
using GameHall::Tweens::SlideTween;
constexpr int32_t kFirstId = 5000;
constexpr int32_t kRecordKind = 3;
constexpr int32_t kOtherKind = 5;

template<class Variant>
class TideSceneTest : public FishSceneTest<Variant>
{
protected:
    using FishType = FishClassOf<Variant>;
    using Tides = TideController<Variant>;
    using Manager = FishManager<Variant>;

    // Kinds outside these three have no prefab here. A test that wants another kind adds it
    // itself, and one that wants an unknown kind can use 99.
    TideSceneTest()
    {
        for (const int32_t kind : {0, kRecordKind, kOtherKind})
            this->AddFishPrefab(kind);
    }
    // The clock is shared by the whole process, so the seconds added by `Play` must not reach the
    // next test.
    ~TideSceneTest() override { ScriptApiTesting::g_RealtimeSeconds = realtime; }

    // Every identifier kFirstId + entry, every kind kRecordKind.
    static TideRecord Tide(int32_t type, int32_t scene = 0)
    {
        // Value initialisation zeroes the fields that are not set below.
        TideRecord record{};
        record.Formation = type;
        record.SceneIndex = scene;
        // One index fills both arrays, so identifier and kind of an entry stay paired: entry 7 is
        // fish 5007 of kind 3.
        for (size_t i = 0; i < std::size(record.FishIds); ++i)
        {
            record.FishIds[i] = kFirstId + int32_t(i);
            record.Kinds[i] = kRecordKind;
        }
        return record;
    }
    // Frames of the seconds, the real-time clock going along.
    void Play(double seconds)
    {
        // Rounded to the nearest frame, since a product such as 17.9 * 60 may fall just under the
        // whole number and a plain cast would then drop a frame. Zero or negative seconds run no
        // frame.
        const int frames = int(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves before the frame, so code that reads it during the frame already
            // sees the new time.
            ScriptApiTesting::g_RealtimeSeconds = ScriptApiTesting::g_RealtimeSeconds + float(1.0 / 60);
            this->RunFrames(1);
        }
    }
    // Null when no fish has the entry's identifier, which tests use to show that an entry was not
    // spawned.
    FishType* Entry(int32_t entry) { return Manager::Instance().FindById(kFirstId + entry); }
    // The fish's place in its parent's frame.
    static KolviEngine::Vector3 LocalOf(FishType* fish) { return fish->get_transform()->get_localPosition(); }

    // `at` is local to the parent, so a part moves and turns with the formation.
    KolviEngine::Transform* Part(KolviEngine::GameObject* parent, const std::string& name, const KolviEngine::Vector3& at = {0, 0, 0})
    {
        KolviEngine::GameObject* part = this->NewObject(name.c_str(), parent);
        part->get_transform()->set_localPosition(at);
        return part->get_transform().Get();
    }
    // A formation prefab "tide<type>" holding its component; slides hold a 40 s linear move.
    template<class Formation>
    std::pair<KolviEngine::GameObject*, sr::Ref<Formation>> Prefab(int32_t type)
    {
        KolviEngine::GameObject* prefab = this->NewObject(("tide" + std::to_string(type)).c_str());
        // Switched off while its parts are added, as the slides play on enable.
        // `TideFormationOf::Instantiate` switches the made object on.
        prefab->SetActive(false);
        this->bundle.AddPrefab(prefab);
        return {prefab, prefab->template AddComponent<Formation>()};
    }
    // With a linear move over 40 s, a test can work out any position: after 20 s the object is
    // halfway to `end`.
    sr::Ref<SlideTween> AddSlide(KolviEngine::GameObject* object, const KolviEngine::Vector3& end)
    {
        const sr::Ref<SlideTween> slide = object->template AddComponent<SlideTween>();
        slide->duration = 40;
        slide->playMode = SlideTween::kPlayOnEnable;
        slide->endPosition = end;
        return slide;
    }
    void AddSchoolPrefab()
    {
        // The argument of `Prefab` is the record's formation number and must match the case in
        // `TideController::Create`.
        auto [prefab, school] = Prefab<SchoolTideClassOf<Variant>>(0);
        // The end given here is only a filler: the school tests expect a slide from x 11 to -15,
        // or from -11 to 15 when flipped.
        school->slide = AddSlide(prefab, {0, 0, 0});
        KolviEngine::GameObject* slots = this->NewObject("Slots", prefab);
        school->slotRoot = slots->get_transform();
        // Slots form rows of 16, so slot 17 stands at (1, 1). The number in the name lets a test
        // tell which slot a fish was put in.
        for (int32_t i = 0; i < SchoolTideOf<Variant>::kSlots; ++i)
            Part(slots, "fish" + std::to_string(i), {float(i % 16), float(i / 16), 0});
        // The accessors count from 1 while the names count from 0: `Anchor(1)` is the part
        // "Anchor0".
        for (size_t i = 0; i < 6; ++i)
        {
            school->Anchor(int32_t(i) + 1) = Part(prefab, "Anchor" + std::to_string(i), {float(i), -3, 0});
            school->Pivot(int32_t(i) + 1) = Part(prefab, "Pivot" + std::to_string(i), {float(2 * i), 1, 0});
        }
    }
    // Each anchor carries its own slide and rises 5 units in 40 s, 0.125 a second, so a held
    // anchor is easy to tell from a moving one.
    void AddRosettePrefab()
    {
        auto [prefab, rosette] = Prefab<FishTideFormationClassOf<Variant>>(4);
        rosette->anchorA = Part(prefab, "AnchorA", {-4, 0, 0});
        rosette->anchorB = Part(prefab, "AnchorB", {4, 0, 0});
        AddSlide(rosette->anchorA->get_gameObject().Get(), {-4, 5, 0});
        AddSlide(rosette->anchorB->get_gameObject().Get(), {4, 5, 0});
    }
    // The two pivots slide separately, 8 units in 40 s, so a test can check that a pause reaches
    // both.
    void AddRingGroupPrefab()
    {
        auto [prefab, rings] = Prefab<RingGroupTideClassOf<Variant>>(2);
        rings->pivotA = Part(prefab, "PivotA", {-4, 0, 0});
        rings->pivotB = Part(prefab, "PivotB", {4, 0, 0});
        AddSlide(rings->pivotA->get_gameObject().Get(), {-4, 8, 0});
        AddSlide(rings->pivotB->get_gameObject().Get(), {4, 8, 0});
    }
    // The two line parents stand at x -3 and 3. The curve points mirror each other about the x
    // axis, one set at y 2 and 3, the other at -2 and -3.
    void AddParadePrefab()
    {
        auto [prefab, parade] = Prefab<ParadeTideClassOf<Variant>>(1);
        parade->lineParent1 = Part(prefab, "Line1", {-3, 0, 0});
        parade->lineParent2 = Part(prefab, "Line2", {3, 0, 0});
        parade->curveAStart = Part(prefab, "AStart", {-8, 2, 0});
        parade->curveAMiddle = Part(prefab, "AMiddle", {0, 3, 0});
        parade->curveAEnd = Part(prefab, "AEnd", {8, 2, 0});
        parade->paradeParent = Part(prefab, "Parade", {-8, -2, 0});
        parade->curveBMiddle = Part(prefab, "BMiddle", {0, -3, 0});
        parade->curveBStart = Part(prefab, "BStart", {8, -2, 0});
    }
    void AddTrackPrefab()
    {
        auto [prefab, tracks] = Prefab<TrackTideClassOf<Variant>>(3);
        KolviEngine::GameObject* holder = this->NewObject("Holder", prefab);
        // Pointers to the component's fields let one loop fill all five. The order must match
        // `places`: index 0 is the centre, 1 to 4 the sides.
        sr::Ref<KolviEngine::Transform>* anchors[] = {&tracks->centreAnchor, &tracks->sideAnchor1, &tracks->sideAnchor2,
                                                      &tracks->sideAnchor3, &tracks->sideAnchor4};
        const KolviEngine::Vector3 places[] = {{0, 0, 0}, {-7, 0, 0}, {0, 5, 0}, {7, 0, 0}, {0, -5, 0}};
        for (size_t a = 0; a < 5; ++a)
        {
            *anchors[a] = Part(holder, "Anchor" + std::to_string(a), places[a]);
            // Tracks are named from 1 and stand 0.5 apart: "track3" of side 2 is at (0, 5 + 1.5) =
            // (0, 6.5) before any turn.
            for (int32_t track = 1; track <= 4; ++track)
                Part((*anchors[a])->get_gameObject().Get(), "track" + std::to_string(track), {0, float(track) * 0.5f, 0});
        }
    }
    // The tide's start as the bus delivers it; a scene without a prefab switches at once.
    void StartTide(const TideRecord& record)
    {
        // Posting only queues the event; the update delivers it, so the listeners have run when
        // this returns.
        this->bus->Post(sr::New<TideStartEvent>(record));
        this->bus->Update();
    }
    // The formation that the type makes and begins with the record, out of the controller.
    template<class Formation>
    sr::Ref<Formation> Begun(const TideRecord& record)
    {
        // The listeners must be in place before the event is delivered, or no formation is made.
        Tides::Instance().AddListeners();
        StartTide(record);
        // Null when no formation is live or it is of another class, so callers assert the result
        // before using it.
        return sr::Ref<Formation>(sr::As<Formation>(Tides::Instance().Current()));
    }

    // Read while the fixture is constructed, before the test body can advance the clock.
    const float realtime = ScriptApiTesting::g_RealtimeSeconds;
};

} // namespace Fishing::Testing

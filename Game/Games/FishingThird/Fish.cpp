/*
 * Builds fish from prefabs, swims them along sampled curves and takes them away again. A creation
 * call sets kind, ids and child transforms; the swim calls lead, at once or through a coroutine,
 * to StartPath, which replaces pathTween. Finishing a normal path releases the fish and removes it
 * from the manager, while Die removes it first and releases it after the death time. The speed is
 * read when a path starts, so it must be set by then. Freezing and rushing act on the running
 * tween's time scale, not on speed.
 */
#include "Game/Games/FishingThird/Fish.h"

#include "Game/Core/Common/BezierCurve.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace FishingThird
{
using KolviEngine::Vector3;

namespace
{

std::string FishPrefabName(int32_t kind) { return Fish::kPrefabPrefix + std::to_string(kind); }

KolviEngine::Transform* StageFishLayer()
{
    FishStage* stage = FishStage::Instance;
    return stage ? stage->fishLayer.Get() : nullptr;
}
} // namespace

// The first handle lands on p1 and the second on the world origin, whatever p2 is: with p0 (-8, 0,
// 0), p1 (0, 2, 0) and p2 (8, 0, 0) the offsets are (8, 2, 0) and (-8, 0, 0). Each call allocates
// a curve.
Vector3 Fish::PathPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t)
{
    // The curve's handles are offsets: p1 from p0, the origin from p2.
    const sr::Ref<GameCore::BezierCurve> curve = sr::New<GameCore::BezierCurve>(p0, p1 - p0, Vector3(0, 0, 0) - p2, p2);
    return curve->GetPoint(t);
}

// The time comes from the two straight legs, not from the curve's length: legs of 6 and 4 at speed
// 20 take 10 / 2 = 5 s. The negated test also sends a NaN speed to 0.
float Fish::PathSeconds(const Vector3& p0, const Vector3& p1, const Vector3& p2, float swimSpeed)
{
    if (!(swimSpeed > 0))
        return 0;
    return (Vector3::Distance(p0, p1) + Vector3::Distance(p1, p2)) / (swimSpeed * 0.1f);
}

// Kinds come in as plain numbers and later pick prefabs and index the speed table, so creation
// checks them here first.
bool Fish::IsKind(int32_t value, const char* what)
{
    if (value >= 0 && value < int32_t(kFishKindCount))
        return true;
    GameCore::LogWithStack(std::string(what) + ": fish kind " + std::to_string(value) + " is none of the table's", kThirdFishTag);
    return false;
}

sr::Ref<Fish> Fish::MakeFromPrefab(int32_t prefabKind, KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> object = Fishing::PrefabFactory::Instance().Instantiate(FishPrefabName(prefabKind), StageFishLayer());
    if (!object)
        return nullptr;
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    if (!transform)
        return nullptr;
    // The world position is kept on reparenting, so callers place the fish themselves afterwards.
    transform->SetParent(parent ? parent : StageFishLayer(), true);
    // Must be active before it is handed out: callers read the body that Awake finds and start
    // coroutines on the fish.
    object->SetActive(true);
    const sr::Ref<Fish> fish = object->GetComponent<Fish>();
    if (!fish)
    {
        GameCore::LogWithStack("The prefab " + FishPrefabName(prefabKind) + " carries no fish", kThirdFishTag);
        KolviEngine::Object::Destroy(object.Get());
    }
    return fish;
}

// A carried fish gets a kind but no id, speed or path of its own; it moves with its anchor and is
// released along with its carrier. Null tells the caller's loop to stop.
sr::Ref<Fish> Fish::Carry(int32_t carriedKind, KolviEngine::Transform* anchor)
{
    if (!IsKind(carriedKind, "Carried fish"))
        return nullptr;
    const sr::Ref<Fish> other = MakeFromPrefab(carriedKind, anchor);
    if (!other)
        return nullptr;
    other->get_transform()->set_localPosition({0, 0, 0});
    other->kind = carriedKind;
    carried.push_back(other);
    return other;
}

sr::Ref<Fish> Fish::CreateOnPath(const FishSpawnRecord& spawn, const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    const int32_t firstSubKind = spawn.SubKinds[0];
    // The sub kind matters for the prefab only in a group fish, so for other kinds a bad one is no
    // reason to refuse the spawn.
    if (!IsKind(spawn.Kind, "Fish spawn") || (spawn.Kind == kGroupKind && !IsKind(firstSubKind, "Group fish spawn")))
        return nullptr;
    const sr::Ref<Fish> fish = MakeFromPrefab(PrefabKind(spawn.Kind, firstSubKind), nullptr);
    if (!fish)
        return nullptr;
    fish->get_transform()->set_position(p0);
    fish->id = spawn.FishId;
    fish->kind = spawn.Kind;
    fish->subKind = firstSubKind;
    // Saved before MarkGroupKind overwrites effectKind, so that Release can put the prefab's value
    // back.
    fish->prefabEffectKind = fish->effectKind;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    fish->aimPoint = transform->Find(ThirdFishName(kAimPointName));
    fish->marker = transform->Find(ThirdFishName(kMarkerName));
    if (!fish->aimPoint)
        GameCore::LogWithStack("Fish kind " + std::to_string(spawn.Kind) + " has no aim point (its body has " +
                                   std::to_string(fish->body ? fish->body->get_childCount() : 0) + " children)",
                               kThirdFishTag);
    fish->MarkGroupKind();
    // Anchors count from 1 and sub kinds from 0, so anchor 2 carries SubKinds[1]. The first
    // missing anchor or failed fish ends the loop, and later slots are not tried.
    for (size_t i = 0; i < std::size(spawn.SubKinds); ++i)
    {
        const sr::Ref<KolviEngine::Transform> anchor = transform->Find(ThirdFishName(kAnchorPrefix + std::to_string(i + 1)));
        if (!anchor || !fish->Carry(spawn.SubKinds[i], anchor.Get()))
            break;
    }
    // Set before SwimPath, which derives the duration from it: a table value of 5 gives speed 18,
    // that is 1.8 units a second.
    fish->speed = float(FishManager::SpeedTable[size_t(spawn.Kind)]) * 3.6f;
    fish->SwimPath(p0, p1, p2);
    return fish;
}

// Only places the fish: speed and swim are left to the caller. Unlike CreateOnPath, it puts the
// same sub kind on each anchor, four at most.
sr::Ref<Fish> Fish::Create(int32_t fishId, int32_t fishKind, int32_t fishSubKind, KolviEngine::Transform* parent,
                           const Vector3& position)
{
    if (!IsKind(fishKind, "Fish") || (fishKind == kGroupKind && !IsKind(fishSubKind, "Group fish")))
        return nullptr;
    const sr::Ref<Fish> fish = MakeFromPrefab(PrefabKind(fishKind, fishSubKind), parent);
    if (!fish)
        return nullptr;
    // Named after its own kind, which need not be the kind of the prefab it was made from.
    fish->get_gameObject()->set_name(ThirdFishName(FishPrefabName(fishKind)));
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->set_position(position);
    fish->id = fishId;
    fish->kind = fishKind;
    fish->subKind = fishSubKind;
    fish->prefabEffectKind = fish->effectKind;
    fish->aimPoint = transform->Find(ThirdFishName(kAimPointName));
    fish->marker = transform->Find(ThirdFishName(kMarkerName));
    for (int32_t i = 1; i <= 4; ++i)
    {
        const sr::Ref<KolviEngine::Transform> anchor = transform->Find(ThirdFishName(kAnchorPrefix + std::to_string(i)));
        if (!anchor || !fish->Carry(fishSubKind, anchor.Get()))
            break;
    }
    fish->MarkGroupKind();
    return fish;
}

sr::Ref<Fish> Fish::CreateWithHeading(int32_t fishId, int32_t fishKind, int32_t fishSubKind, int32_t swimSpeed,
                                      const Vector3& position, const Vector3& heading)
{
    const sr::Ref<Fish> fish = Create(fishId, fishKind, fishSubKind, nullptr, position);
    if (!fish)
        return nullptr;
    // SwimStraight writes speed itself, so the real value has to follow it. With a unit heading
    // and swimSpeed 20 the legs of 10 and 10 take 20 / 2 = 10 s.
    fish->SwimStraight(position, heading, kStartSpeed);
    // The swim starts a frame later, so this speed is the one it runs at.
    fish->speed = float(swimSpeed);
    return fish;
}

// Both stay null when the prefab has no body child, and the code that uses them checks for that.
void Fish::Awake()
{
    body = get_transform()->Find(ThirdFishName(kBodyName));
    animator = body ? body->GetComponent<KolviEngine::Animator>() : nullptr;
}

// Brings up to five anchors to world depth -0.5, stopping at the first gap. Carried fish sit at
// their anchor's local zero, so they take on the same depth.
void Fish::Start()
{
    for (int32_t i = 1; i <= 5; ++i)
    {
        const sr::Ref<KolviEngine::Transform> anchor = get_transform()->Find(ThirdFishName(kAnchorPrefix + std::to_string(i)));
        if (!anchor)
            break;
        const Vector3 at = anchor->get_position();
        anchor->set_position({at.x, at.y, -0.5f});
    }
}

// Otherwise the tween would go on moving a destroyed transform and call back into this fish.
void Fish::OnDestroy()
{
    if (pathTween)
        pathTween->Kill(false);
}

void Fish::StartPath(const Vector3& p0, const Vector3& p1, const Vector3& p2, bool once)
{
    // Sample i lies at t = i / 100, so point 50 is the curve's middle parameter.
    for (int32_t i = 0; i < kPathPoints; ++i)
        path[size_t(i)] = PathPoint(p0, p1, p2, float(i) * 0.01f);
    // Killed without completing: its end callback could release the fish just as the new path
    // begins.
    if (pathTween)
        pathTween->Kill(false);
    pathTween = Tweening::DOPath(get_transform().Get(), std::vector<Vector3>(path.begin(), path.end()),
                                 PathSeconds(p0, p1, p2, speed));
    pathTween->SetWorldSpace();
    pathTween->SetLookAhead(Tweening::PathTweener::kLeastLookAhead);
    pathTween->SetEase(Tweening::Ease::Linear);
    pathTween->OnComplete(once ? Tweening::TweenCallback::Bind<&Fish::OnPathOnceEnd>(this)
                               : Tweening::TweenCallback::Bind<&Fish::OnPathEnd>(this));
}

// From kind 26 up, the fish also checks whether it is on screen, first after 1 s and then every
// 0.3 s. Release cancels this by the same method name.
void Fish::SwimPath(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    StartPath(p0, p1, p2, false);
    if (kind >= 26)
        InvokeRepeating(ThirdFishName(kOnScreenMethod), 1.0f, 0.3f);
}

// Ends in OnPathOnceEnd, so the release in OnPathEnd does not run and the fish can go on to
// another path.
void Fish::SwimPathOnce(const Vector3& p0, const Vector3& p1, const Vector3& p2) { StartPath(p0, p1, p2, true); }

void Fish::SwimPathAfter(const Vector3& p0, const Vector3& p1, const Vector3& p2, float delay, float newSpeed)
{
    // Zero means keep the present speed; any other value applies at once, before the delay has
    // passed.
    if (newSpeed != 0)
        speed = newSpeed;
    StartCoroutine(SwimAfterRoutine(p0, p1, p2, delay));
}

void Fish::SwimStraight(const Vector3& start, const Vector3& heading, float newSpeed)
{
    speed = newSpeed;
    StartCoroutine(SwimAfterRoutine(start, start + heading * 10.0f, start + heading * 20.0f, 0));
}

// With a unit heading the way in is 3 units long, and the way out in InAndOutRoutine adds another
// 10. Depth is flattened to 0 throughout.
void Fish::SwimInAndOut(const Vector3& start, const Vector3& heading, float newSpeed)
{
    speed = newSpeed;
    const Vector3 a(start.x, start.y, 0);
    Vector3 q1 = a + heading * 1.5f, q2 = a + heading * 3.0f;
    q1.z = 0;
    q2.z = 0;
    StartCoroutine(InAndOutRoutine(a, q1, q2, heading));
}

// The points are taken by value because the coroutine outlives its caller; references to the
// temporaries that SwimStraight passes would dangle after the first wait. The fish is placed
// before the wait, so it waits at the path's start.
sr::Enumerator Fish::SwimAfterRoutine(Vector3 p0, Vector3 p1, Vector3 p2, float delay)
{
    get_transform()->set_position(p0);
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    SwimPath(p0, p1, p2);
}

sr::Enumerator Fish::InAndOutRoutine(Vector3 a, Vector3 q1, Vector3 q2, Vector3 heading)
{
    get_transform()->set_position(a);
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    SwimPathOnce(a, q1, q2);
    // A fixed wait, whatever the speed. If the first path is slower, the fish is set to q2 anyway
    // and the next StartPath kills the old tween.
    co_yield sr::New<KolviEngine::WaitForSeconds>(kInAndOutSeconds);
    get_transform()->set_position(q2);
    Vector3 r1 = q2 + heading * 5.0f, r2 = q2 + heading * 10.0f;
    r1.z = 0;
    r2.z = 0;
    SwimPath(q2, r1, r2);
}

void Fish::Freeze()
{
    // A second freeze restarts the countdown; left running, the first routine would thaw the fish
    // too early.
    if (m_Freezing)
        StopCoroutine(m_Freezing.Get());
    m_Freezing = StartCoroutine(FreezeRoutine());
}

sr::Enumerator Fish::FreezeRoutine()
{
    if (pathTween)
        pathTween->SetTimeScale(0);
    co_yield sr::New<KolviEngine::WaitForSeconds>(kFreezeSeconds);
    // Tested again, since Die may have cleared the tween during the wait.
    if (pathTween)
        pathTween->SetTimeScale(1);
    m_Freezing = nullptr;
}

void Fish::Unfreeze()
{
    if (pathTween)
        pathTween->SetTimeScale(1);
    if (m_Freezing)
        StopCoroutine(m_Freezing.Get());
    m_Freezing = nullptr;
}

// The boost belongs to the running tween alone: a thaw sets the scale back to 1, and a new path
// starts with a new tween.
void Fish::RushOut()
{
    if (pathTween)
        pathTween->SetTimeScale(kRushScale);
}

void Fish::Die()
{
    FishManager::Instance().RemoveFish(this);
    // Stops all tweens on the transform without completing them, so a dying fish does not also run
    // OnPathEnd. Clearing pathTween keeps a pending thaw from touching the dead tween.
    Tweening::DOKill(get_transform().Get(), false);
    pathTween = nullptr;
    if (animator)
        animator->Play(ThirdFishName(kDeathState));
    // An inactive object cannot run a coroutine, so the timed release is started only for an
    // active fish.
    if (get_gameObject()->get_activeInHierarchy())
        StartCoroutine(DieRoutine());
}

sr::Enumerator Fish::DieRoutine()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kDeathSeconds);
    Release();
}

void Fish::SetBodyColour(const KolviEngine::Color& colour)
{
    if (!body)
        return;
    if (const sr::Ref<KolviEngine::SpriteRenderer> sprite = body->GetComponent<KolviEngine::SpriteRenderer>())
        sprite->set_color(colour);
}

// Overwrites effectKind, so prefabEffectKind has to be stored before this is called; Release
// undoes both the colour and the effect.
void Fish::MarkGroupKind()
{
    if (kind != kGroupKind)
        return;
    SetBodyColour(KolviEngine::Color::get_red());
    effectKind = kGroupEffect;
}

// Does nothing on a fish that is already destroyed, so a repeated call does no harm. Carried fish
// go first, each releasing its own in turn.
void Fish::Release()
{
    if (!KolviEngine::Object::IsTruthy(this))
        return;
    for (const sr::Ref<Fish>& other : carried)
        if (KolviEngine::Object::IsTruthy(other.Get()))
            other->Release();
    carried.clear();
    SetBodyColour(KolviEngine::Color::get_white());
    effectKind = prefabEffectKind;
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    // An object already switched off is not destroyed here, but its fields are reset and its
    // repeated check is cancelled.
    if (object->get_activeSelf())
        KolviEngine::Object::Destroy(object.Get());
    CancelInvoke(ThirdFishName(kOnScreenMethod));
}

void Fish::OnPathEnd()
{
    if (KolviEngine::Object::IsTruthy(this))
        Release();
    // Runs even when the fish is already gone, so the manager does not keep an entry for it.
    FishManager::Instance().RemoveFish(this);
}

// The unit vector from aim point to marker: (3, 1, 0) and (1, 1, 0) give (1, 0, 0). Both are
// looked up afresh, which also serves carried fish, whose cached fields Carry does not fill.
Vector3 Fish::GetHeading()
{
    const sr::Ref<KolviEngine::Transform> front = get_transform()->Find(ThirdFishName(kMarkerName));
    const sr::Ref<KolviEngine::Transform> centre = get_transform()->Find(ThirdFishName(kAimPointName));
    if (!front || !centre)
    {
        GameCore::LogWithStack("Fish kind " + std::to_string(kind) + " lacks its heading markers", kThirdFishTag);
        return get_transform()->get_right();
    }
    return (front->get_position() - centre->get_position()).get_normalized();
}

// Homing bullets steer by this each frame, so a fish without an aim point is still followed, by
// its own position.
Vector3 Fish::AimPosition()
{
    return KolviEngine::Object::IsTruthy(aimPoint.Get()) ? aimPoint->get_position() : get_transform()->get_position();
}

bool Fish::BodyHalfSizes(float& halfWidth, float& halfHeight)
{
    // The border is scaled by 1/100 to the units of size and taken off before halving: a width of
    // 2 with borders of 20 on both sides gives (2 - 0.4) / 2 = 0.8.
    return m_BodyBox.HalfSizes(
        body.Get(),
        [](const Vector3& size, const KolviEngine::Vector4& border) {
            return KolviEngine::Vector2((size.x - (border.x + border.z) / 100.0f) * 0.5f,
                                        (size.y - (border.y + border.w) / 100.0f) * 0.5f);
        },
        halfWidth, halfHeight);
}

// Looked up on the first call only. A part the prefab lacks stays null and is not sought again, so
// callers must test each entry. Entry i belongs to kLongHitNames[i].
const sr::Vector<sr::Ref<KolviEngine::Transform>>& Fish::LongHitParts()
{
    if (!m_PartsFound)
    {
        for (size_t i = 0; i < m_LongHitParts.size(); ++i)
            m_LongHitParts[i] = get_transform()->Find(ThirdFishName(FishManager::kLongHitNames[i]));
        m_PartsFound = true;
    }
    return m_LongHitParts;
}

// Tests the fish's position, not its outline, and the borders count as outside: at x = 0 a fish is
// off screen. Without a camera it is off screen too.
void Fish::UpdateOnScreen()
{
    FishTablePanel* panel = FishTablePanel::Instance;
    if (!panel || !KolviEngine::Object::IsTruthy(panel->Camera.Get()))
    {
        onScreen = false;
        return;
    }
    const Vector3 at = panel->Camera->WorldToScreenPoint(get_transform()->get_position());
    onScreen = 0 < at.x && at.x < float(KolviEngine::Screen::get_width()) && 0 < at.y &&
               at.y < float(KolviEngine::Screen::get_height());
}

// Only reports the hit, and does not harm the fish here. Seat and multiple are read from the
// cannon's seat at the moment of the hit, not from when the shot was fired.
void Fish::OnBulletHit(Bullet& bullet)
{
    Cannon* cannon = bullet.owner.Get();
    FishSeatView* seat = cannon ? cannon->seat.Get() : nullptr;
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!seat || !game)
    {
        GameCore::LogWithStack("A bullet without a seat hit fish " + std::to_string(id) + ": not reported", kThirdFishTag);
        return;
    }
    game->SendHit(FishRecord18{int16_t(seat->chair), id, bullet.kind, bullet.id, seat->multiple});
}

// UpdateOnScreen is listed beside the lifecycle methods because it is invoked by name, not called
// directly.
KV_REFLECT(Fish, "Kolvi.Game.Fishing3", "Fish", GameCore::kGameAssembly)
{
    KV_F(speed);
    KV_F(body);
    KV_F(id);
    KV_F(kind);
    KV_F(subKind);
    KV_F(effectKind);
    KV_F(prefabEffectKind);
    KV_F(aimPoint);
    KV_F(marker);
    KV_F(animator);
    KV_F(pathTween);
    KV_F(dead);
    KV_F(onScreen);
    KV_F(size);
    b.Trace(&Fish::carried);
    b.Trace(&Fish::m_Freezing);
    b.Trace(&Fish::m_BodyBox);
    b.Trace(&Fish::m_LongHitParts);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(UpdateOnScreen);
}
} // namespace FishingThird

#pragma once
// The short-lived effects over the gem board, both pooled and spawned under the spawner: a score
// popup for each match group (its gem, how many, what it won) and a banner when a stage of type
// 1 to 3 opens. Both float up in three 2 s moves while they grow and shrink away, then give
// themselves back to the pool; popups that live together start 2 s apart. Main thread.
#include <cstdint>

#include "Game/Games/GemBoard/GemGrid.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
// The float-up of the popups and banners: after `wait` seconds, to y0 + 50 + r growing to full
// size, a pause of 0.1 s, to y0 + 100 + r at half size (z kept), to y0 + 200 + r shrinking to
// nothing, each move 2 s; then `done`.
sr::Ref<Tweening::Sequence> FloatUp(KolviEngine::Transform* target, float wait, int32_t r, sr::Ref<Tweening::TweenCallback> done);

class ScorePopup final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ScorePopup, KolviEngine::UserBehaviour)
public:
    static constexpr float kStartScale = 0.5f;
    static constexpr float kStaggerSeconds = 2.0f;

    // The popups living now.
    static int32_t ActiveCount() { return s_ActiveCount; }
    static void ResetActiveCount() { s_ActiveCount = 0; }

    void Show(int32_t kind, int32_t count, int32_t win);
    // Kinds 2 to 16 have an icon; another is one line and leaves the image as it was.
    void SetIcon(int32_t kind);
    void Animate();
    void Finish();

    sr::Ref<KolviEngine::Transform> motionTarget;
    // Element kind - 2.
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> icons = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<KolviEngine::UI::Image> icon;
    sr::Ref<KolviEngine::UI::Text> countText;
    sr::Ref<KolviEngine::UI::Text> winText;
    // The wait its sequence was built with, for tests and the log.
    float waited = 0;

private:
    KolviEngine::Transform* Target();
    static inline int32_t s_ActiveCount = 0;
};

class StageBanner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(StageBanner, KolviEngine::UserBehaviour)
public:
    static constexpr float kOffsetX = -18.0f;
    static constexpr const char* kTitlePrefix = "stage_title_";
    static constexpr const char* kSubtitlePrefix = "stage_subtitle_";

    // Types 1 to 3; another is one line.
    void Show(int32_t type);
    void Animate();
    void Finish();

    sr::Ref<KolviEngine::Transform> motionTarget;
    sr::Ref<KolviEngine::UI::Image> titleImage;
    sr::Ref<KolviEngine::UI::Image> subtitleImage;

private:
    KolviEngine::Transform* Target();
};

class EffectSpawner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(EffectSpawner, KolviEngine::UserBehaviour)
public:
    static EffectSpawner* Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    // A popup behind the others.
    void ShowScore(const MatchSummary& summary);
    // Types 1 to 3; another is one line and shows nothing.
    void ShowBanner(int32_t type);

    sr::Ref<KolviEngine::GameObject> popupPrefab;
    sr::Ref<KolviEngine::GameObject> bannerPrefab;

private:
    // The prefab's copy under the spawner at its origin; null (one line) without a prefab or pool.
    sr::Ref<KolviEngine::Transform> SpawnHere(KolviEngine::GameObject* prefab);
    static inline EffectSpawner* s_Instance = nullptr;
};
} // namespace GemBoard

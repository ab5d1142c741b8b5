#pragma once
// The player's money at the banker table: the own name, score (the round wins added up here) and
// gold, and the settlement panel with a round's three figures. The panels read their numbers back
// from their own texts (an empty text counts as 0; a text that is no whole number is one line and
// is left as it is). Models are `SimpleSingleton`s, panels reached through
// `SimpleBehaviourSingleton`. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace BankerAreas
{
class OwnInfoData final : public GamePlatform::SimpleSingleton<OwnInfoData>
{
public:
    // The own seated player's name and gold, the score 0; nothing without one.
    void LoadOwn();
    // The own name and this gold, the score kept; nothing without a seated own player.
    void SetGold(int64_t value);
    void Refresh();

    std::u16string nickname;
    int64_t score = 0;
    int64_t gold = 0;
};

class OwnInfoPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(OwnInfoPanel, KolviEngine::UserBehaviour)
public:
    void Start();
    void SetName(const std::u16string& name);
    void SetScore(int64_t value);
    void SetGold(int64_t value);
    void AddScore(int64_t amount);
    // Adds, or takes away only an amount below the shown gold.
    void ChangeGold(int64_t amount, bool add);
    // The number a text shows: 0 for an empty one, none (one line) for one that is no number.
    static std::optional<int64_t> ShownNumber(KolviEngine::UI::Text* text);

    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> scoreText;
    sr::Ref<KolviEngine::UI::Text> goldText;
};

class SettlementData final : public GamePlatform::SimpleSingleton<SettlementData>
{
public:
    // Stores the figures, shows them, adds the win and the stake to the gold and the win to the score.
    void Set(int64_t win, int64_t stake, int64_t third);
    void Show();
    void AddToOwnGold();
    void AddToScore();

    int64_t ownWin = 0;
    int64_t stakeToReturn = 0;
    int64_t thirdFigure = 0;
};

// The settlement's root ("Root") with its three texts ("Root/Win", "Root/Stake", "Root/Third").
class SettlementPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SettlementPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kHideMethod = "Hide";
    static constexpr float kHideSeconds = 8.0f;

    void Start();
    void Show(const std::string& win, const std::string& stake, const std::string& third);
    void Hide();
    void HideLater();

    sr::Ref<KolviEngine::GameObject> root;
    sr::Ref<KolviEngine::UI::Text> winText;
    sr::Ref<KolviEngine::UI::Text> stakeText;
    sr::Ref<KolviEngine::UI::Text> thirdText;
};
} // namespace BankerAreas

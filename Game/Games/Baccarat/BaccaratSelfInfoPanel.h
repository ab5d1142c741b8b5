#pragma once
// The HUD corner of the own player at the table: name, gold, a second amount and a fourth line,
// refilled from every scene and round-end record, the gold lowered at once by each own bet. The
// gold it keeps is what the bet and banker checks read. Children "Name", "Gold", "Second" and
// "Fourth", each with its text. Main thread.
#include <cstdint>
#include <string>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
class IUserInfo;
}

namespace Baccarat
{
class BaccaratSelfInfoPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratSelfInfoPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNoOwnPlayerText = "Baccarat: no player on the own chair";
    static constexpr const char* kSceneWording = "Ready";
    static constexpr const char* kResultSuffix = "%";

    static BaccaratSelfInfoPanel* Current() { return s_Current; }
    // The seated own player: the logged-in user's chair on the controller's table; null when
    // nobody sits there.
    static sr::Ref<GameCore::IUserInfo> OwnPlayer();

    void Awake();
    void OnDestroy();
    // The four lines in order; the gold kept is the gold text read back.
    void Fill(const std::string& name, const std::string& gold, const std::string& second, const std::string& fourth);
    int64_t get_Gold() const { return Gold; }
    std::string GetName() const;

    void OnScene23(sr::Ref<GameCore::GameEvent> event);
    void OnScene20(sr::Ref<GameCore::GameEvent> event);
    void OnScene21(sr::Ref<GameCore::GameEvent> event);
    void OnScene22(sr::Ref<GameCore::GameEvent> event);
    void OnBetPlaced(sr::Ref<GameCore::GameEvent> event);
    void OnRoundEnd(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::UI::Text> NameText;
    sr::Ref<KolviEngine::UI::Text> GoldText;
    sr::Ref<KolviEngine::UI::Text> SecondText;
    sr::Ref<KolviEngine::UI::Text> FourthText;
    int64_t Gold = 0;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void FillFromScene(const BaccaratSceneHeader& header);

    static inline BaccaratSelfInfoPanel* s_Current = nullptr;
};
} // namespace Baccarat

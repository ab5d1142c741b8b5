#pragma once
// The machine's administration panel: lists the records and player entries the server keeps and
// sends what is typed (one record, one number, or a request for the lists). It attaches no
// meaning to them. The record list shows its records up to the first empty one (id 0); player
// entries gather from the last one marked `reset`. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Games/SlotMachine/SlotRecords.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace SlotMachine
{
class AdminPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AdminPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPlayerRowName = "PlayerRow";
    static constexpr const char* kRecordRowName = "RecordRow";
    static constexpr const char* kBodyName = "Body";
    static constexpr const char* kRecordTexts[4] = {"Id", "Flag", "Value", "Number"};
    static constexpr const char* kPlayerTexts[3] = {"Id", "Name", "Amount"};
    static constexpr const char* kFlagOnText = "On";
    static constexpr const char* kFlagOffText = "Off";

    static AdminPanel* Instance() { return s_Instance; }

    // Finds the row templates under the row parents.
    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();

    void OnIdEdited(sr::String* text);
    void OnNumberEdited(sr::String* text);
    void OnValueEdited(sr::String* text);
    void FlagOn(bool on);
    void FlagOff(bool on);
    void SendAdminRecord();
    void SendAdminNumber();
    void RequestPlayerList();
    void ShowBody();
    void HideBody();

    void OnPlayerEntryUpdate(sr::Ref<GameCore::GameEvent> event);
    void OnAdminRecords(sr::Ref<GameCore::GameEvent> event);
    void OnPlayerListReady(sr::Ref<GameCore::GameEvent> event);
    void RebuildRecords();
    void RebuildPlayers();

    int32_t IdInput = 0;
    int64_t RecordValueInput = 0;
    int32_t NumberInput = 0;
    uint8_t FlagInput = 255;
    AdminRecord Records[kAdminRecordCount] = {};
    std::vector<PlayerEntryRecord> Players;
    sr::Ref<KolviEngine::Transform> PlayerRows;
    sr::Ref<KolviEngine::Transform> RecordRows;
    sr::Ref<KolviEngine::GameObject> PlayerRowTemplate;
    sr::Ref<KolviEngine::GameObject> RecordRowTemplate;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline AdminPanel* s_Instance = nullptr;
};
} // namespace SlotMachine

#pragma once
// The hall's game record list: one record row made from the first list reply (event 0x80000017)
// while the panel lives; later replies only add their player names and scores to the panel's lists
// and show the row again. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall
{
class ListPanel;

// One row of the record list, made by the panel under its entry parent: the first player's name
// and score, the record's text, number and date; a tap on the row folds out (or in) the detail
// with the panel's four player names and scores. Its children are looked up once.
class GameRecordEntry final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameRecordEntry, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "GameRecordEntry";
    // The five texts, in the order of `SetData`'s arguments.
    static constexpr const char* kFirstNameText = "FirstName";
    static constexpr const char* kFirstScoreText = "FirstScore";
    static constexpr const char* kRecordText = "RecordText";
    static constexpr const char* kRecordNumberText = "RecordNumber";
    static constexpr const char* kDateText = "Date";
    static constexpr const char* kDetail = "Detail";
    // The detail's rows are the prefix and 0 to 3; each has a name and two score texts.
    static constexpr const char* kDetailRowPrefix = "Player";
    static constexpr int kDetailRowCount = 4;
    static constexpr const char* kRowName = "Name";
    static constexpr const char* kRowScores[2] = {"Score", "Total"};

    GameRecordEntry();
    void Awake();
    void Init();
    void SetData(const std::u16string& firstName, int32_t firstScore, const std::u16string& recordText,
                 uint32_t recordNumber, const std::string& dateText);
    void Toggle();
    // Each row i: the owner's player name i and, in both score texts, its score i.
    void FillDetail();
    bool get_Expanded() const { return m_Expanded; }
    const sr::Vector<sr::Ref<KolviEngine::Transform>>& get_DetailRows() const { return m_DetailRows; }

    sr::Ref<ListPanel> Owner;

private:
    template<class>
    friend class sr::ClassBuilder;

    sr::Ref<KolviEngine::UI::Text> m_FirstNameText;
    sr::Ref<KolviEngine::UI::Text> m_FirstScoreText;
    sr::Ref<KolviEngine::UI::Text> m_DateText;
    sr::Ref<KolviEngine::UI::Text> m_RecordText;
    sr::Ref<KolviEngine::UI::Text> m_RecordNumberText;
    sr::Ref<KolviEngine::UI::Button> m_ToggleButton;
    sr::Ref<KolviEngine::Transform> m_Detail;
    bool m_Expanded = false;
    sr::Vector<sr::Ref<KolviEngine::Transform>> m_DetailRows;
    bool m_Initialised = false;
};

class ListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ListPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFrameName = "Frame";
    static constexpr const char* kEntryParentName = "Frame/Entries";
    // The first two close the panel, the third shares.
    static constexpr const char* kButtonNames[3] = {"Frame/CloseButton", "Frame/BackButton", "Frame/ShareButton"};
    static constexpr const char* kEntryPrefabPath = "Prefabs/Hall/GameRecordEntry";
    static constexpr const char16_t* kShareText = u"\u6765\u4e00\u8d77\u73a9\u5427"; // "come and play"
    static constexpr float kTweenSeconds = 0.5f;

    void Awake();
    void OnEnable();
    void OnDisable();
    void Close();
    // Off the editor and the Windows player: the screen shot with the share text and link.
    void Share();
    void OnList(sr::Ref<GameCore::GameEvent> event);

    // A Windows file time as its UTC date and time ("yyyy-MM-dd HH:mm:ss"); empty when negative.
    static std::string DateText(int64_t fileTime);

    const std::vector<std::u16string>& Names() const { return m_Names; }
    const std::vector<int32_t>& Numbers() const { return m_Numbers; }
    const sr::Vector<sr::Ref<GameRecordEntry>>& Entries() const { return m_Entries; }

private:
    template<class>
    friend class sr::ClassBuilder;
    template<class Visit>
    void ForEachListener(Visit visit);
    void MakeEntry(const std::u16string& text, uint32_t value, const std::string& date);

    sr::Vector<sr::Ref<GameRecordEntry>> m_Entries;
    std::vector<std::u16string> m_Names;
    std::vector<int32_t> m_Numbers;
    sr::Ref<KolviEngine::Transform> m_Frame;
    sr::Ref<KolviEngine::Transform> m_EntryParent;
    sr::Vector<sr::Ref<KolviEngine::UI::Button>> m_Buttons;
    sr::Ref<KolviEngine::GameObject> m_EntryPrefab;
    sr::Ref<ScaleTweenRunner> m_FrameTween;
};
} // namespace GameHall

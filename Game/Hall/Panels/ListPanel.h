#pragma once
// The hall's list popup: one entry made from the first list reply (event 0x80000017) while the
// panel lives; later replies only add their names and numbers to the panel's lists and show the
// entry again. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "UI/Controls/Button.h"

namespace GameHall
{
class ListPanel;

// The entry the panel makes under its entry parent, holding what it shows.
class ListEntry final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ListEntry, KolviEngine::UserBehaviour)
public:
    void Fill(const std::u16string& name, int32_t number, const std::u16string& text, uint32_t value,
              const std::string& dateText);

    sr::Ref<ListPanel> Panel;
    std::u16string Name;
    int32_t Number = 0;
    std::u16string Text;
    uint32_t Value = 0;
    std::string DateText;
};

class ListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ListPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFrameName = "Frame";
    static constexpr const char* kEntryParentName = "Frame/Entries";
    // The first two close the panel, the third shares.
    static constexpr const char* kButtonNames[3] = {"Frame/CloseButton", "Frame/BackButton", "Frame/ShareButton"};
    static constexpr const char* kEntryPrefabPath = "Prefabs/Hall/ListEntry";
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
    const sr::Vector<sr::Ref<ListEntry>>& Entries() const { return m_Entries; }

private:
    template<class>
    friend class sr::ClassBuilder;
    template<class Visit>
    void ForEachListener(Visit visit);
    void MakeEntry(const std::u16string& text, uint32_t value, const std::string& date);

    sr::Vector<sr::Ref<ListEntry>> m_Entries;
    std::vector<std::u16string> m_Names;
    std::vector<int32_t> m_Numbers;
    sr::Ref<KolviEngine::Transform> m_Frame;
    sr::Ref<KolviEngine::Transform> m_EntryParent;
    sr::Vector<sr::Ref<KolviEngine::UI::Button>> m_Buttons;
    sr::Ref<KolviEngine::GameObject> m_EntryPrefab;
    sr::Ref<ScaleTweenRunner> m_FrameTween;
};
} // namespace GameHall

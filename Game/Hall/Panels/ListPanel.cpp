/*
 * Turns a list message into a record row inside a popup. OnList decodes the names, numbers, text
 * and time, keeps the names and numbers in the panel, and has MakeEntry build a row from the
 * prefab when none exists yet. The row, a GameRecordEntry, shows the first name and number itself
 * and reads the rest back through Owner when it is clicked. Listening lasts only while the panel
 * is enabled, and closing shrinks the frame before the object is deactivated.
 */
#include "Game/Hall/Panels/ListPanel.h"

#include <chrono>
#include <cstdio>
#include <span>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Panels/PanelChildren.h"
#include "Game/Hall/Protocol/ListService.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Bridge/ScreenshotShare.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall
{
namespace
{
sr::Ref<KolviEngine::GameObject> LoadEntryPrefab()
{
    const sr::Ref<sr::String> path = sr::String::FromUtf8(ListPanel::kEntryPrefabPath);
    return KolviEngine::Resources::Load<KolviEngine::GameObject>(path.Get());
}

// The child at the path; a missing one is logged and gives null.
sr::Ref<KolviEngine::Transform> FoundBelow(KolviEngine::Transform* transform, const char* path)
{
    sr::Ref<KolviEngine::Transform> child = transform ? FindBelow(transform, path) : nullptr;
    if (!child)
        GamePlatform::WriteLog(GamePlatform::LogLevel::Error, GameRecordEntry::kTag,
                               std::string("the record row has no child \"") + path + "\"");
    return child;
}

// Gives null when the child is missing, after FoundBelow has logged it; callers pass the result to
// SetText, which accepts null.
sr::Ref<KolviEngine::UI::Text> TextBelow(KolviEngine::Transform* transform, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = FoundBelow(transform, path);
    return child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
}

// Skipping a null text lets a row that lacks one label still show its others.
void SetText(KolviEngine::UI::Text* text, const std::u16string& value)
{
    if (text)
        text->set_text(sr::String::New(value).Get());
}
} // namespace

KV_REFLECT(GameRecordEntry, "Kolvi.Game.Hall", "GameRecordEntry", GameCore::kGameAssembly)
{
    KV_F(Owner);
    KV_F(m_FirstNameText).Private();
    KV_F(m_FirstScoreText).Private();
    KV_F(m_DateText).Private();
    KV_F(m_RecordText).Private();
    KV_F(m_RecordNumberText).Private();
    KV_F(m_ToggleButton).Private();
    KV_F(m_Detail).Private();
    KV_F(m_Expanded).Private();
    b.Trace(&GameRecordEntry::m_DetailRows);
    KV_M(Awake);
    KV_M(Init);
    KV_M(Toggle);
    KV_M(FillDetail);
}

// The vector gets its full size here because Init assigns the rows by index.
GameRecordEntry::GameRecordEntry() : m_DetailRows(kDetailRowCount) {}

void GameRecordEntry::Awake()
{
    Init();
}

// Called from both Awake and SetData, so the row is ready whichever comes first. The flag keeps
// the second call from adding another click listener: with two, one click would toggle the detail
// twice and seem to do nothing.
void GameRecordEntry::Init()
{
    if (m_Initialised)
        return;
    m_Initialised = true;
    KolviEngine::Transform* transform = get_transform().Get();
    m_FirstNameText = TextBelow(transform, kFirstNameText);
    m_FirstScoreText = TextBelow(transform, kFirstScoreText);
    m_RecordText = TextBelow(transform, kRecordText);
    m_RecordNumberText = TextBelow(transform, kRecordNumberText);
    m_DateText = TextBelow(transform, kDateText);
    // The button sits on the row's own object, not on a child, so a click on the row opens the
    // detail.
    m_ToggleButton = get_gameObject()->GetComponent<KolviEngine::UI::Button>();
    if (m_ToggleButton)
        m_ToggleButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&GameRecordEntry::Toggle>(this));
    else
        GamePlatform::WriteLog(GamePlatform::LogLevel::Error, kTag, "the record row has no button of its own");
    // Without a detail node the lookups below all give null, and FillDetail passes over null rows.
    m_Detail = FoundBelow(transform, kDetail);
    for (int i = 0; i < kDetailRowCount; ++i)
        m_DetailRows[size_t(i)] = FoundBelow(m_Detail.Get(), (kDetailRowPrefix + std::to_string(i)).c_str());
}

void GameRecordEntry::SetData(const std::u16string& firstName, int32_t firstScore, const std::u16string& recordText,
                              uint32_t recordNumber, const std::string& dateText)
{
    // The texts are found by Init, so it has to come before the first SetText.
    Init();
    SetText(m_FirstNameText.Get(), firstName);
    SetText(m_FirstScoreText.Get(), sr::Utf8ToUtf16(std::to_string(firstScore)));
    SetText(m_RecordText.Get(), recordText);
    SetText(m_DateText.Get(), sr::Utf8ToUtf16(dateText));
    SetText(m_RecordNumberText.Get(), sr::Utf8ToUtf16(std::to_string(recordNumber)));
}

// Refills the detail on each click, whether it opens or closes, so the rows show what the owner's
// lists hold at that moment.
void GameRecordEntry::Toggle()
{
    m_Expanded = !m_Expanded;
    if (m_Detail)
        m_Detail->get_gameObject()->SetActive(m_Expanded);
    FillDetail();
}

// Needs Owner, which MakeEntry sets; without it the rows stay as they are. Rows past the end of a
// list get empty text, which also clears what they showed before. With three names and two
// numbers, row 2 gets its name and blank scores.
void GameRecordEntry::FillDetail()
{
    if (!Owner)
        return;
    const std::vector<std::u16string>& names = Owner->Names();
    const std::vector<int32_t>& scores = Owner->Numbers();
    for (size_t i = 0; i < size_t(kDetailRowCount); ++i)
    {
        KolviEngine::Transform* row = m_DetailRows[i].Get();
        if (!row)
            continue;
        SetText(TextBelow(row, kRowName).Get(), i < names.size() ? names[i] : std::u16string());
        const std::u16string score = i < scores.size() ? sr::Utf8ToUtf16(std::to_string(scores[i])) : std::u16string();
        // Every score label of a row shows the same number.
        for (const char* scoreName : kRowScores)
            SetText(TextBelow(row, scoreName).Get(), score);
    }
}

KV_REFLECT(ListPanel, "Kolvi.Game.Hall", "ListPanel", GameCore::kGameAssembly)
{
    KV_F(m_Frame).Private();
    KV_F(m_EntryParent).Private();
    KV_F(m_EntryPrefab).Private();
    KV_F(m_FrameTween).Private();
    b.Trace(&ListPanel::m_Entries);
    b.Trace(&ListPanel::m_Buttons);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Close);
    KV_M(Share);
    KV_M(OnList);
}

// The named children and their buttons must exist, as they are used without a check. The tween
// runner made here is needed by OnEnable and Close.
void ListPanel::Awake()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    m_Frame = FindBelow(transform.Get(), kFrameName);
    m_EntryParent = FindBelow(transform.Get(), kEntryParentName);
    using Action = KolviEngine::EngineAction<>;
    // In the order of kButtonNames: the first two buttons both close the panel and the third
    // shares.
    const sr::Ref<Action> actions[3] = {Action::Bind<&ListPanel::Close>(this), Action::Bind<&ListPanel::Close>(this),
                                        Action::Bind<&ListPanel::Share>(this)};
    for (int i = 0; i < 3; ++i)
    {
        m_Buttons.push_back(FindBelow(transform.Get(), kButtonNames[i])->GetComponent<KolviEngine::UI::Button>());
        m_Buttons.back()->get_onClick()->AddListener(actions[i]);
    }
    m_Names.clear();
    m_Numbers.clear();
    m_EntryPrefab = LoadEntryPrefab();
    m_FrameTween = sr::New<ScaleTweenRunner>();
    m_FrameTween->Init(this);
}

// Used for adding and for removing, so both always cover the same handlers.
template<class Visit>
void ListPanel::ForEachListener(Visit visit)
{
    visit(GameCore::EventId::HallRecord, GameCore::EventCallback::Bind<&ListPanel::OnList>(this));
}

void ListPanel::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    // The runner's routine runs on this panel, so it never outlives it.
    TweenScale(*m_FrameTween, m_Frame.Get(), 1, kTweenSeconds, nullptr);
    HallView::PopupOpen = true;
}

void ListPanel::OnDisable()
{
    // The same flag is set by the claim popup, so it tells that a popup is open, not which one.
    HallView::PopupOpen = false;
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void ListPanel::Close()
{
    // Passing the object makes the tween deactivate it at the end, and OnDisable then clears
    // PopupOpen; OnEnable passes null so that the panel stays.
    TweenScale(*m_FrameTween, m_Frame.Get(), 0, kTweenSeconds, get_gameObject().Get());
}

void ListPanel::Share()
{
    if (GamePlatform::PlatformUtil::IsEditor() || GamePlatform::PlatformUtil::IsWindowsPlayer())
        return;
    GamePlatform::ScreenshotShare::Share(kShareText, RemoteSettings::get_Instance().get_ShareLink());
}

// The result is in UTC, as no time zone is applied. For 116,445,637,250,000,000 units:
// 11,644,563,725 seconds less the offset leaves 90,125, which is one day and 3,725 seconds, so
// "1970-01-02 01:02:05". Zero gives the start of 1601 and a negative time an empty string.
std::string ListPanel::DateText(int64_t fileTime)
{
    if (fileTime < 0)
        return {};
    // File times count 100-nanosecond units from 1601-01-01, 11644473600 seconds before 1970.
    using namespace std::chrono;
    constexpr int64_t kUnitsPerSecond = 10'000'000;
    constexpr int64_t kSecondsBefore1970 = 11'644'473'600;
    // The whole-number division drops fractions of a second.
    const sys_seconds when{seconds(fileTime / kUnitsPerSecond - kSecondsBefore1970)};
    // floor rounds towards the past, so times before 1970 keep a time of day from 0 to 24 hours:
    // one second before 1970 becomes 1969-12-31 23:59:59. Plain truncation would give a negative
    // time there.
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{when - day};
    // The usual text takes 19 characters and the end mark. The largest file time falls in the year
    // 30828, one digit more, and still fits.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), long(time.hours().count()), long(time.minutes().count()),
                  long(time.seconds().count()));
    return text;
}

// Events of another type are ignored. The names and numbers have to be stored before MakeEntry
// runs, because it takes the front of both lists.
void ListPanel::OnList(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<ListEvent> list = sr::As<ListEvent>(event.Get());
    if (!list)
        return;
    const MSG_GP_S_LIST_RES& record = list->List;
    for (const auto& name : record.Names)
        m_Names.push_back(GamePlatform::MessageSerializer::BytesToString(std::span<const int8_t>(name)));
    m_Numbers.insert(m_Numbers.end(), std::begin(record.Numbers), std::end(record.Numbers));
    const std::u16string text = GamePlatform::MessageSerializer::BytesToString(std::span<const int8_t>(record.Text));
    const std::string date = DateText(record.FileTime);
    if (!m_Entries.empty())
    {
        for (const sr::Ref<GameRecordEntry>& entry : m_Entries)
            entry->get_gameObject()->SetActive(true);
        return;
    }
    MakeEntry(text, record.First, date);
}

// Expects m_Names and m_Numbers to hold at least one item each. If the prefab does not load, no
// entry is stored, so the next list message tries again.
void ListPanel::MakeEntry(const std::u16string& text, uint32_t value, const std::string& date)
{
    m_EntryPrefab = LoadEntryPrefab();
    if (!m_EntryPrefab)
    {
        GamePlatform::WriteLog(GamePlatform::LogLevel::Error, "ListPanel",
                               std::string("no list entry prefab at ") + kEntryPrefabPath);
        return;
    }
    const sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate(m_EntryPrefab.Get());
    const sr::Ref<KolviEngine::Transform> transform = copy->get_transform();
    transform->SetParent(m_EntryParent.Get(), true);
    // Local values are relative to the parent, so the reset has to follow SetParent.
    GamePlatform::PlatformUtil::ResetLocalTransform(transform.Get());
    const sr::Ref<GameRecordEntry> entry = copy->AddComponent<GameRecordEntry>();
    // Owner is a link back to this panel, through which the row reads the names and numbers on a
    // click.
    entry->Owner = this;
    entry->SetData(m_Names.front(), m_Numbers.front(), text, value, date);
    // Once a row is stored here, later lists show the stored rows again instead of making another.
    m_Entries.push_back(entry);
}
} // namespace GameHall

/*
 * Shows a ranking popup that asks the server for its list at each opening and writes the reply
 * into rows. Awake finds the widgets and subscribes to the rank event, and OnEnable shows a
 * loading tip, sends the request and scales the window up. The reply arrives through the event
 * dispatcher in OnRankResult, which takes the tip down and then fills the rows or shows a failure
 * text. Rows are addressed by an entry's zero-based index: the template row is number 0, and
 * copies of it are added on demand and kept for later replies.
 */
#include "Game/Hall/UI/Lobby/RankPanel.h"

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/LogoutPanel.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kRankTag = "RankPanel";


// std::to_string yields only ASCII digits and a minus sign, so widening char by char gives correct
// UTF-16: -15 becomes u"-15".
std::u16string Decimal(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

KV_REFLECT(RankRow, kUiNamespace, "RankRow", GameCore::kGameAssembly)
{
    KV_F(nameText);
    KV_F(amountText);
    KV_F(medal);
    KV_F(rankText);
}

// Set calls this first, so a row can be filled without any earlier setup. A bound nameText marks
// the row as done, and later calls return at once.
void RankRow::Bind()
{
    if (nameText)
        return;
    KolviEngine::Transform* own = get_transform().Get();
    nameText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRankRowName, "RankRow");
    amountText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRankRowAmount, "RankRow");
    medal = TransformUtil::FindRequiredComponent<KolviEngine::UI::Image>(own, Names::kRankRowMedal, "RankRow");
    rankText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRankRowPlace, "RankRow");
}

// The place counts from 1. Each widget is checked on its own, so a missing one leaves the others
// filled.
void RankRow::Set(const std::u16string& name, int64_t amount, int32_t place)
{
    Bind();
    if (nameText)
        nameText->set_text(sr::String::New(name).Get());
    if (amountText)
        amountText->set_text(sr::String::New(Decimal(amount)).Get());
    if (rankText)
        rankText->set_text(sr::String::New(Decimal(place)).Get());
    // Cleared before the early returns, so a row that is refilled with a place beyond the medals
    // does not keep the name of its old one.
    medalName.clear();
    if (!medal)
        return;
    // Shown or hidden once: hiding a shown medal first would disable and enable it again, a
    // layout rebuild each, on every refill.
    const bool medalled = place <= kMedalPlaces;
    medal->get_gameObject()->SetActive(medalled);
    if (!medalled)
        return;
    // The place is part of the sprite's name: place 2 gives the prefix followed by "2".
    medalName = kMedalPrefix + std::to_string(place);
    medal->set_sprite(GameCore::ResourceLoader::get_Instance()
                          .LoadSpriteFromBundle(medalName, GameCore::BundleNames::kSharedBundleName)
                          .Get());
}

KV_REFLECT(RankPanel, kUiNamespace, "RankPanel", GameCore::kGameAssembly)
{
    KV_F(closeButton);
    KV_F(myRow);
    KV_F(listContent);
    KV_F(root);
    b.Trace(&RankPanel::rows);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnRankResult);
    KV_M(Close);
}

RankPanel::RankPanel() = default;

void RankPanel::Awake()
{
    // Comes before the listener is added, so the template row and the widgets are in place when a
    // reply arrives.
    Init();
    // For the panel's life: a reply that comes after a close still fills the rows.
    if (GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->AddListener(
            GameCore::EventKey(EventId::RankList).Get(), GameCore::EventCallback::Bind<&RankPanel::OnRankResult>(this).Get());
}

void RankPanel::Init()
{
    KolviEngine::Transform* own = get_transform().Get();
    if (const sr::Ref<KolviEngine::Transform> window = TransformUtil::FindRequired(own, Names::kRankWindow, kRankTag))
        root = sr::Cast<KolviEngine::RectTransform>(window);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRankCloseButton, kRankTag);
    myRow = TransformUtil::FindRequired(own, Names::kRankMyRow, kRankTag);
    listContent = TransformUtil::FindRequired(own, Names::kRankList, kRankTag);
    // The template doubles as the row for index 0. If its object has no RankRow yet, one is added.
    // Without a template the list stays empty and AddRow does nothing, but the player's own row
    // can still be filled.
    if (const sr::Ref<KolviEngine::Transform> templateRow = TransformUtil::FindRequired(own, Names::kRankTemplateRow, kRankTag))
    {
        sr::Ref<RankRow> row = templateRow->GetComponent<RankRow>();
        if (!row)
            row = templateRow->get_gameObject()->AddComponent<RankRow>();
        rows.push_back(row);
    }
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&RankPanel::Close>(this));
}

void RankPanel::OnEnable()
{
    RequestRank();
    // Close shrinks the window to zero, so each opening has to bring it back to full size.
    if (root)
        Tweening::DOScale(root.Get(), KolviEngine::Vector3::get_one(), kTweenSeconds);
    GameHall::HallView::PopupOpen = true;
}

void RankPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

void RankPanel::RequestRank()
{
    ::GameHall::TipPanel::Show(sr::String::New(kLoadingText).Get(), true, true, false, kTipSeconds);
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->RequestNameValueList();
}

void RankPanel::OnRankResult(sr::Ref<GameCore::GameEvent> event)
{
    ::GameHall::TipPanel::Hide();
    // The tip is taken down before this check, so it goes even when the event is not a name and
    // value list.
    const auto* list = sr::As<NameValueListEvent>(event.Get());
    if (!list)
        return;
    if (list->Ok)
        Fill(list->Items);
    else
        ::GameHall::TipPanel::ShowFor(sr::String::New(kFailureText).Get(), kTipSeconds);
}

// Fills the listed rows and, along the way, looks for the player's own entry by nickname. Without
// a user the nickname is empty and the balance counts as 0.
void RankPanel::Fill(const std::vector<NameValueListEvent::NameValueItem>& entries)
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    const sr::Ref<sr::String> nickText = me ? me->get_NickName() : nullptr;
    const std::u16string nick = nickText ? std::u16string(nickText->View()) : std::u16string();
    bool found = false;
    for (const NameValueListEvent::NameValueItem& entry : entries)
    {
        // An index outside the twenty places would address no row.
        if (entry.Index < 0 || entry.Index > kLastIndex)
        {
            GameCore::Log("a rank entry with the index " + std::to_string(entry.Index) + " is skipped", kRankTag);
            continue;
        }
        AddRow(entry);
        if (entry.Name == nick)
        {
            // The index counts from 0 and the shown place from 1, so index 4 reads "5". If several
            // entries carry the nickname, the last one stays in the row.
            SetMyRow(entry.Name, Decimal(entry.Value), Decimal(int64_t(entry.Index) + 1));
            found = true;
        }
    }
    // A player who is not in the list still gets a row, with the sum of both balances and a text
    // in place of the rank.
    if (!found)
        SetMyRow(nick, Decimal(me ? me->get_Balance() + me->get_SecondBalance() : 0), kNotRankedText);
}

void RankPanel::AddRow(const NameValueListEvent::NameValueItem& entry)
{
    if (rows.empty())
        return;
    const size_t place = static_cast<size_t>(entry.Index);
    // Grows the list up to the wanted index, whatever order the entries come in. With only the
    // template present, index 4 makes four copies, and indices 1 to 3 then find their rows ready.
    while (rows.size() <= place)
    {
        const sr::Ref<KolviEngine::GameObject> copy =
            KolviEngine::Object::Instantiate<KolviEngine::GameObject>(rows[0]->get_gameObject().Get());
        rows.push_back(copy->GetComponent<RankRow>());
    }
    const sr::Ref<RankRow> row = rows[place];
    row->get_gameObject()->SetActive(true);
    row->get_transform()->SetParent(listContent.Get());
    // Has to follow SetParent, because local values are relative to the new parent.
    GamePlatform::PlatformUtil::ResetLocalTransform(row->get_transform().Get());
    row->Set(entry.Name, entry.Value, entry.Index + 1);
}

// The player's row is no RankRow: it has an avatar, and its place is passed as text so that it can
// also say that the player is not ranked.
void RankPanel::SetMyRow(const std::u16string& name, const std::u16string& amount, const std::u16string& place)
{
    if (!myRow)
        return;
    KolviEngine::Transform* own = myRow.Get();
    if (const sr::Ref<KolviEngine::UI::Text> text = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRankRowName, kRankTag))
        text->set_text(sr::String::New(name).Get());
    if (const sr::Ref<KolviEngine::UI::Text> text = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRankRowAmount, kRankTag))
        text->set_text(sr::String::New(amount).Get());
    if (const sr::Ref<KolviEngine::UI::Text> text = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRankRowPlace, kRankTag))
        text->set_text(sr::String::New(place).Get());
    if (const sr::Ref<KolviEngine::UI::Image> avatar = TransformUtil::FindRequiredComponent<KolviEngine::UI::Image>(own, Names::kRankRowAvatar, kRankTag))
        avatar->set_sprite(LobbyAvatar::Current().Get());
}

void RankPanel::Close()
{
    if (!root)
        return;
    // The callback holds its own reference to the game object and does not use the panel.
    // Deactivation waits for the end of the shrinking, and only then does OnDisable clear
    // PopupOpen.
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    Tweening::DOScale(root.Get(), KolviEngine::Vector3::get_zero(), kTweenSeconds)
        ->OnComplete(KolviEngine::EngineAction<>::FromLambda([object] { object->SetActive(false); }));
}
} // namespace GameHall::UI

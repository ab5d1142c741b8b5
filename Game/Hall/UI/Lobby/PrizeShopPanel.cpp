/*
 * Runs the prize shop: it fetches the catalogue, builds the tiles and switches between the
 * catalogue, records and form pages. Start sends the request and shows the catalogue without
 * waiting; the reply is parsed on the request's thread, then OnPrizeList passes the result to the
 * main thread, where ShowPrizes stores it and CreateTiles fills the page. The shared cell m_Live
 * links the two threads: OnDestroy clears it, and a late reply then finds no shop. Each page
 * change also rebinds the single return button.
 */
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"

#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/BankPanelSupport.h"
#include "Game/Hall/UI/Lobby/PrizeExchangeForm.h"
#include "Game/Hall/UI/Lobby/PrizeItemView.h"
#include "Game/Hall/UI/Lobby/WebRecordListPanel.h"
#include "Game/Hall/UI/Lobby/WebReplyReading.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall::UI
{
using KolviEngine::Transform;

std::string PrizeInfo::ToText() const
{
    // Only id, name, picture and cost are labelled; a prize with valueA 5, cost 10 and valueB 1
    // ends in ", 5, cost 10, 1}".
    return "{id " + std::to_string(id) + ", name " + sr::Utf16ToUtf8(name) + ", picture " + sr::Utf16ToUtf8(pictureUrl) +
           ", " + std::to_string(valueA) + ", cost " + std::to_string(cost) + ", " + std::to_string(valueB) + "}";
}

void ShowShopTip(const char16_t* text)
{
    const sr::Ref<sr::String> tip = sr::String::New(std::u16string_view(text));
    TipPanel::ShowFor(tip.Get(), 3.0f);
}

KV_REFLECT(PrizeShopPanel, kUiNamespace, "PrizeShopPanel", GameCore::kGameAssembly)
{
    KV_F(content);
    KV_F(cataloguePage);
    KV_F(exchangeForm);
    KV_F(recordsPage);
    KV_F(returnButton);
    KV_F(tabBar);
    KV_F(catalogueTab);
    KV_F(recordsTab);
    KV_F(pointsText);
    b.Trace(&PrizeShopPanel::tiles);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowCatalogue);
    KV_M(ShowRecords);
    KV_M(Close);
}

// Clears the pointer inside the shared cell, not the cell itself: a pending request's callback
// holds its own share, so it can still read the cell and find null.
void PrizeShopPanel::OnDestroy()
{
    *m_Live = nullptr;
}

void PrizeShopPanel::Awake()
{
    Init();
}

void PrizeShopPanel::Init()
{
    if (initialised)
        return;
    // Set before the listeners are added below; a second pass would add them again and make one
    // tab tap act twice.
    initialised = true;
    using namespace PrizeShopNames;
    Transform* own = get_transform().Get();
    cataloguePage = TransformUtil::FindRequired(own, kCataloguePage, kTag);
    // The pages' prefabs hold widgets only: their behaviours go on here.
    if (const sr::Ref<Transform> form = TransformUtil::FindRequired(own, kForm, kTag))
    {
        exchangeForm = form->get_gameObject()->GetOrAddComponent<PrizeExchangeForm>();
        // The form has no other link to the shop in this class, so it is set as soon as the form
        // exists.
        exchangeForm->centre = this;
    }
    if (cataloguePage)
        content = TransformUtil::FindRequired(cataloguePage.Get(), kContent, kTag);
    if (const sr::Ref<Transform> button = TransformUtil::FindRequired(own, kReturnButton, kTag))
        returnButton = button->GetComponent<KolviEngine::UI::Button>();
    if (const sr::Ref<Transform> records = TransformUtil::FindRequired(own, kRecords, kTag))
        recordsPage = records->get_gameObject()->GetOrAddComponent<WebRecordListPanel>();
    if (content)
        if (const sr::Ref<Transform> tile = TransformUtil::FindRequired(content.Get(), kTemplateTile, kTag))
        {
            const sr::Ref<PrizeItemView> view = tile->get_gameObject()->GetOrAddComponent<PrizeItemView>();
            // The template stays hidden until a prize arrives, so no unfilled tile shows while the
            // list loads. It is kept as tiles[0], which CreateTiles relies on.
            tile->get_gameObject()->SetActive(false);
            tiles.push_back(view);
        }
    tabBar = TransformUtil::FindRequired(own, kTabBar, kTag);
    if (tabBar)
    {
        if (const sr::Ref<Transform> tab = TransformUtil::FindRequired(tabBar.Get(), kCatalogueTab, kTag))
            catalogueTab = tab->GetComponent<KolviEngine::UI::Button>();
        if (const sr::Ref<Transform> tab = TransformUtil::FindRequired(tabBar.Get(), kRecordsTab, kTag))
            recordsTab = tab->GetComponent<KolviEngine::UI::Button>();
    }
    if (catalogueTab)
        catalogueTab->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&PrizeShopPanel::ShowCatalogue>(this));
    if (recordsTab)
        recordsTab->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&PrizeShopPanel::ShowRecords>(this));
    if (const sr::Ref<Transform> points = TransformUtil::FindRequired(own, kPoints, kTag))
        pointsText = points->GetComponent<KolviEngine::UI::Text>();
    RefreshPoints();
}

void PrizeShopPanel::Start()
{
    GameCore::Log("the prize shop starts", kTag);
    LoadPrizes();
    ShowCatalogue();
}

void PrizeShopPanel::OnEnable()
{
    GameHall::HallView::PopupOpen = true;
}

void PrizeShopPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

void PrizeShopPanel::LoadPrizes()
{
    if (prizes.size() > 1)
        return;
    const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetServiceUrl());
    // A request already under way is left to finish; returning here also avoids showing the
    // waiting tip a second time.
    if (GamePlatform::HttpRequest::IsRunning(url, HallWeb::kPrizeListAction))
        return;
    const sr::Ref<sr::String> waiting = sr::String::New(std::u16string_view(kWaitingTip));
    TipPanel::Show(waiting.Get(), true, false, false, 0);
    // The callback captures this share of the cell and not the panel, which may be destroyed
    // before the reply comes.
    const std::shared_ptr<PrizeShopPanel*> live = m_Live;
    const std::shared_ptr<GamePlatform::HttpRequest> request =
        GamePlatform::HttpRequest::Get(url, [live](GamePlatform::HttpRequest& finished) { OnPrizeList(live, finished); });
    if (!request)
        return;
    // Keyed by its action: the form and the records share the address.
    request->set_Key(HallWeb::kPrizeListAction);
    request->AddParameter(HallWeb::kServiceActionParameter, HallWeb::kPrizeListAction);
    // Started last, once the key that IsRunning searches by and the action parameter are in place.
    request->StartThread();
}

std::vector<PrizeInfo> PrizeShopPanel::ParseList(std::u16string_view text)
{
    if (text.empty())
        throw std::invalid_argument("the reply is empty");
    const GamePlatform::JsonValue root = GamePlatform::JsonReader::Parse(text);
    std::vector<PrizeInfo> parsed;
    // An element that raises an exception discards the whole list, since the prizes read so far
    // exist only in the local vector.
    for (const GamePlatform::JsonValue& element : WebReplyReading::ListOf(root, HallWeb::kPrizeList))
    {
        PrizeInfo prize;
        prize.id = WebReplyReading::NumberOf<int64_t>(element, HallWeb::kPrizeId);
        prize.name = WebReplyReading::TextOf(element, HallWeb::kPrizeName);
        prize.pictureUrl = WebReplyReading::TextOf(element, HallWeb::kPrizePicture);
        // The reply's stock and limit land in valueA and valueB: "stock":5,"cost":10,"limit":1
        // gives valueA 5, cost 10, valueB 1.
        prize.valueA = WebReplyReading::NumberOf<int64_t>(element, HallWeb::kPrizeStock);
        prize.cost = WebReplyReading::NumberOf<int64_t>(element, HallWeb::kPrizeCost);
        prize.valueB = WebReplyReading::NumberOf<int64_t>(element, HallWeb::kPrizeLimit);
        parsed.push_back(std::move(prize));
    }
    return parsed;
}

void PrizeShopPanel::OnPrizeList(const std::shared_ptr<PrizeShopPanel*>& live, GamePlatform::HttpRequest& request)
{
    std::vector<PrizeInfo> parsed;
    bool failed = request.IsError;
    if (!failed)
    {
        GameCore::Log("prize list: " + request.get_Text(), kTag);
        // A parsing exception only sets the failed flag, so the main thread step below still runs
        // and takes down the waiting tip.
        try
        {
            parsed = ParseList(sr::Utf8ToUtf16(request.get_Text()));
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string("the prize list is unreadable: ") + error.what(), kTag);
            failed = true;
        }
    }
    // The call waits for the lambda to finish, which is what makes it valid to capture the local
    // list by reference.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live, failed, &parsed] {
        // The cell is read here, on the main thread where OnDestroy clears it, and not earlier on
        // the request's thread.
        PrizeShopPanel* self = *live;
        // Hidden before the failure tip, which uses the same TipPanel, and before the check for a
        // living shop, so the waiting tip goes even when the shop is gone.
        TipPanel::Hide();
        if (failed)
            ShowShopTip(kFailedTip);
        if (failed || !self || !KolviEngine::Object::IsTruthy(self))
            return;
        self->ShowPrizes(std::move(parsed));
    });
}

void PrizeShopPanel::ShowPrizes(std::vector<PrizeInfo> parsed)
{
    for (PrizeInfo& prize : parsed)
    {
        // Logged before the move, which takes the strings out of the prize.
        GameCore::Log("prize " + prize.ToText(), kTag);
        prizes.push_back(std::move(prize));
    }
    CreateTiles();
}

void PrizeShopPanel::CreateTiles()
{
    // Without a template or a container no tile can be made; the prizes stay stored all the same.
    if (tiles.empty() || !content)
        return;
    KolviEngine::GameObject* templateObject = tiles[0]->get_gameObject().Get();
    for (size_t i = 0; i < prizes.size(); ++i)
    {
        sr::Ref<PrizeItemView> tile;
        // The first prize takes the template itself and later ones get copies: two prizes leave
        // two children, the template and one copy.
        if (i < tiles.size())
            tile = tiles[i];
        else
            tile = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(templateObject)->GetOrAddComponent<PrizeItemView>();
        // Activated before SetPrize, which starts the picture's download only on an active tile.
        tile->get_gameObject()->SetActive(true);
        tile->get_transform()->SetParent(content.Get());
        // Set after the parent, so the tile ends at scale one whatever the change of parent did to
        // it.
        tile->get_transform()->set_localScale(KolviEngine::Vector3::get_one());
        tile->shop = this;
        tile->SetPrize(prizes[i]);
    }
}

void PrizeShopPanel::SetReturnAction(sr::Ref<KolviEngine::EngineAction<>> action)
{
    if (!returnButton)
        return;
    // The button carries one action at a time; if the old one stayed, Return on the form would
    // close the shop as well as show the catalogue.
    returnButton->get_onClick()->RemoveAllListeners();
    returnButton->get_onClick()->AddListener(action);
}

void PrizeShopPanel::ShowPage(bool catalogue, bool records, bool form)
{
    // The tabs are hidden only while the form is open, which leaves the return button as this
    // panel's way back from it.
    if (tabBar)
        tabBar->get_gameObject()->SetActive(!form);
    if (cataloguePage)
        cataloguePage->get_gameObject()->SetActive(catalogue);
    if (recordsPage)
        recordsPage->get_gameObject()->SetActive(records);
    if (exchangeForm)
        exchangeForm->get_gameObject()->SetActive(form);
}

void PrizeShopPanel::ShowCatalogue()
{
    // The tab of the page on show is disabled and the other enabled, so a tap always leads to a
    // different page.
    if (catalogueTab)
        catalogueTab->set_interactable(false);
    if (recordsTab)
        recordsTab->set_interactable(true);
    ShowPage(true, false, false);
    SetReturnAction(KolviEngine::EngineAction<>::Bind<&PrizeShopPanel::Close>(this));
}

void PrizeShopPanel::ShowRecords()
{
    if (catalogueTab)
        catalogueTab->set_interactable(true);
    if (recordsTab)
        recordsTab->set_interactable(false);
    ShowPage(false, true, false);
    // The records are reloaded at each visit, after their page has been activated.
    if (recordsPage)
        recordsPage->Reload();
    SetReturnAction(KolviEngine::EngineAction<>::Bind<&PrizeShopPanel::Close>(this));
}

void PrizeShopPanel::ShowExchangeForm(PrizeItemView* tile)
{
    ShowPage(false, false, true);
    if (exchangeForm)
        exchangeForm->SetPrize(tile);
    // Return goes back one step to the catalogue, and ShowCatalogue then puts Close on the button
    // again.
    SetReturnAction(KolviEngine::EngineAction<>::Bind<&PrizeShopPanel::ShowCatalogue>(this));
}

void PrizeShopPanel::RefreshPoints()
{
    // Reads the current user's balance at each call, so it has to be called again after the points
    // change.
    if (pointsText)
        pointsText->set_text(sr::String::FromUtf8(std::to_string(HallBalances::OfCurrentUser().points)).Get());
}

void PrizeShopPanel::Close()
{
    // Without a closer the panel is only deactivated, not destroyed: OnDisable clears the popup
    // flag, and the prizes and tiles are kept.
    if (const sr::Ref<ScaleOutCloser> closer = get_gameObject()->GetComponent<ScaleOutCloser>())
        closer->Close();
    else
        get_gameObject()->SetActive(false);
}
} // namespace GameHall::UI

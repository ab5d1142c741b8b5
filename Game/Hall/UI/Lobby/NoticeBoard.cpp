/*
 * Runs the notice board from request to rows. NoticePanel finds its children by name, posts for
 * the list when it wakes, and turns the reply into NoticeInfo records off the main thread; the
 * result crosses over through m_Live, which is emptied when the board is destroyed. BuildRows then
 * makes a NoticeItem for each record, and a tap travels back from the item to its owner with the
 * notice's id. The flags loaded and tipShown tie the reply to the panel's opening and closing: the
 * first decides between list and waiting tip, the second records that the board itself put the tip
 * up.
 */
#include "Game/Hall/UI/Lobby/NoticeBoard.h"

#include <algorithm>
#include <stdexcept>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/WebPicture.h"
#include "Game/Hall/UI/Lobby/WebReplyReading.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall::UI
{
using GamePlatform::JsonValue;
using KolviEngine::GameObject;
using KolviEngine::Transform;

KV_REFLECT(NoticeItem, kUiNamespace, "NoticeItem", GameCore::kGameAssembly)
{
    KV_F(titleText);
    KV_F(pictureImage);
    KV_F(owner);
    KV_F(initialised).Private();
    KV_M(OnClick);
}

// SetData calls this itself, so an item works however early it gets its data. The guard matters
// for the listener: added twice, one tap would be reported twice.
void NoticeItem::Init()
{
    if (initialised)
        return;
    initialised = true;
    Transform* own = get_transform().Get();
    if (const sr::Ref<Transform> title = TransformUtil::FindRequired(own, NoticeBoardNames::kRowTitle, NoticePanel::kTag))
        titleText = title->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<Transform> picture = TransformUtil::FindRequired(own, NoticeBoardNames::kRowPicture, NoticePanel::kTag))
        pictureImage = picture->GetComponent<KolviEngine::UI::RawImage>();
    // The row prefab need not carry a button, as one is added when it is missing.
    const sr::Ref<KolviEngine::UI::Button> button = get_gameObject()->GetOrAddComponent<KolviEngine::UI::Button>();
    button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&NoticeItem::OnClick>(this));
}

// Keeps its own copy of the notice, so the row does not depend on the panel's vector. A row whose
// title or picture child was not found simply goes without that part.
void NoticeItem::SetData(const NoticeInfo& notice)
{
    Init();
    info = notice;
    if (titleText)
        titleText->set_text(sr::String::New(info.title).Get());
    if (pictureImage)
        StartCoroutine(LoadWebPicture(info.pictureUrl, pictureImage, pictureImage->get_rectTransform(), NoticePanel::kTag));
}

// Passes only the id; the panel holds the text to show. An item without an owner ignores the tap.
void NoticeItem::OnClick()
{
    if (owner)
        owner->OnItemClick(info.id);
}

KV_REFLECT(NoticePanel, kUiNamespace, "NoticePanel", GameCore::kGameAssembly)
{
    KV_F(rowPrefab);
    KV_F(body);
    KV_F(listContent);
    KV_F(detailPane);
    KV_F(detailText);
    KV_F(backButton);
    KV_F(closeButton);
    KV_F(scrollRect);
    // The rows are a container of references and are made known through Trace, not as a KV_F field
    // like the single references above.
    b.Trace(&NoticePanel::rows);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowList);
    KV_M(Close);
}

// Returns the one shared source by reference, so assigning to it replaces the loader for every
// board woken afterwards. Awake reads it once, so a replacement must be in place before then.
NoticePanel::PrefabSource& NoticePanel::RowPrefabs()
{
    static PrefabSource source = [](const std::string& name) {
        return GameCore::ResourceLoader::get_Instance().LoadPrefabFromBundle(name, GameCore::BundleNames::kSharedBundleName);
    };
    return source;
}

// A missing row prefab is only logged: the list is still requested and kept, and BuildRows then
// makes no rows. Init comes before the request so that the list's parent is known when the reply
// arrives.
void NoticePanel::Awake()
{
    rowPrefab = RowPrefabs()(NoticeBoardNames::kRowName);
    if (!rowPrefab)
        GameCore::LogWithStack(std::string("no row prefab \"") + NoticeBoardNames::kRowName + "\" in " +
                                   GameCore::BundleNames::kSharedBundleName,
                               kTag);
    Init();
    RequestList();
}

// Empties the slot shared with a pending request, so a reply that comes later finds no board and
// is dropped.
void NoticePanel::OnDestroy()
{
    *m_Live = nullptr;
}

void NoticePanel::Init()
{
    if (initialised)
        return;
    // Set before the lookups, so a failed lookup is not tried again. Without the body nothing else
    // can be found; any other missing child leaves its own member null, and the code that uses it
    // checks for that.
    initialised = true;
    body = TransformUtil::FindRequired(get_transform().Get(), NoticeBoardNames::kBody, kTag);
    if (!body)
        return;
    if (const sr::Ref<Transform> content = TransformUtil::FindRequired(body.Get(), NoticeBoardNames::kListContent, kTag))
        listContent = sr::As<KolviEngine::RectTransform>(content.Get());
    if (const sr::Ref<Transform> detail = TransformUtil::FindRequired(body.Get(), NoticeBoardNames::kDetailPane, kTag))
    {
        detailPane = sr::As<KolviEngine::RectTransform>(detail.Get());
        if (const sr::Ref<Transform> text = TransformUtil::FindRequired(detail.Get(), NoticeBoardNames::kDetailText, kTag))
            detailText = text->GetComponent<KolviEngine::UI::Text>();
        if (const sr::Ref<Transform> back = TransformUtil::FindRequired(detail.Get(), NoticeBoardNames::kBackButton, kTag))
            backButton = back->GetComponent<KolviEngine::UI::Button>();
    }
    if (backButton)
    {
        backButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&NoticePanel::ShowList>(this));
        // The list is the first view, and there is nothing to go back to from it.
        backButton->get_gameObject()->SetActive(false);
    }
    if (const sr::Ref<Transform> close = TransformUtil::FindRequired(body.Get(), NoticeBoardNames::kCloseButton, kTag))
        closeButton = close->GetComponent<KolviEngine::UI::Button>();
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&NoticePanel::Close>(this));
    scrollRect = body->GetComponent<KolviEngine::UI::ScrollRect>();
}

// Takes the tip down only if this board raised it, so a tip shown by someone else stays.
// Deactivating the object then leads to OnDisable, which gives up the popup flag.
void NoticePanel::Close()
{
    if (tipShown)
    {
        TipPanel::Hide();
        tipShown = false;
    }
    get_gameObject()->SetActive(false);
}

void NoticePanel::RequestList()
{
    const ServiceUrls& urls = ServiceUrls::get_Instance();
    const std::string address = sr::Utf16ToUtf8(urls.GetNoticeListUrl() + HallWeb::kNoticeBoardQuery);
    GameCore::Log("notice list: " + address, kTag);
    loaded = false;
    // The callback captures the shared slot and not this, since the request may outlive the board.
    const std::shared_ptr<NoticePanel*> live = m_Live;
    const std::shared_ptr<GamePlatform::HttpRequest> request = GamePlatform::HttpRequest::Post(
        address, [live](GamePlatform::HttpRequest& finished) { OnReply(live, finished); });
    if (request)
        request->StartThread();
}

// A transport error and an unreadable reply take the same way out, through ShowFailure. The
// parser's exceptions are caught here so that none leaves the request's callback.
void NoticePanel::OnReply(const std::shared_ptr<NoticePanel*>& live, GamePlatform::HttpRequest& request)
{
    std::vector<NoticeInfo> parsed;
    bool failed = request.IsError;
    if (!failed)
    {
        const std::u16string text = sr::Utf8ToUtf16(request.get_Text());
        GameCore::Log("notices: " + request.get_Text(), kTag);
        try
        {
            parsed = ParseList(text);
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string("the notice list is unreadable: ") + error.what(), kTag);
            failed = true;
        }
    }
    // Capturing parsed by reference is sound only because this call waits: the local vector lives
    // until the main thread has moved it out. The slot is read inside the lambda, on the main
    // thread, where the board clears it.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live, failed, &parsed] {
        NoticePanel* self = *live;
        if (!self || !KolviEngine::Object::IsTruthy(self))
            return;
        if (failed)
        {
            self->ShowFailure();
            return;
        }
        self->ShowNotices(std::move(parsed));
    });
}

// The list counts as loaded before any row is built, and also when it holds no notices: the next
// opening then shows an empty list and no waiting tip.
void NoticePanel::ShowNotices(std::vector<NoticeInfo> parsed)
{
    notices = std::move(parsed);
    loaded = true;
    BuildRows();
}

// Leaves loaded false, since no list was kept.
void NoticePanel::ShowFailure()
{
    // Whoever opened the board must not be left under the busy tip.
    TipPanel::Hide();
    tipShown = false;
    const sr::Ref<sr::String> tip = sr::String::New(std::u16string_view(kFailedTip));
    TipPanel::ShowFor(tip.Get(), kFailedTipSeconds);
}

std::vector<NoticeInfo> NoticePanel::ParseList(std::u16string_view text)
{
    if (text.empty())
        throw std::invalid_argument("the reply is empty");
    const JsonValue root = GamePlatform::JsonReader::Parse(text);
    std::vector<NoticeInfo> parsed;
    for (const JsonValue& element : WebReplyReading::ListOf(root, HallWeb::kNoticeList))
    {
        NoticeInfo notice;
        notice.id = WebReplyReading::NumberInText<int32_t>(element, HallWeb::kNoticeId);
        notice.title = WebReplyReading::TextOf(element, HallWeb::kNoticeTitle);
        notice.content = WebReplyReading::TextOf(element, HallWeb::kNoticeContent);
        notice.pictureUrl = WebReplyReading::TextOf(element, HallWeb::kNoticePicture);
        parsed.push_back(std::move(notice));
    }
    // A stable sort keeps notices with equal ids in the order of the reply: ids 5, 2, 5 become 2,
    // then the first 5, then the second.
    std::stable_sort(parsed.begin(), parsed.end(), [](const NoticeInfo& a, const NoticeInfo& b) { return a.id < b.id; });
    return parsed;
}

void NoticePanel::OnEnable()
{
    // The full name matters: inside GameHall::UI a bare HallView is looked up in that namespace
    // first, and two HallView headers are included here.
    GameHall::HallView::PopupOpen = true;
    if (loaded)
    {
        ShowList();
        return;
    }
    const sr::Ref<sr::String> waiting = sr::String::New(std::u16string_view(kWaitingTip));
    TipPanel::Show(waiting.Get(), true, false, false, 0);
    // Remembered so that Close, ShowList or BuildRows, whichever runs first, takes the tip down
    // once.
    tipShown = true;
}

void NoticePanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

void NoticePanel::ShowList()
{
    if (tipShown)
    {
        TipPanel::Hide();
        tipShown = false;
    }
    if (backButton)
        backButton->get_gameObject()->SetActive(false);
    if (detailPane)
        detailPane->get_gameObject()->SetActive(false);
    if (listContent)
        listContent->get_gameObject()->SetActive(true);
    // The scroll view must be pointed at the list, or dragging would move whatever content it was
    // given before.
    if (scrollRect)
        scrollRect->set_content(listContent);
}

void NoticePanel::SetDetailText(sr::String* text)
{
    if (detailText)
        detailText->set_text(text);
}

void NoticePanel::BuildRows()
{
    // Done before the early return below, so a board without a prefab or a list parent does not
    // stay under the waiting tip.
    if (tipShown)
    {
        TipPanel::Hide();
        tipShown = false;
    }
    if (!rowPrefab || !listContent)
        return;
    for (const NoticeInfo& notice : notices)
    {
        const sr::Ref<GameObject> row = KolviEngine::Object::Instantiate<GameObject>(rowPrefab.Get());
        const sr::Ref<Transform> transform = row->get_transform();
        transform->SetParent(listContent.Get());
        // Follows SetParent because the local values are relative to the parent the row has just
        // been given.
        GamePlatform::PlatformUtil::ResetLocalTransform(transform.Get());
        row->SetActive(true);
        const sr::Ref<NoticeItem> item = row->AddComponent<NoticeItem>();
        // The owner is set before the data, so the row can already report a tap when its picture
        // starts loading.
        item->owner = this;
        item->SetData(notice);
        rows.push_back(item);
    }
}

// Searches by id and takes the first match. An id that is not in the list is logged and opens
// nothing.
void NoticePanel::OnItemClick(int32_t id)
{
    const auto found = std::find_if(notices.begin(), notices.end(), [id](const NoticeInfo& n) { return n.id == id; });
    if (found == notices.end())
    {
        GameCore::LogWithStack("no notice with the id " + std::to_string(id), kTag);
        return;
    }
    // Its buttons only close it.
    MessageBox::ShowShared(sr::String::New(found->content).Get(), nullptr, nullptr, false);
}

void NoticePanel::OpenWebPage()
{
    // Does nothing unless the lobby's view exists.
    if (HallView::get_Instance())
        HallView::OpenHomePage();
}
} // namespace GameHall::UI

/*
 * Shows the lobby's stored notices in a popup whose single scroll view switches between a list of
 * rows and the text of one notice. Awake finds the widgets and loads the row prefab; each enabling
 * then grows the body, returns to the list face and raises the shared PopupOpen flag, and the
 * first one also builds the rows. ShowNotice reads its text from the store by id and not from the
 * row. Close only starts the shrinking: the object is deactivated when the tween ends, and that
 * lowers the flag.
 */
#include "Game/Hall/UI/Lobby/NoticeListPanel.h"

#include <string>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/LobbyWidgets.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Host/Tween/Tween.h"
#include "UI/Graphics/Image.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::Transform;

// A missing child gives null, just as a child without the component does, so callers need only one
// check.
template<class T>
sr::Ref<T> ComponentAt(Transform* parent, const char* path)
{
    const sr::Ref<Transform> child = TransformUtil::FindRequired(parent, path, NoticeListPanel::kTag);
    return child ? child->GetComponent<T>() : nullptr;
}
} // namespace

// OnClosed is private; the header's friend declaration for the class builder is what lets it be
// listed here.
KV_REFLECT(NoticeListPanel, kUiNamespace, "NoticeListPanel", GameCore::kGameAssembly)
{
    KV_F(rowPrefab);
    KV_F(listRoot);
    KV_F(listContent);
    KV_F(detailArea);
    KV_F(scroll);
    KV_F(detailText);
    KV_F(backButton);
    KV_F(body);
    KV_F(initialised);
    KV_F(built);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowNotice);
    KV_M(ShowList);
    KV_M(Close);
    KV_M(OnLinkTapped);
    KV_M(OnClosed);
}

// Without the prefab the popup still opens, but BuildList makes no rows.
void NoticeListPanel::Awake()
{
    FindWidgets();
    rowPrefab = KolviEngine::Resources::Load<GameObject>(sr::String::FromUtf8(Names::kNoticeRowPrefab).Get());
    if (!rowPrefab)
        GameCore::LogWithStack(std::string("no row prefab \"") + Names::kNoticeRowPrefab + "\"", kTag);
}

void NoticeListPanel::FindWidgets()
{
    // A second pass would add the button listeners again, and one tap would then run them twice.
    if (initialised)
        return;
    Transform* transform = get_transform().Get();
    body = TransformUtil::FindRequired(transform, Names::kNoticeListBody, kTag);
    listRoot = TransformUtil::FindRequired(transform, Names::kNoticeListRoot, kTag);
    // The list's parts hang below this root, so nothing further is looked up without it, and
    // initialised stays false.
    if (!listRoot)
        return;
    if (const sr::Ref<Transform> content = TransformUtil::FindRequired(listRoot.Get(), Names::kNoticeListContent, kTag))
        listContent = sr::As<KolviEngine::RectTransform>(content.Get());
    // The detail area is reached through its Image, so a child without one does not count as a
    // detail area.
    if (const sr::Ref<KolviEngine::UI::Image> detail = ComponentAt<KolviEngine::UI::Image>(listRoot.Get(), Names::kNoticeListDetail))
        detailArea = sr::As<KolviEngine::RectTransform>(detail->get_transform().Get());
    if (detailArea)
        detailText = ComponentAt<KolviEngine::UI::Text>(detailArea.Get(), Names::kNoticeListDetailText);
    backButton = ComponentAt<KolviEngine::UI::Button>(transform, Names::kNoticeListBackButton);
    if (backButton)
    {
        backButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&NoticeListPanel::ShowList>(this));
        backButton->get_gameObject()->SetActive(false);
    }
    if (const sr::Ref<KolviEngine::UI::Button> close = ComponentAt<KolviEngine::UI::Button>(transform, Names::kNoticeListCloseButton))
        close->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&NoticeListPanel::Close>(this));
    scroll = listRoot->GetComponent<KolviEngine::UI::ScrollRect>();
    // All links share one handler, which ignores the link that was tapped.
    if (const sr::Ref<Transform> links = TransformUtil::FindRequired(transform, Names::kNoticeListLinks, kTag))
        for (int32_t index = 0; index < links->get_childCount(); ++index)
        {
            const sr::Ref<GameCore::PointerEventRelay> relay =
                GameCore::ComponentUtil::GetOrAddComponent(links->GetChild(index)->get_gameObject().Get());
            relay->Callback(GameCore::PointerEventRelay::Click) =
                GameCore::ObjectCallback::Bind<&NoticeListPanel::OnLinkTapped>(this);
        }
    initialised = true;
}

// The tween starts from the body's present scale. After Close that is zero, so a reopened popup
// grows from nothing.
void NoticeListPanel::OnEnable()
{
    if (body)
        Tweening::DOScale(body.Get(), KolviEngine::Vector3::get_one(), kTweenSeconds);
    ShowList();
    // The full qualification matters: this is the static flag of GameHall::HallView, while plain
    // HallView in this namespace is the view that holds the notice store.
    GameHall::HallView::PopupOpen = true;
    // The rows are made once per panel, so notices stored later get no row.
    if (!built)
    {
        BuildList();
        built = true;
    }
}

void NoticeListPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

// Places the rows downwards from 180 in steps of 100: 180, 80, -20 and so on, in the store's
// order.
void NoticeListPanel::BuildList()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<NoticeStore> store = view ? view->get_NoticeStore() : nullptr;
    if (!store || !rowPrefab || !listContent)
        return;
    float y = kFirstRowY;
    for (const NoticeEntry& entry : store->Entries())
    {
        const sr::Ref<GameObject> row = KolviEngine::Object::Instantiate<GameObject>(rowPrefab.Get());
        const sr::Ref<Transform> transform = row->get_transform();
        transform->SetParent(listContent.Get());
        // The reset follows the parenting, so that it applies relative to the list, and precedes
        // the position, which it would otherwise wipe out.
        GamePlatform::PlatformUtil::ResetLocalTransform(transform.Get());
        transform->set_localPosition(KolviEngine::Vector3(0, y, 0));
        const sr::Ref<NoticeListItem> item = row->AddComponent<NoticeListItem>();
        item->owner = this;
        item->Bind(entry);
        y -= kRowStep;
    }
}

// The scroll view's content has to change together with the visible face, or dragging would move
// the hidden one.
void NoticeListPanel::ShowList()
{
    if (backButton)
        backButton->get_gameObject()->SetActive(false);
    if (detailArea)
        detailArea->get_gameObject()->SetActive(false);
    if (listContent)
        listContent->get_gameObject()->SetActive(true);
    if (scroll)
        scroll->set_content(listContent);
}

void NoticeListPanel::ShowNotice(int64_t id)
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<NoticeStore> store = view ? view->get_NoticeStore() : nullptr;
    const std::optional<NoticeEntry> entry = store ? store->Find(id) : std::nullopt;
    // The check comes before any widget is touched, so an unknown id leaves the present face as it
    // was.
    if (!entry)
    {
        GameCore::LogWithStack("no notice with the id " + std::to_string(id), kTag);
        return;
    }
    if (detailText)
        detailText->set_text(sr::String::New(entry->content).Get());
    if (backButton)
        backButton->get_gameObject()->SetActive(true);
    if (detailArea)
        detailArea->get_gameObject()->SetActive(true);
    if (listContent)
        listContent->get_gameObject()->SetActive(false);
    if (scroll)
        scroll->set_content(detailArea);
}

// The object stays active for the half second of the tween, and PopupOpen stays true with it.
// Without a body there is nothing to shrink, and the popup closes at once.
void NoticeListPanel::Close()
{
    if (!body)
    {
        OnClosed();
        return;
    }
    Tweening::DOScale(body.Get(), KolviEngine::Vector3::get_zero(), kTweenSeconds)
        ->OnComplete(Tweening::TweenCallback::Bind<&NoticeListPanel::OnClosed>(this));
}

// Deactivating the object runs OnDisable, which clears PopupOpen.
void NoticeListPanel::OnClosed()
{
    get_gameObject()->SetActive(false);
}

void NoticeListPanel::OnLinkTapped(sr::Ref<GameObject>)
{
    if (HallView::get_Instance())
        HallView::OpenHomePage();
}
} // namespace GameHall::UI

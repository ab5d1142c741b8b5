/*
 * Carries a coin purchase from the choice of channel to the confirmed payment. The panel keeps the
 * chosen channel and product as its own state, and the later steps read them there. A channel
 * button finds the live panel through a static reference; buying then goes straight to the native
 * kit, to a web page, or through an order request whose reply leads to the native kit. The native
 * side comes back through callbacks handed to the bridge on waking. Reply handlers parse first,
 * then switch to the main thread before they touch the panel's state or its widgets.
 */
#include "Game/Hall/UI/Lobby/PayPanel.h"

#include <algorithm>
#include <stdexcept>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/EnumTextCache.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
namespace
{
using GamePlatform::JsonValue;

// Built on first use. The reference may outlive the engine object it names, so other code goes
// through get_Instance, which tests for that.
sr::StaticRef<PayPanel>& LivePayPanel()
{
    static sr::StaticRef<PayPanel> instance;
    return instance;
}

// A value put into an address: escaped, so no text can add or change a parameter.
std::u16string EscapedValue(std::u16string_view text)
{
    const sr::Ref<sr::String> plain = sr::String::New(text);
    return std::u16string(KolviEngine::WWW::EscapeURL(plain.Get())->View());
}
// The UTF-8 form of the same escaping, for request parameters, which are added as narrow strings.
std::string EscapedUtf8(std::u16string_view text)
{
    return sr::Utf16ToUtf8(EscapedValue(text));
}

// Empty when no user data is loaded or the user has no account name, so an address can still be
// built.
std::u16string PayAccount()
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    const sr::Ref<sr::String> account = user ? user->get_AccountName() : nullptr;
    return account ? std::u16string(account->View()) : std::u16string();
}

// Widening char by char is enough here because std::to_string yields only ASCII digits and a minus
// sign: -250 becomes u"-250".
std::u16string DecimalText(int64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// The reply as a JSON object; anything else raises.
JsonValue PayReplyObject(GamePlatform::HttpRequest& request)
{
    const std::string text = request.get_Text();
    GameCore::Log("payment reply: " + text, PayPanel::kTag);
    JsonValue reply = GamePlatform::JsonReader::Parse(std::u16string_view(sr::Utf8ToUtf16(text)));
    if (!reply.Is<GamePlatform::JsonObject>())
        throw std::invalid_argument("the payment reply is no JSON object");
    // Returned by value and owned by the caller. Text views and pointers taken from its members
    // are valid only while the caller keeps this object.
    return reply;
}

// The result refers into `object` and must not outlive it. A missing key raises; the reply
// handlers call this inside their try block, so an incomplete reply ends up there as an unread
// one.
const JsonValue& PayMember(const JsonValue& object, const char16_t* key)
{
    const JsonValue* member = object.Find(key);
    if (!member)
        throw std::invalid_argument("the payment reply has no " + sr::Utf16ToUtf8(key));
    return *member;
}

// Writes to the engine's error log. The order and status steps also pass it the address they are
// about to request, so a line from here does not by itself mean a failure.
void LogPayError(std::u16string_view text)
{
    const sr::Ref<sr::String> line = sr::String::New(text);
    KolviEngine::Debug::LogError(line.Get());
}
} // namespace

// With the default list {1, 0, 2}, channel 2 is found and channel 4 (the App Store) is not.
bool PayChannelList::Contains(int32_t channel) const
{
    return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

KV_REFLECT(PayCardPage, kUiNamespace, "PayCardPage", GameCore::kGameAssembly) {}

KV_REFLECT(PayChannelButton, kUiNamespace, "PayChannelButton", GameCore::kGameAssembly)
{
    KV_F(channel);
    KV_M(Start);
    KV_M(OnClick);
}

// Relies on `channel` having been set by the panel right after it added this component. Left at
// its default, the button would count as channel 0.
void PayChannelButton::Start()
{
    if (!PayChannelList::get_Instance().Contains(channel))
        get_gameObject()->SetActive(false);
    // The listener is added to a hidden button as well, since hiding it does not end the method.
    if (const sr::Ref<KolviEngine::UI::Button> button = GetComponent<KolviEngine::UI::Button>())
        button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&PayChannelButton::OnClick>(this));
}

// With no live panel the tap does nothing.
void PayChannelButton::OnClick()
{
    if (const sr::Ref<PayPanel> panel = PayPanel::get_Instance())
        panel->SelectChannel(channel);
}

KV_REFLECT(PayPanel, kUiNamespace, "PayPanel", GameCore::kGameAssembly)
{
    KV_F(channel).Private();
    KV_F(shop).Private();
    KV_F(channelPage).Private();
    KV_F(goldText).Private();
    KV_F(noticeText).Private();
    KV_F(backButton).Private();
    KV_F(root).Private();
    KV_F(cardPage).Private();
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Close);
    KV_M(OnClosed);
    KV_M(ShowChannelPage);
    KV_M(ShowProductPage);
    KV_M(RefreshGold);
}

// Gives null both before the first panel wakes and after the last one was destroyed, so callers
// need a single null test.
sr::Ref<PayPanel> PayPanel::get_Instance()
{
    PayPanel* panel = LivePayPanel().Get();
    return KolviEngine::Object::IsTruthy(panel) ? sr::Ref<PayPanel>(panel) : nullptr;
}

void PayPanel::Awake()
{
    // The most recently woken panel takes the place of any earlier one.
    LivePayPanel() = sr::Ref<PayPanel>(this);
    KolviEngine::Transform* own = get_transform().Get();
    root = TransformUtil::FindRequired(own, Names::kPayBody, kTag);
    channelPage = TransformUtil::FindRequired(own, Names::kPayChannelPage, kTag);
    // The prefab holds widgets only: the dialog's own behaviours are added here (kept when there).
    if (const sr::Ref<KolviEngine::Transform> shopObject = TransformUtil::FindRequired(own, Names::kPayShop, kTag))
        shop = shopObject->get_gameObject()->GetOrAddComponent<ShopPanel>();
    // The position in kPayChannelButtons is the channel value itself: the button at index 2
    // selects channel 2, the point card. Reordering that table would make buttons select other
    // channels.
    for (int32_t value = 0; value < int32_t(std::size(Names::kPayChannelButtons)); ++value)
        if (const sr::Ref<KolviEngine::Transform> button =
                TransformUtil::FindRequired(own, Names::kPayChannelButtons[value], kTag))
            button->get_gameObject()->GetOrAddComponent<PayChannelButton>()->channel = value;
    if (const sr::Ref<KolviEngine::Transform> gold = TransformUtil::FindRequired(own, Names::kPayGold, kTag))
        goldText = gold->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<KolviEngine::Transform> back = TransformUtil::FindRequired(own, Names::kPayBackButton, kTag))
        backButton = back->GetComponent<KolviEngine::UI::Button>();
    if (const sr::Ref<KolviEngine::Transform> notice = TransformUtil::FindRequired(own, Names::kPayNotice, kTag))
        noticeText = notice->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<KolviEngine::Transform> card = TransformUtil::FindRequired(own, Names::kPayCardPage, kTag))
        cardPage = card->get_gameObject()->GetOrAddComponent<PayCardPage>();
    // The callbacks capture no panel. They look up the live one when called, so a payment reported
    // after the panel was destroyed is logged instead of reaching a dead object, and installing
    // them again for a new panel changes nothing in how they work.
    GamePlatform::NativeBridge::SetHall({
        [] { return sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetPayNotifyUrl()); },
        [](const std::u16string& order, const std::u16string& productCode, const std::u16string& receipt) {
            if (const sr::Ref<PayPanel> panel = get_Instance())
                panel->ConfirmPayment(order, productCode, receipt);
            else
                GameCore::LogWithStack("no payment panel confirms the payment", kTag);
        },
        [](const std::u16string& text, bool busy, bool autoHide, bool passTouches, float seconds) {
            const sr::Ref<sr::String> tip = sr::String::New(text);
            TipPanel::Show(tip.Get(), busy, autoHide, passTouches, seconds);
        },
    });
}

// The one list of events the panel listens to. OnEnable adds and OnDisable removes by walking it,
// so an event added here is registered and released as a pair.
template<class Visit>
void PayPanel::ForEachListener(Visit visit)
{
    visit(GameCore::EventId::FeatureResultA, GameCore::EventCallback::Bind<&PayPanel::RefreshGold>(this));
}

void PayPanel::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Shown at once, because the listener reports only balance changes that come later.
    ShowGold();
    ShowChannelPage();
    GameHall::HallView::PopupOpen = true;
    if (root)
    {
        // A tween left over from Close would keep pulling the scale towards 0 and could end in
        // OnClosed, deactivating the panel that is just opening.
        Tweening::DOKill(root.Get());
        Tweening::DOScale(root.Get(), 1, kTweenSeconds);
    }
}

void PayPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void PayPanel::Close()
{
    if (!root)
        return;
    // Stops an opening tween that has not finished, so that only the closing one drives the scale.
    Tweening::DOKill(root.Get());
    Tweening::DOScale(root.Get(), 0, kTweenSeconds)->OnComplete(Tweening::TweenCallback::Bind<&PayPanel::OnClosed>(this));
}

// Deactivation waits for the tween's end. It also brings on OnDisable, so the popup flag and the
// event listeners stay in force while the body is still shrinking.
void PayPanel::OnClosed()
{
    get_gameObject()->SetActive(false);
}

// The event is only a signal; the balance is read from the user data, not from the event.
void PayPanel::RefreshGold(sr::Ref<GameCore::GameEvent>)
{
    ShowGold();
}

// Without user data the label keeps its present text.
void PayPanel::ShowGold()
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (goldText && user)
        goldText->set_text(sr::String::New(DecimalText(user->get_Balance())).Get());
}

// Bind takes the method as a template argument, so a pointer known only at run time has to be
// matched against the known cases. Anything other than Close is bound to ShowChannelPage; a third
// action would need a branch of its own.
void PayPanel::SetBackAction(void (PayPanel::*action)())
{
    if (!backButton)
        return;
    const auto click = backButton->get_onClick();
    // Without this each page change would add one more listener, and a single tap would run them
    // all.
    click->RemoveAllListeners();
    if (action == &PayPanel::Close)
        click->AddListener(KolviEngine::EngineAction<>::Bind<&PayPanel::Close>(this));
    else
        click->AddListener(KolviEngine::EngineAction<>::Bind<&PayPanel::ShowChannelPage>(this));
}

// A choice of one needs no page: an offer of just {4} goes straight to the products. The default
// {1, 0, 2} shows the channel page, and an empty offer shows that page with the notice on it.
void PayPanel::ShowChannelPage()
{
    const std::vector<int32_t>& offered = PayChannelList::get_Instance().Channels();
    if (offered.size() == 1 && offered[0] == PayChannelList::kAppStore)
    {
        // Set before ShowProductPage, which reads it to decide the back button. With another value
        // there, back would lead to ShowChannelPage, which would return straight to the products.
        channel = PayChannelList::kAppStore;
        SetBackAction(&PayPanel::Close);
        ShowProductPage();
        return;
    }
    if (shop)
        shop->get_gameObject()->SetActive(false);
    if (channelPage)
        channelPage->get_gameObject()->SetActive(true);
    if (cardPage)
        cardPage->get_gameObject()->SetActive(false);
    SetBackAction(&PayPanel::Close);
    if (noticeText)
    {
        noticeText->get_gameObject()->SetActive(offered.empty());
        if (offered.empty())
            noticeText->set_text(sr::String::New(noChannelText).Get());
    }
}

// Stores the value without checking it against the offered list; the buttons of channels not
// offered are hidden instead. Channel 2 opens the card page, other values the products.
void PayPanel::SelectChannel(int32_t value)
{
    channel = value;
    if (value == int32_t(GameCore::PayChannel::PointCard))
        ShowCardPage();
    else
        ShowProductPage();
}

void PayPanel::ShowProductPage()
{
    if (channelPage)
        channelPage->get_gameObject()->SetActive(false);
    if (shop)
        shop->get_gameObject()->SetActive(true);
    if (cardPage)
        cardPage->get_gameObject()->SetActive(false);
    // Reloaded on every visit, after the shop has been made active.
    if (shop)
        shop->Reload();
    // For the App Store the button keeps the action it already has, which ShowChannelPage set to
    // Close.
    if (channel != PayChannelList::kAppStore)
        SetBackAction(&PayPanel::ShowChannelPage);
}

void PayPanel::ShowCardPage()
{
    if (channelPage)
        channelPage->get_gameObject()->SetActive(false);
    if (shop)
        shop->get_gameObject()->SetActive(false);
    if (cardPage)
        cardPage->get_gameObject()->SetActive(true);
}

void PayPanel::Buy(const ProductInfo& chosen)
{
    // A copy, because the order's reply arrives later and takes the product code and price from
    // here.
    product = chosen;
    if (channel == PayChannelList::kAppStore)
        StartNativePayment(channel, u"", product.productCode, product.price);
    else if (GamePlatform::PlatformUtil::IsEditor() || GamePlatform::PlatformUtil::IsWindowsPlayer())
        OpenWebPayment();
    else
    {
        // The flags mean busy, hiding by itself and not letting touches through, so the shop is
        // covered for at most kTipSeconds while the order is requested.
        const sr::Ref<sr::String> waiting = sr::String::New(std::u16string_view(kOrderWaitingTip));
        TipPanel::Show(waiting.Get(), true, true, false, kTipSeconds);
        CreateOrder();
    }
    GameCore::GameSoundManager::PlayCommonEffect();
}

// The captured reference keeps the object's memory valid until the callback is released, but does
// not stop the engine from destroying the panel. That is why the handlers still test IsTruthy on
// the main thread.
GamePlatform::HttpCallback PayPanel::Handler(void (PayPanel::*handler)(GamePlatform::HttpRequest&))
{
    const sr::Ref<PayPanel> self(this);
    return [self, handler](GamePlatform::HttpRequest& finished) { ((*self).*handler)(finished); };
}

void PayPanel::CreateOrder()
{
    const sr::Ref<sr::String> channelText =
        EnumTextCache::GetText(sr::BoxValue(GameCore::PayChannel(channel)).Get());
    // Values fill the template by position, so their order here has to match its placeholders.
    // Each is escaped on its own, before the address is put together.
    const std::u16string address =
        ServiceUrls::get_Instance().GetPayUrl() +
        std::u16string(sr::Format(HallWeb::kOrderTemplate, EscapedValue(HallWeb::kOrderText), EscapedValue(PayAccount()),
                                  EscapedValue(PriceText(product.price)), EscapedValue(DecimalText(product.productId)),
                                  EscapedValue(std::u16string(channelText->View()) + HallWeb::kOrderChannelSuffix),
                                  EscapedValue(DecimalText(product.kind)))
                           ->View());
    LogPayError(address);
    // An order of the same address still running answers this one too.
    if (const auto request = GamePlatform::HttpRequest::Post(sr::Utf16ToUtf8(address), Handler(&PayPanel::OnOrderCreated)))
        request->StartThread();
}

void PayPanel::OnOrderCreated(GamePlatform::HttpRequest& request)
{
    // Stays empty on every failure path, and that emptiness is what tells the main thread to show
    // the failure tip.
    std::u16string order;
    if (request.IsError)
        GameCore::LogWithStack(sr::Utf16ToUtf8(kOrderFailedLog), kTag);
    else
    {
        try
        {
            const JsonValue reply = PayReplyObject(request);
            const std::optional<std::u16string_view> status = PayMember(reply, HallWeb::kPayStatus).AsText();
            // The message is not used; the call only demands that the member exists, and raises
            // when it does not.
            PayMember(reply, HallWeb::kPayMessage);
            const std::optional<std::u16string_view> number = PayMember(reply, HallWeb::kPayOrderNumber).AsText();
            // The status is compared as text here, unlike the confirmation's, which is a number.
            // The order number is copied because the view points into `reply`, which ends with
            // this block.
            if (status && *status == sr::Utf8ToUtf16(HallWeb::kPaySuccessText) && number && !number->empty())
                order = *number;
            else
                GameCore::LogWithStack(sr::Utf16ToUtf8(kOrderFailedLog), kTag);
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string(error.what()) + " | the order reply was not read", kTag);
        }
    }
    const sr::Ref<PayPanel> self(this);
    // `channel` and `product` are read inside the call, on the thread where SelectChannel and Buy
    // write them.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([self, order] {
        // A panel destroyed meanwhile takes nothing.
        if (!KolviEngine::Object::IsTruthy(self.Get()))
            return;
        if (!order.empty())
            self->StartNativePayment(self->channel, order, self->product.productCode, self->product.price);
        else
        {
            // Takes down the waiting tip before the failure is shown.
            TipPanel::Hide();
            ShowPlainTip(kOrderFailedTip, kOrderFailedSeconds);
        }
    });
}

// Main thread. The App Store arrives here with an empty order number, the other channels with the
// one the web service gave.
void PayPanel::StartNativePayment(int32_t channelValue, const std::u16string& orderNumber,
                                  const std::u16string& productCode, double price)
{
    ShowPlainTip(kPayingTip, kPayingSeconds);
    // A channel other than the three below leaves the notify path as it was.
    const auto payChannel = GameCore::PayChannel(channelValue);
    if (payChannel == GameCore::PayChannel::Alipay)
        ServiceUrls::PayNotifyPath = HallWeb::kPayNotifyPaths[0];
    else if (payChannel == GameCore::PayChannel::WeChat)
        ServiceUrls::PayNotifyPath = HallWeb::kPayNotifyPaths[1];
    else if (payChannel == GameCore::PayChannel::DinPay)
        ServiceUrls::PayNotifyPath = HallWeb::kPayNotifyPaths[2];
    // A channel without a native payment type starts nothing here.
    if (const std::optional<int32_t> type = GameCore::NativePaymentType(payChannel))
        GamePlatform::NativeBridge::get_Instance()->Pay(*type, orderNumber, productCode, float(price));
}

// The App Store's payment is proved by its receipt, the others' by asking for the state of their
// order. Both replies end in OnPaymentConfirmed.
void PayPanel::ConfirmPayment(const std::u16string& orderNumber, const std::u16string& productCode,
                              const std::u16string& receipt)
{
    if (channel == PayChannelList::kAppStore)
        VerifyReceipt(orderNumber, productCode, receipt);
    else
        QueryOrder(orderNumber);
}

void PayPanel::VerifyReceipt(const std::u16string& orderNumber, const std::u16string& productCode,
                             const std::u16string& receipt)
{
    const std::string address = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetPayUrl());
    // A check still running answers this one too; the request's own test covers unkeyed requests only.
    if (GamePlatform::HttpRequest::IsRunning(address, HallWeb::kVerifyAction))
        return;
    const auto request = GamePlatform::HttpRequest::Get(address, Handler(&PayPanel::OnPaymentConfirmed));
    if (!request)
        return;
    // The key the running test above looks for; it has to be in place before the thread starts, or
    // a second check would not notice this one.
    request->set_Key(HallWeb::kVerifyAction);
    // Values escaped: a receipt's "+" and "/" reach the server as they are. Never logged.
    request->AddParameter(HallWeb::kVerifyActionParameter, HallWeb::kVerifyAction);
    request->AddParameter(HallWeb::kVerifyAccountParameter, EscapedUtf8(PayAccount()));
    request->AddParameter(HallWeb::kVerifyReceiptParameter, EscapedUtf8(receipt));
    request->AddParameter(HallWeb::kVerifyOrderParameter, EscapedUtf8(orderNumber));
    // The price is looked up by the reported product code rather than taken from the product last
    // bought. Without a shop it is sent empty.
    request->AddParameter(HallWeb::kVerifyPriceParameter, EscapedUtf8(shop ? shop->GetPriceText(productCode) : u""));
    request->AddParameter(HallWeb::kVerifyEmptyParameter, "");
    request->AddParameter(HallWeb::kVerifyProductParameter, EscapedUtf8(productCode));
    request->AddParameter(HallWeb::kVerifySuccessParameter, HallWeb::kPaySuccessText);
    request->StartThread();
}

void PayPanel::QueryOrder(const std::u16string& orderNumber)
{
    const std::u16string address =
        ServiceUrls::get_Instance().GetPayUrl() +
        std::u16string(sr::Format(HallWeb::kStatusTemplate, EscapedValue(HallWeb::kStatusText), EscapedValue(orderNumber))->View());
    LogPayError(address);
    if (const auto request = GamePlatform::HttpRequest::Post(sr::Utf16ToUtf8(address), Handler(&PayPanel::OnPaymentConfirmed)))
        request->StartThread();
}

void PayPanel::OnPaymentConfirmed(GamePlatform::HttpRequest& request)
{
    // The starting value covers a failed request and also a reply that cannot be read, since an
    // exception leaves it unchanged. Only a numeric status replaces it: 1 gives the success tip,
    // any other number the failure tip.
    const char16_t* tip = kNetworkErrorTip;
    if (!request.IsError)
    {
        try
        {
            // The reply is held here: the status points into it.
            const JsonValue reply = PayReplyObject(request);
            const int64_t* status = PayMember(reply, HallWeb::kPayStatus).As<int64_t>();
            if (!status)
                throw std::invalid_argument("the confirmation's status is no number");
            tip = *status == kPaidStatus ? kPaySucceededTip : kPayFailedTip;
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string(error.what()) + " | the confirmation was not read", kTag);
        }
    }
    // The bank query sends on the hall client, which belongs to the main thread.
    const sr::Ref<PayPanel> self(this);
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([self, tip] {
        if (!KolviEngine::Object::IsTruthy(self.Get()))
            return;
        ShowPlainTip(tip, kTipSeconds);
        // Compares pointers, not characters. This works because `tip` was assigned from the same
        // constant; a copy of the text would not match.
        if (tip == kPaySucceededTip)
            BankService::get_Instance().RequestInfo();
    });
}

// The editor and Windows path. It requests no order number and waits for no reply: the purchase
// goes on in the page that is opened.
void PayPanel::OpenWebPayment()
{
    // Alipay uses entry 0 of the channel texts and every other channel entry 1.
    const std::u16string address(
        sr::Format(HallWeb::kWebPayTemplate, ServiceUrls::get_Instance().Text2,
                   std::u16string(HallWeb::kWebPayChannelTexts[channel == int32_t(GameCore::PayChannel::Alipay) ? 0 : 1]),
                   EscapedValue(PayAccount()), PriceText(product.price))
            ->View());
    GameCore::Log("web payment: " + sr::Utf16ToUtf8(address), kTag);
    const sr::Ref<sr::String> url = sr::String::New(address);
    KolviEngine::Application::OpenURL(url.Get());
}
} // namespace GameHall::UI

#pragma once
// The lobby's coin purchase dialog and the owner of the purchase flow: the player picks a
// channel, then a product of the coin shop; the panel asks the web service for an order number,
// hands the order to the native payment kit through the bridge and, once the bridge reports the
// payment, asks the web service to confirm it and queries the bank, whose answer (0x8000002F)
// refreshes every gold display. Replies are parsed on their request's thread; every widget change
// and the bank query run on the main thread. Its prefab holds widgets only: the popup host adds
// the panel to the copy, whose waking adds the shop, channel-button and card-page behaviours.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/ShopPanel.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall::UI
{
// The channels this build offers (`PayChannel` values), in order.
class PayChannelList
{
public:
    static constexpr int32_t kAppStore = 4;

    // WeChat Pay, Alipay and the point card.
    PayChannelList() : PayChannelList({1, 0, 2}) {}
    explicit PayChannelList(std::vector<int32_t> offered) : channels(std::move(offered)) {}
    static PayChannelList& get_Instance() { return GamePlatform::SimpleSingleton<PayChannelList>::get_Instance(); }
    // Tests offer other channels.
    static void Replace(std::unique_ptr<PayChannelList> list)
    {
        GamePlatform::SimpleSingleton<PayChannelList>::StoreInstance(std::move(list));
    }

    bool Contains(int32_t channel) const;
    const std::vector<int32_t>& Channels() const { return channels; }

private:
    std::vector<int32_t> channels;
};

// The point-card page's behaviour: only shown and hidden.
class PayCardPage final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PayCardPage, KolviEngine::UserBehaviour)
};

// One channel's button on the channel page: hidden when the build does not offer the channel,
// else a tap selects it.
class PayChannelButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PayChannelButton, KolviEngine::UserBehaviour)
public:
    int32_t channel = 0;

    void Start();
    void OnClick();
};

class PayPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PayPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "PayPanel";
    static constexpr float kTweenSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kOrderFailedSeconds = 5.0f;
    static constexpr float kPayingSeconds = 2.0f;
    static constexpr const char16_t* kNoChannelText = u"\u6682\u65e0\u53ef\u7528\u7684\u652f\u4ed8\u65b9\u5f0f";
    static constexpr const char16_t* kOrderWaitingTip = u"\u6b63\u5728\u521b\u5efa\u8ba2\u5355\u2026";
    static constexpr const char16_t* kOrderFailedTip = u"\u8ba2\u5355\u521b\u5efa\u5931\u8d25\uff0c\u8bf7\u91cd\u8bd5";
    static constexpr const char16_t* kPayingTip = u"\u6b63\u5728\u652f\u4ed8\u2026";
    static constexpr const char16_t* kPaySucceededTip = u"\u5145\u503c\u6210\u529f";
    static constexpr const char16_t* kPayFailedTip = u"\u5145\u503c\u5931\u8d25";
    static constexpr const char16_t* kNetworkErrorTip = u"\u7f51\u7edc\u9519\u8bef\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5";
    static constexpr const char16_t* kOrderFailedLog = u"the payment order was not created";
    // The confirmation reply's status of a paid order.
    static constexpr int64_t kPaidStatus = 1;

    // The live panel (set when it wakes, kept after it is destroyed; the null test tells).
    static sr::Ref<PayPanel> get_Instance();

    void Awake();
    void OnEnable();
    void OnDisable();

    void SelectChannel(int32_t value);
    void Buy(const ProductInfo& chosen);
    // The bridge's report of a payment: the order number, and for the App Store the product code
    // and receipt (else empty).
    void ConfirmPayment(const std::u16string& orderNumber, const std::u16string& productCode,
                        const std::u16string& receipt);
    // Scales the body out over 0.5 s, then deactivates the panel.
    void Close();
    void OnClosed();
    void RefreshGold(sr::Ref<GameCore::GameEvent> event);

    void ShowChannelPage();
    void ShowProductPage();
    void ShowCardPage();

    int32_t Channel() const { return channel; }
    std::u16string noChannelText = kNoChannelText;

private:
    template<class>
    friend class sr::ClassBuilder;
    void CreateOrder();
    void OnOrderCreated(GamePlatform::HttpRequest& request);
    void StartNativePayment(int32_t channelValue, const std::u16string& orderNumber, const std::u16string& productCode,
                            double price);
    void VerifyReceipt(const std::u16string& orderNumber, const std::u16string& productCode,
                       const std::u16string& receipt);
    void QueryOrder(const std::u16string& orderNumber);
    void OnPaymentConfirmed(GamePlatform::HttpRequest& request);
    void OpenWebPayment();
    void ShowGold();
    void SetBackAction(void (PayPanel::*action)());
    // The request's callback, holding the panel until the reply was handled.
    GamePlatform::HttpCallback Handler(void (PayPanel::*handler)(GamePlatform::HttpRequest&));
    template<class Visit>
    void ForEachListener(Visit visit);

    int32_t channel = 0;
    ProductInfo product;
    sr::Ref<ShopPanel> shop;
    sr::Ref<KolviEngine::Transform> channelPage;
    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Text> noticeText;
    sr::Ref<KolviEngine::UI::Button> backButton;
    sr::Ref<KolviEngine::Transform> root;
    sr::Ref<PayCardPage> cardPage;
};
} // namespace GameHall::UI

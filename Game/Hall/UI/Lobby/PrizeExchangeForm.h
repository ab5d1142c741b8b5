#pragma once
// The prize shop's exchange form: the chosen prize's picture, name and cost and three checked
// inputs (A a mobile number, B the full name in CJK ideographs and spaces, C a free text). The
// submit sends one GET to the service address; the reply's code tells the outcome, and its list
// the player's new prize points, which go into the user record and the shop's points text. The
// reply is read on the request's thread; the user record, the shop and the tips change only on
// the main thread.
#include <memory>
#include <string>
#include <string_view>

#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
class PrizeExchangeForm final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PrizeExchangeForm, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "PrizeExchangeForm";
    // A mainland mobile number.
    static constexpr const char* kPatternA = R"(^1[3-9]\d{9}$)";
    static constexpr const char16_t* kTipA1 = u"\u8bf7\u8f93\u5165\u624b\u673a\u53f7\u7801";
    static constexpr const char16_t* kTipA2 = u"\u624b\u673a\u53f7\u7801\u683c\u5f0f\u4e0d\u6b63\u786e";
    static constexpr const char16_t* kTipB = u"\u8bf7\u8f93\u5165\u6b63\u786e\u7684\u4e2d\u6587\u59d3\u540d";
    static constexpr const char16_t* kTipC = u"\u8bf7\u8f93\u5165\u6536\u8d27\u5730\u5740";
    static constexpr const char16_t* kWaitingTip = u"\u6b63\u5728\u63d0\u4ea4\u5151\u6362\u2026";
    static constexpr const char16_t* kTipF = u"\u5151\u6362\u8bf7\u6c42\u5931\u8d25\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5";
    static constexpr const char16_t* kTipR1 = u"\u79ef\u5206\u4e0d\u8db3\uff0c\u65e0\u6cd5\u5151\u6362";
    static constexpr const char16_t* kTipR2 = u"\u5956\u54c1\u5df2\u5151\u5b8c";
    static constexpr const char16_t* kTipD = u"\u5151\u6362\u6210\u529f";

    void Awake();
    void OnDestroy();
    void Init();
    void SetPrize(PrizeItemView* tile);
    void OnEndEditA(sr::Ref<sr::String> text);
    void OnEndEditB(sr::Ref<sr::String> text);
    void OnEndEditC(sr::Ref<sr::String> text);
    bool CheckA();
    bool CheckB();
    bool CheckC();
    void Submit();
    void SendRequest();

    // The pattern of input A, and the full name's rule: CJK ideographs U+4E00..U+9FA5 and spaces.
    static bool MatchesPatternA(std::u16string_view text);
    static bool IsFullName(std::u16string_view text);

    sr::Ref<KolviEngine::UI::RawImage> picture;
    sr::Ref<KolviEngine::UI::Text> prizeNameText;
    sr::Ref<KolviEngine::UI::Text> prizeCostText;
    sr::Ref<KolviEngine::UI::InputField> inputA;
    sr::Ref<KolviEngine::UI::InputField> inputB;
    sr::Ref<KolviEngine::UI::InputField> inputC;
    sr::Ref<KolviEngine::UI::Button> submitButton;
    sr::Ref<PrizeItemView> prizeView;
    sr::Ref<PrizeShopPanel> centre;

private:
    template<class>
    friend class sr::ClassBuilder;
    // This behaviour until it is destroyed; what a request's reply reaches it through (main
    // thread): the request's thread holds no reference to it.
    std::shared_ptr<PrizeExchangeForm*> m_Live = std::make_shared<PrizeExchangeForm*>(this);
    // Request thread: the reply read there and handed over on the main thread while this lives.
    static void OnReply(const std::shared_ptr<PrizeExchangeForm*>& live, GamePlatform::HttpRequest& request);

    std::u16string valueA, valueB, valueC;
    bool bound = false;
    bool initialised = false;
};
} // namespace GameHall::UI

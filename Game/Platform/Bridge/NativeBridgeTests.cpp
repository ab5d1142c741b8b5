// The native bridge in the running engine against the recording double of the native glue: the
// object "IosPlatformUtil", the requests as the glue receives them and the replies as the glue
// sends them.
#include "Game/Platform/Bridge/NativeBridge.h"

#include <gtest/gtest.h>

#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PlatformEngineTest.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "ScriptAPI/Attributes.h"

namespace GamePlatform {
namespace {

struct Confirmation
{
    std::u16string order, second, third;
    bool operator==(const Confirmation&) const = default;
};
struct Tip
{
    std::u16string text;
    bool a, b, c;
    float seconds;
};

class NativeBridgeTest : public PlatformEngineTest
{
protected:
    NativeBridgeTest()
    {
        NativeGlueDouble::Clear();
        BridgeHall hall;
        hall.payNotifyAddress = [] { return std::string("http://127.0.0.1/pay/notify"); };
        hall.confirmPayment = [this](const std::u16string& a, const std::u16string& b, const std::u16string& c) {
            m_Confirmations.push_back({a, b, c});
        };
        hall.showTip = [this](const std::u16string& text, bool a, bool b, bool c, float seconds) {
            m_Tips.push_back({text, a, b, c, seconds});
        };
        NativeBridge::SetHall(std::move(hall));
    }
    ~NativeBridgeTest() override { NativeBridge::SetHall({}); }
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    static std::vector<std::string> CallNames()
    {
        std::vector<std::string> names;
        for (const auto& call : NativeGlueDouble::Calls())
            names.push_back(call.name);
        return names;
    }
    static size_t BridgeObjects() { return LoadedCount<NativeBridge>(); }

    LogRecorder m_Lines;
    std::vector<Confirmation> m_Confirmations;
    std::vector<Tip> m_Tips;
};

TEST_F(NativeBridgeTest, OneObjectNamedIosPlatformUtilUntilItIsDestroyed)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(NativeBridge::get_Instance().Get(), bridge.Get());
    EXPECT_EQ(BridgeObjects(), 1u);
    const sr::Ref<KolviEngine::GameObject> object = bridge->get_gameObject();
    EXPECT_EQ(object->get_name()->ToUtf8(), "IosPlatformUtil");
    EXPECT_TRUE(bridge->DeviceId.empty());
    EXPECT_TRUE(bridge->CurrentOrder.empty());

    KolviEngine::Object::DestroyImmediate(object.Get());
    const sr::Ref<NativeBridge> again = NativeBridge::get_Instance();
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), bridge.Get());
    EXPECT_EQ(BridgeObjects(), 1u);
}

TEST_F(NativeBridgeTest, TheDeviceIdentifierIsAskedForOnce)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->RequestDeviceId();
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"_getUDID"}));
    bridge->GetUDIDRes(Text("860000000000001"));
    EXPECT_EQ(bridge->DeviceId, u"860000000000001");
    bridge->RequestDeviceId();
    EXPECT_EQ(CallNames().size(), 1u) << "known: no second native call";
}

TEST_F(NativeBridgeTest, APaymentPassesTheOrderAndThePriceText)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->Pay(3, u"A-100", u"coins.60", 6.0f);
    bridge->Pay(2, u"A-101", u"coins.12", 12.5f);
    const auto calls = NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{3}));
    EXPECT_EQ(calls[0].texts,
              (std::vector<std::string>{"http://127.0.0.1/pay/notify", "A-100", "", "KolviCoins", "coins.60", "6"}));
    EXPECT_EQ(calls[1].texts[5], "12.5");
    EXPECT_EQ(bridge->CurrentOrder, u"A-101");
    EXPECT_EQ(NativeBridge::FormatPrice(0.1f), "0.1");
    EXPECT_EQ(NativeBridge::FormatPrice(1234567.0f), "1234567");
    EXPECT_EQ(NativeBridge::FormatPrice(12345678.0f), "1.234568E+07");
}

TEST_F(NativeBridgeTest, ACompletedPurchaseIsConfirmedOnceWithoutLoggingTheReceipt)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->Pay(3, u"A-100", u"coins.60", 6.0f);
    bridge->ApplePayResponse(
        Text(R"({"receipt-data":"U0VDUkVUUkVDRUlQVA==","result":"Success","orderID":"T-9","productId":"coins.60"})"));
    EXPECT_EQ(m_Confirmations, (std::vector<Confirmation>{{u"T-9", u"coins.60", u"U0VDUkVUUkVDRUlQVA=="}}));
    EXPECT_EQ(bridge->CurrentOrder, u"T-9");
    EXPECT_TRUE(m_Tips.empty());
    EXPECT_EQ(m_Lines.CountContaining("U0VDUkVUUkVDRUlQVA"), 0u);
    for (const auto& message : m_Log.GetMessages())
        EXPECT_EQ(message.message.find("U0VDUkVUUkVDRUlQVA"), std::string::npos) << message.message;
}

TEST_F(NativeBridgeTest, ACancelledPurchaseShowsTheTipAndKeepsTheOrder)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->Pay(3, u"A-100", u"coins.60", 6.0f);
    bridge->ApplePayResponse(Text(R"({"result":"cancelIAP"})"));
    EXPECT_TRUE(m_Confirmations.empty());
    ASSERT_EQ(m_Tips.size(), 1u);
    EXPECT_EQ(m_Tips[0].text, NativeBridge::kPayFailedTip);
    EXPECT_FALSE(m_Tips[0].a);
    EXPECT_TRUE(m_Tips[0].b);
    EXPECT_FALSE(m_Tips[0].c);
    EXPECT_EQ(m_Tips[0].seconds, 3.0f);
    EXPECT_EQ(bridge->CurrentOrder, u"A-100");
}

TEST_F(NativeBridgeTest, AnUnreadablePurchaseReplyIsLoggedAndChangesNothing)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->Pay(3, u"A-100", u"coins.60", 6.0f);
    for (const char* reply : {"not json", "[1,2]", R"({"result":"Success","orderID":"T-1"})", "", R"({"res)"})
        bridge->ApplePayResponse(Text(reply));
    bridge->ApplePayResponse(nullptr);
    EXPECT_TRUE(m_Confirmations.empty());
    EXPECT_TRUE(m_Tips.empty());
    EXPECT_EQ(bridge->CurrentOrder, u"A-100");
    EXPECT_EQ(Logged("the App Store reply was not handled"), 6u);

    NativeBridge::SetHall({});
    bridge->ApplePayResponse(Text(R"({"result":"Success","orderID":"T-2","productId":"p","receipt-data":"r"})"));
    EXPECT_TRUE(m_Confirmations.empty()) << "no recharge panel: caught";
}

TEST_F(NativeBridgeTest, WalletResultsConfirmOrClearTheOrder)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->Pay(0, u"W-1", u"coins.6", 6.0f);
    bridge->DinPayResult(Text("Cancel"));
    EXPECT_TRUE(m_Confirmations.empty());
    bridge->DinPayResult(Text("Success"));
    EXPECT_EQ(m_Confirmations, (std::vector<Confirmation>{{u"W-1", u"", u""}}));
    EXPECT_EQ(bridge->CurrentOrder, u"W-1");
    bridge->DinPayResult(Text("Fail"));
    EXPECT_TRUE(bridge->CurrentOrder.empty());
    EXPECT_EQ(m_Confirmations.size(), 1u);
}

TEST_F(NativeBridgeTest, ContactsClipboardAndPhotosReachTheGlue)
{
    const sr::Ref<NativeBridge> bridge = NativeBridge::get_Instance();
    bridge->Contact(2, u"", u"help@example.invalid", u"");
    bridge->CopyToClipboard(u"\u623f\u95f4 42");
    std::vector<std::u16string> photos;
    bridge->OpenPhoto([&](const std::u16string& name) { photos.push_back(name); }, 2, true, 256, 256);
    bridge->OpenPhotoCallback(Text("image.png"));
    bridge->OpenPhotoCallback(Text(""));
    const auto calls = NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].texts[1], "help@example.invalid");
    EXPECT_EQ(calls[1].texts[0], "\xE6\x88\xBF\xE9\x97\xB4 42");
    EXPECT_EQ(calls[2].numbers, (std::vector<int64_t>{2, 1, 256, 256}));
    EXPECT_EQ(photos, (std::vector<std::u16string>{u"image.png", u""}));
}

TEST_F(NativeBridgeTest, ALoginReplyGivesTheProfileDictionary)
{
    std::vector<std::pair<int32_t, SocialShare::Profile>> replies;
    SocialShare::Login(3, [&](int32_t platform, int32_t code, const SocialShare::Profile& profile) {
        EXPECT_EQ(code == 200 || code == 500, true);
        replies.emplace_back(platform, profile);
    });
    const SocialLoginResultFunction answer = NativeGlueDouble::LastLoginCallback();
    ASSERT_TRUE(answer);
    const char* profile =
        R"({"openid":"o-1","screen_name":"\u738b","uid":7,"gender":"1","access_token":"tok-SECRET","refresh_token":null})";
    answer(3, 200, profile, "");
    answer(2, 200, profile, "");
    answer(1, 200, R"({"gender":"f"})", "");
    answer(3, 500, "error", "the share kit failed");
    answer(3, 200, "unexpected object", "");
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0].second, (SocialShare::Profile{{u"openid", u"o-1"}, {u"screen_name", u"\u738b"}, {u"uid", u"7"},
                                                       {u"gender", SocialShare::kMale}, {u"access_token", u"tok-SECRET"},
                                                       {u"refresh_token", u""}}));
    EXPECT_EQ(replies[1].second.at(u"gender"), u"1") << "platform 2 keeps every field";
    EXPECT_EQ(replies[2].second.at(u"gender"), SocialShare::kFemale);
    EXPECT_EQ(replies[3].second, (SocialShare::Profile{{u"error", u"the share kit failed"}}));
    EXPECT_TRUE(replies[4].second.empty());
    EXPECT_EQ(m_Lines.CountContaining("tok-SECRET"), 0u);
    for (const auto& message : m_Log.GetMessages())
        EXPECT_EQ(message.message.find("tok-SECRET"), std::string::npos);
}

TEST_F(NativeBridgeTest, TheShareMenuGetsACopyOfThePlatformList)
{
    std::vector<std::u16string> shared;
    SocialShare::ShowShareMenu(nullptr, u"t", u"i", u"title", u"", nullptr);
    EXPECT_TRUE(NativeGlueDouble::Calls().empty());
    EXPECT_EQ(m_Lines.CountContaining("needs a list of platforms"), 1u);

    std::vector<int32_t> platforms{3, 1, 2, 4};
    SocialShare::ShowShareMenu(&platforms, u"text", u"shot.jpg", u"title", u"",
                               [&](int32_t, int32_t, const std::u16string& message) { shared.push_back(message); });
    platforms[0] = 9;
    const auto calls = NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{4, 3, 1, 2, 4}));
    EXPECT_EQ(calls[0].texts[1], "shot.jpg");
    NativeGlueDouble::LastShareCallback()(1, 200, "done");
    EXPECT_EQ(shared, (std::vector<std::u16string>{u"done"}));
}

// The marker on a method of the bridge, as the runtime reads a method's markers: null without one.
KolviEngine::NativeCallbackMarker* NativeCallbackMarkerOf(const char* method, int32_t parameters)
{
    const sr::MethodInfo* info = sr::FindMethod(&NativeBridge::Class(), method, parameters, 0);
    if (!info)
        return nullptr;
    for (const sr::AttrEntry& entry : info->attrs)
        if (entry.cls == &KolviEngine::NativeCallbackMarker::Class())
            return static_cast<KolviEngine::NativeCallbackMarker*>(entry.instance);
    return nullptr;
}

// Native code may be handed the two result callbacks: static, each marked with the delegate type of
// its function pointer; a reply method (a script message) carries no marker.
TEST_F(NativeBridgeTest, TheLoginAndShareCallbacksAreMarkedForNativeCodeWithTheirDelegateTypes)
{
    struct Case
    {
        const char* method;
        int32_t parameters;
        sr::RuntimeType* delegateType;
    };
    const Case cases[] = {{"OnAuthResult", 4, sr::TypeOf<AuthResultHandler>()},
                          {"OnShareResult", 3, sr::TypeOf<ShareResultHandler>()}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.method);
        const sr::MethodInfo* method = sr::FindMethod(&NativeBridge::Class(), test.method, test.parameters, 0);
        ASSERT_NE(method, nullptr);
        EXPECT_TRUE(method->IsStatic());
        KolviEngine::NativeCallbackMarker* marker = NativeCallbackMarkerOf(test.method, test.parameters);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->get_DelegateType().Get(), test.delegateType);
    }
    EXPECT_NE(sr::TypeOf<AuthResultHandler>(), sr::TypeOf<ShareResultHandler>());
    ASSERT_NE(sr::FindMethod(&NativeBridge::Class(), "GetUDIDRes", 1, 0), nullptr);
    EXPECT_EQ(NativeCallbackMarkerOf("GetUDIDRes", 1), nullptr);
}

// The marked methods are what the function pointers reach: called as script methods, they
// answer the waiting login and share like the native side's calls.
TEST_F(NativeBridgeTest, TheMarkedCallbacksAnswerTheWaitingLoginAndShare)
{
    std::vector<std::u16string> shared;
    std::vector<SocialShare::Profile> profiles;
    SocialShare::Login(2, [&](int32_t, int32_t, const SocialShare::Profile& profile) { profiles.push_back(profile); });
    std::vector<int32_t> platforms{1};
    SocialShare::ShowShareMenu(&platforms, u"text", u"shot.jpg", u"title", u"",
                               [&](int32_t, int32_t, const std::u16string& message) { shared.push_back(message); });
    NativeBridge::OnAuthResult(2, 500, Text("error"), nullptr);
    NativeBridge::OnShareResult(1, 200, Text("done"));
    EXPECT_EQ(profiles, (std::vector<SocialShare::Profile>{{{u"error", u""}}}));
    EXPECT_EQ(shared, (std::vector<std::u16string>{u"done"}));
}

} // namespace
} // namespace GamePlatform

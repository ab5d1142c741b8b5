#pragma once
// Test support: the payment dialog and the coin shop in the running engine, against the scripted
// web server (whose request log the tests read) and, for the bank's money query, the scripted
// hall server. The dialog is built as its prefab is and opened as the popup host opens it (made
// inactive, then activated); the two row prefabs are in the resource manager.
#include <cctype>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Testing/WaitUntil.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/PayPanel.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "UI/Testing/FakeDevice.h"

namespace GameHall::UI
{
// One route of the scripted web server: path, exact parameters (a JSON object) and reply.
struct WebRoute
{
    std::string path;
    std::string params = "{}";
    std::string body;
    int status = 200;
    int delayMs = 0;
};

// One request the web server saw.
struct WebRequest
{
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> params;
    std::string Param(const std::string& name) const
    {
        for (const auto& [key, value] : params)
            if (key == name)
                return value;
        return "<none>";
    }
};

struct OpenedUrls
{
    static inline std::vector<std::string> urls;
    static void Open(sr::String* url) { urls.push_back(url ? url->ToUtf8() : std::string()); }
};

// The engine's own calls (the web transfers among them) go in before the widget fixture's clocks
// and frames, which must stay.
struct EngineCallsFirst
{
    EngineCallsFirst() { GamePlatform::RegisterEngineCallsOnce(); }
};

class PayPanelTest : private EngineCallsFirst, public HallUiTest
{
protected:
    static constexpr const char* kAccount = "player01";
    static constexpr int64_t kStartGold = 100;

    PayPanelTest()
    {
        // Rows are copies of their prefabs.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // And rows really go at the end of the frame they were destroyed in.
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        KolviEngine::UI::Testing::InstallFakeDevice();
        OpenedUrls::urls.clear();
        sr::RegisterInternalCall("KolviEngine.Application::OpenURL", &OpenedUrls::Open);
        resources = CreateObject<ResourceManager>(kMemResource);
        SetManagerAt(kResourceManagerSlot, resources);
        AddRowPrefabs();
        HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
        const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
        user->set_AccountName(sr::String::FromUtf8(kAccount));
        user->set_Balance(kStartGold);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        GamePlatform::NativeGlueDouble::Clear();
        logPath = std::filesystem::temp_directory_path() / ("pay-requests-" + std::to_string(::getpid()) + ".jsonl");
        std::filesystem::remove(logPath);
    }
    ~PayPanelTest() override
    {
        if (panelObject)
            KolviEngine::Object::DestroyImmediate(panelObject);
        // A reply still on its way meets a panel that is gone, which takes nothing.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < end)
            GamePlatform::MainThreadDispatcher::Shared().Pump();
        BankService::get_Instance().Unregister();
        HallClient::DestroyInstance();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        // The fake platform call stays registered: later tests must see the phone again.
        KolviEngine::UI::Testing::FakeDevice() = KolviEngine::UI::Testing::FakeDeviceState();
        ServiceUrls::get_Instance() = ServiceUrls{};
        ServiceUrls::PayNotifyPath = HallWeb::kPayNotifyPath;
        PayChannelList::Replace(std::make_unique<PayChannelList>());
        GamePlatform::NativeBridge::SetHall({});
        GamePlatform::NativeGlueDouble::Clear();
        SetManagerAt(kResourceManagerSlot, nullptr);
        GameHall::HallView::PopupOpen = false;
        std::filesystem::remove(logPath);
    }
    void AddPrefab(const char* path, KolviEngine::GameObject* prefab)
    {
        std::string key = path;
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        resources->AddResource(key, PPtr<::Object>(prefab->m_InstanceID));
    }
    // The two rows as the content writer builds them: amount, price and buy button (the shop adds
    // the row's behaviour).
    void AddRowPrefabs()
    {
        for (const char* path : Names::kShopRowPrefabs)
        {
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            KolviEngine::GameObject* row = NewRectObject(name.c_str());
            row->SetActive(false);
            TextPart(Names::kShopRowAmount, row);
            TextPart(Names::kShopRowPrice, row);
            Part<KolviEngine::UI::Button>(Names::kShopRowBuyButton, row);
            AddPrefab(path, row);
        }
    }

    // The scripted web server, its address the web base address.
    void Serve(const std::vector<WebRoute>& routes)
    {
        std::string script;
        for (const WebRoute& route : routes)
            script += std::string(script.empty() ? "" : ",") + "{\"path\":" + Testing::Quote(route.path) +
                      ",\"params\":" + route.params + ",\"body\":" + Quoted(route.body) +
                      ",\"status\":" + std::to_string(route.status) +
                      ",\"delay_ms\":" + std::to_string(route.delayMs) + "}";
        webPeer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER,
                                                 std::vector<std::string>{"{\"routes\":[" + script + "]}", "--log",
                                                                          logPath.string()});
        ASSERT_NE(webPeer->Port(), 0);
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(webPeer->Url("/"));
    }
    static std::string Quoted(const std::string& text)
    {
        std::string out = "\"";
        for (const char c : text)
            out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return out + "\"";
    }
    static std::string PayPath() { return "/" + sr::Utf16ToUtf8(HallWeb::kPayPath); }
    static std::string ListPath() { return "/hall/noticeboard.html"; }

    // The requests the web server saw, in order.
    std::vector<WebRequest> Requests() const
    {
        std::vector<WebRequest> requests;
        std::ifstream file(logPath);
        std::string line;
        while (std::getline(file, line))
        {
            const GamePlatform::JsonValue entry = GamePlatform::JsonReader::Parse(std::u16string_view(sr::Utf8ToUtf16(line)));
            WebRequest request{sr::Utf16ToUtf8(entry.StringAt(u"method")), sr::Utf16ToUtf8(entry.StringAt(u"path")), {}};
            if (const GamePlatform::JsonValue* params = entry.Find(u"params"))
                for (const GamePlatform::JsonValue& pair : *params->As<GamePlatform::JsonArray>())
                {
                    const auto& both = *pair.As<GamePlatform::JsonArray>();
                    request.params.emplace_back(sr::Utf16ToUtf8(*both[0].AsText()),
                                                sr::Utf16ToUtf8(*both[1].AsText()));
                }
            requests.push_back(std::move(request));
        }
        return requests;
    }
    size_t RequestCount(const std::string& path) const
    {
        size_t count = 0;
        for (const WebRequest& request : Requests())
            count += request.path == path;
        return count;
    }

    // The dialog as its prefab holds it, opened with the channels given.
    void Open(std::vector<int32_t> channels = {1, 0, 2})
    {
        PayChannelList::Replace(std::make_unique<PayChannelList>(std::move(channels)));
        panelObject = NewRectObject("PayPanel", canvas);
        panelObject->SetActive(false);
        KolviEngine::GameObject* body = NewRectObject(Names::kPayBody, panelObject);
        TransformOf(body)->set_localScale(KolviEngine::Vector3::get_zero());
        KolviEngine::GameObject* channelPage = NewRectObject("Channels", body);
        for (int32_t channel = 0; channel < 5; ++channel)
        {
            const std::string name = "Channel" + std::to_string(channel);
            channelButtons[channel] = Part<KolviEngine::UI::Button>(name.c_str(), channelPage);
        }
        KolviEngine::GameObject* shopObject = NewRectObject("Shop", body);
        NewRectObject(Names::kShopItems, shopObject);
        gold = TextPart("Gold", body);
        back = Part<KolviEngine::UI::Button>("BackButton", body);
        notice = TextPart("Notice", body);
        NewRectObject("Card", body);
        // As the popup host does: the dialog's behaviour on the copy of its prefab, then shown.
        panel = panelObject->AddComponent<PayPanel>();
        panelObject->SetActive(true);
        shop = shopObject->GetComponent<ShopPanel>();
        RunFrames(1);
    }
    bool Shown(const char* path) const
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(path);
        const sr::Ref<KolviEngine::Transform> child = TransformOf(panelObject)->FindChild(name.Get());
        return child && child->get_gameObject()->get_activeInHierarchy();
    }
    float BodyScale() const { return TransformOf(panelObject)->FindChild(Text(Names::kPayBody))->get_localScale().x; }

    // Frames, the main thread's queue and the hall client until the condition holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            PumpHallClients();
            events.Deliver();
            RunFrames(1);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Until the product list's request has ended (its reply handled), so another may start.
    bool ListRequestEnded()
    {
        const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetFormattedUrl());
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, ""); });
    }
    static std::string TipText() { return GameHall::TipPanel::Current().text; }
    std::vector<GamePlatform::NativeGlueDouble::Call> PayCalls() const
    {
        std::vector<GamePlatform::NativeGlueDouble::Call> pays;
        for (const auto& call : GamePlatform::NativeGlueDouble::Calls())
            if (call.name == "_payByType")
                pays.push_back(call);
        return pays;
    }
    // Buys the item's product as its row's button does.
    void BuyRow(size_t index) { Click(shop->Items().at(index)->buyButton.Get()); }

    static std::string ListReply(const std::vector<std::array<const char*, 6>>& products)
    {
        std::string elements;
        for (const auto& p : products)
            elements += std::string(elements.empty() ? "" : ",") + "{\"id\":\"" + p[0] + "\",\"price\":\"" + p[1] +
                        "\",\"amount\":\"" + p[2] + "\",\"code\":\"" + p[3] + "\",\"extra\":\"" + p[4] +
                        "\",\"kind\":\"" + p[5] + "\"}";
        return "{\"products\":[" + elements + "]}";
    }

    ResourceManager* resources = nullptr;
    std::filesystem::path logPath;
    std::unique_ptr<HttpTestPeer> webPeer;
    Testing::EventLog events;
    KolviEngine::GameObject* panelObject = nullptr;
    sr::Ref<KolviEngine::UI::Button> channelButtons[5];
    sr::Ref<ShopPanel> shop;
    sr::Ref<KolviEngine::UI::Text> gold;
    sr::Ref<KolviEngine::UI::Text> notice;
    sr::Ref<KolviEngine::UI::Button> back;
    sr::Ref<PayPanel> panel;
};
} // namespace GameHall::UI

// The prize catalogue's two threads: its reply is read on the request's thread and its tiles made
// on the main thread; a shop destroyed while the reply is on its way is reached by nothing (run
// under ThreadSanitizer in the sanitizer tree).
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"
#include "Game/Hall/UI/Lobby/PrizeShopNames.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
namespace
{
namespace N = PrizeShopNames;

class PrizeShopThreadsTest : public PayPanelTest
{
protected:
    // The catalogue page with its template tile; the reply waits, so the shop can go before it.
    sr::Ref<PrizeShopPanel> OpenShop()
    {
        Serve({{"/" + sr::Utf16ToUtf8(HallWeb::kServicePath), R"({"action":"prize_list"})",
                R"({"prizes":[{"id":1,"name":"a","picture":"http://127.0.0.1:9/p.png","stock":5,"cost":10,"limit":1},)"
                R"({"id":2,"name":"b","picture":"http://127.0.0.1:9/p.png","stock":5,"cost":20,"limit":1}]})",
                200, 300}});
        panelObject = NewRectObject("PrizeShop", canvas);
        KolviEngine::GameObject* tile = NewRectObject(N::kTemplateTile, NewRectObject(N::kContent, NewRectObject(N::kCataloguePage, panelObject)));
        TextPart(N::kTileName, tile);
        KolviEngine::GameObject* frame = NewRectObject(N::kTileFrame, tile);
        frame->AddComponent<KolviEngine::CanvasRenderer>();
        frame->AddComponent<KolviEngine::UI::Image>();
        Part<KolviEngine::UI::RawImage>(N::kTilePicture, frame, 40, 40);
        TextPart(N::kTileCost, tile);
        const sr::Ref<PrizeShopPanel> shop = panelObject->AddComponent<PrizeShopPanel>();
        RunFrames(1); // its start asks for the catalogue
        return shop;
    }
    bool RequestEnded()
    {
        const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetServiceUrl());
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, HallWeb::kPrizeListAction); });
    }
};

TEST_F(PrizeShopThreadsTest, AShopDestroyedBeforeItsCatalogueIsReachedByNothing)
{
    const sr::Ref<PrizeShopPanel> shop = OpenShop();
    ASSERT_TRUE(GamePlatform::HttpRequest::IsRunning(sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetServiceUrl()),
                                                     HallWeb::kPrizeListAction));
    KolviEngine::Object::DestroyImmediate(panelObject);
    panelObject = nullptr;
    ASSERT_TRUE(RequestEnded());
    RunFrames(2);
    EXPECT_TRUE(shop->Prizes().empty()) << "the reply reached no shop";
}

TEST_F(PrizeShopThreadsTest, ALivingShopGetsItsTilesOnTheMainThread)
{
    const sr::Ref<PrizeShopPanel> shop = OpenShop();
    ASSERT_TRUE(RunUntil([&] { return shop->Prizes().size() == 2; }));
    const sr::Ref<KolviEngine::Transform> content = TransformOf(panelObject)->Find(Text("Catalogue/Content"));
    EXPECT_EQ(content->get_childCount(), 2) << "the template and one copy";
}
} // namespace
} // namespace GameHall::UI

// The prize shop in the running engine against the scripted web server (its request log read
// back): the catalogue and its tiles, the pages, the exchange form's checks, request and replies,
// and the records page. Pictures are served to the engine's downloads in the test.
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"
#include "Game/Hall/UI/Lobby/PrizeExchangeForm.h"
#include "Game/Hall/UI/Lobby/PrizeItemView.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "Game/Hall/UI/Lobby/WebRecordListPanel.h"

#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
namespace
{
namespace N = PrizeShopNames;

// The constructor puts this id into the user data and the parameter strings below repeat it, so
// the scripted routes match only what the panel reads from the user.
constexpr int32_t kUserId = 4321;
// Differs from the points carried by the exchange replies (1, 10, 20, 30, 40), so an untouched
// balance can be told from a written one.
constexpr int32_t kStartPoints = 700;

std::string ServicePath()
{
    return "/" + sr::Utf16ToUtf8(HallWeb::kServicePath);
}

// The catalogue and the picture server both take the address from here. A tile's download finds
// its picture only if the test has served that same id.
std::string PrizePicture(int64_t id)
{
    return "http://pictures.test/prize/" + std::to_string(id) + ".png";
}

// Prizes of the ids, each costing ten times its id.
std::string Catalogue(const std::vector<int64_t>& ids)
{
    // Id 2 becomes a prize named "prize 2" that costs 20, and id 0 gives a free one. The comma
    // goes before every element but the first, so an empty id list yields {"prizes":[]}.
    std::string elements;
    for (const int64_t id : ids)
    {
        const std::string n = std::to_string(id);
        elements += std::string(elements.empty() ? "" : ",") + "{\"id\":" + n + ",\"name\":\"prize " + n +
                    "\",\"picture\":\"" + PrizePicture(id) + "\",\"stock\":5,\"cost\":" + std::to_string(id * 10) +
                    ",\"limit\":1}";
    }
    return "{\"prizes\":[" + elements + "]}";
}

std::string Records(const std::vector<std::array<const char*, 4>>& records)
{
    std::string elements;
    // The first three texts are put in quotes without escaping. The fourth goes in bare, so it has
    // to be a JSON literal such as true or false.
    for (const auto& r : records)
        elements += std::string(elements.empty() ? "" : ",") + "{\"order\":\"" + r[0] + "\",\"prize\":\"" + r[1] +
                    "\",\"time\":\"" + r[2] + "\",\"done\":" + r[3] + "}";
    return "{\"records\":[" + elements + "]}";
}

const char* const kCatalogueParams = R"({"action":"prize_list"})";
// Holds the values FillValid types and the id of the second tile that OpenForm clicks. A change to
// any of them has to be made in both places. The user and prize ids travel as strings, not as
// numbers.
const std::string kExchangeParams = R"({"action":"prize_exchange","user":")" + std::to_string(kUserId) +
                                    R"(","prize":"2","note":"北京市 1 号","name":"张 三","phone":"13812345678","extra":""})";
const std::string kRecordsParams = R"({"action":"prize_records","user":")" + std::to_string(kUserId) + "\"}";

// Builds the shop's object tree by hand under the names the panel looks up, then drives it through
// clicks and typed text. The tests read the outcome from the widgets, the tip counters, the user
// data and the server's request log.
class PrizeShopTest : public PayPanelTest
{
protected:
    // Has to happen before OpenShop, since the points label is expected to show this balance as
    // soon as the shop is open. The user is reached through a singleton, so a test that changes
    // the points has to reset them itself.
    PrizeShopTest()
    {
        const sr::Ref<GameCore::UserData> user = sr::As<GameCore::UserData>(GameCore::CurrentUser::get_Instance()->get_UserData().Get());
        user->set_UserId(kUserId);
        user->set_Number16(kStartPoints);
    }
    // The tile's widgets under the parent.
    KolviEngine::GameObject* BuildTile(KolviEngine::GameObject* parent)
    {
        KolviEngine::GameObject* tile = NewRectObject(N::kTemplateTile, parent);
        TextPart(N::kTileName, tile);
        KolviEngine::GameObject* frame = NewRectObject(N::kTileFrame, tile);
        // The frame starts at 50 by 50, so the 125 by 85 expected after a picture has loaded
        // cannot be left over from the setup.
        Place(frame, 0, 0, 50, 50);
        frame->AddComponent<KolviEngine::CanvasRenderer>();
        frame->AddComponent<KolviEngine::UI::Image>();
        Part<KolviEngine::UI::RawImage>(N::kTilePicture, frame, 40, 40);
        TextPart(N::kTileCost, tile);
        Part<KolviEngine::UI::Button>(N::kTileButton, tile);
        return tile;
    }
    // The shop as its prefab holds it, opened as the popup host opens it.
    void OpenShop(const std::vector<WebRoute>& routes)
    {
        // Each opening reads its own requests.
        std::filesystem::remove(logPath);
        // The routes have to be in place before the panel is activated, because opening the shop
        // already sends the catalogue request.
        Serve(routes);
        panelObject = NewRectObject("PrizeShop", canvas);
        // Stays inactive until all children and the panel component exist. Awake then runs on
        // SetActive(true) with the complete tree, and its lookups by name succeed.
        panelObject->SetActive(false);
        KolviEngine::GameObject* catalogue = NewRectObject(N::kCataloguePage, panelObject);
        content = NewRectObject(N::kContent, catalogue);
        BuildTile(content);
        KolviEngine::GameObject* form = NewRectObject(N::kForm, panelObject);
        Part<KolviEngine::UI::RawImage>(N::kFormPicture, form, 10, 10);
        TextPart(N::kFormName, form);
        TextPart(N::kFormCost, form);
        // The index order matters to Enter and InputText: 0 is the phone, 1 the full name and 2
        // the note, as the expected request parameters show.
        for (size_t i = 0; i < 3; ++i)
            inputs[i] = Part<KolviEngine::UI::InputField>(N::kFormInputs[i], form);
        submit = Part<KolviEngine::UI::Button>(N::kFormSubmit, form);
        KolviEngine::GameObject* records = NewRectObject(N::kRecords, panelObject);
        rowContainer = NewRectObject(N::kRecordRows, records);
        KolviEngine::GameObject* row = NewRectObject(N::kRecordTemplate, rowContainer);
        for (const char* text : N::kRecordTexts)
            TextPart(text, row);
        TextPart(N::kRecordStatus, row);
        returnButton = Part<KolviEngine::UI::Button>(N::kReturnButton, panelObject);
        KolviEngine::GameObject* tabs = NewRectObject(N::kTabBar, panelObject);
        catalogueTab = Part<KolviEngine::UI::Button>(N::kCatalogueTab, tabs);
        recordsTab = Part<KolviEngine::UI::Button>(N::kRecordsTab, tabs);
        points = TextPart(N::kPoints, panelObject);
        shop = panelObject->AddComponent<PrizeShopPanel>();
        panelObject->SetActive(true);
        RunFrames(1);
        // Taken anew at every opening, because the form belongs to this panelObject and goes with
        // it when a test destroys the panel.
        form_ = shop->exchangeForm;
    }
    // Waits until no request with this action is running. It is also true at once if none was
    // started, so it belongs after the step that sends the request. A request that has ended may
    // not have been handled yet, which is why the tests that check tips run one more frame.
    bool ServiceRequestEnded(const char* action)
    {
        const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetServiceUrl());
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, action); });
    }
    // Reads the child's own flag, not whether its parents are active too. A name that is not found
    // counts as inactive.
    bool Active(const char* name) const
    {
        const sr::Ref<KolviEngine::Transform> child = TransformOf(panelObject)->FindChild(Text(name));
        return child && child->get_gameObject()->get_activeSelf();
    }
    // Setting the text does not stand for leaving the field, so the end-edit event is raised by
    // hand. The form's check runs inside Invoke, and its tip and any emptied text can be read as
    // soon as this returns.
    void Enter(size_t input, const std::u16string& text)
    {
        const sr::Ref<sr::String> typed = sr::String::New(text);
        inputs[input]->set_text(typed.Get());
        inputs[input]->get_onEndEdit()->Invoke(typed);
    }
    std::u16string InputText(size_t input) const
    {
        const sr::Ref<sr::String> text = inputs[input]->get_text();
        return text ? std::u16string(text->View()) : std::u16string();
    }
    // Reads the balance from the user data, not from the label, so a test can check the stored
    // value and the shown one separately.
    int32_t Points() const
    {
        return sr::As<GameCore::UserData>(GameCore::CurrentUser::get_Instance()->get_UserData().Get())->get_Number16();
    }

    GamePlatform::ServedDownloads pictures;
    KolviEngine::GameObject* content = nullptr;
    KolviEngine::GameObject* rowContainer = nullptr;
    sr::Ref<KolviEngine::UI::InputField> inputs[3];
    sr::Ref<KolviEngine::UI::Button> submit, returnButton, catalogueTab, recordsTab;
    sr::Ref<KolviEngine::UI::Text> points;
    sr::Ref<PrizeShopPanel> shop;
    sr::Ref<PrizeExchangeForm> form_;
};

TEST_F(PrizeShopTest, ACatalogueOfOneFillsTheTemplateAndItsPictureGrowsTheFrame)
{
    pictures.Serve(PrizePicture(1), GamePlatform::EncodedPng(120, 80), "image/png");
    OpenShop({{ServicePath(), kCatalogueParams, Catalogue({1}), 200, 100}});
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeShopPanel::kWaitingTip));
    EXPECT_EQ(points->get_text()->ToUtf8(), std::to_string(kStartPoints));
    // Counted after the opening, while the waiting tip is up, so the one further hide is the one
    // that comes with the catalogue.
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    ASSERT_TRUE(RunUntil([&] { return shop->Prizes().size() == 1; }));
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1);
    ASSERT_EQ(shop->Tiles().size(), 1u);
    EXPECT_EQ(TransformOf(content)->get_childCount(), 1) << "nothing instantiated";
    const sr::Ref<PrizeItemView>& tile = shop->Tiles()[0];
    EXPECT_TRUE(tile->get_gameObject()->get_activeSelf());
    EXPECT_EQ(tile->nameText->get_text()->ToUtf8(), "prize 1");
    EXPECT_EQ(tile->costText->get_text()->ToUtf8(), "10积分");
    // The picture comes by a download of its own after the catalogue, hence the second wait.
    ASSERT_TRUE(RunUntil([&] { return bool(tile->picture->get_texture()); }));
    // The frame takes the picture's size plus 5 in each direction: 120 by 80 becomes 125 by 85.
    EXPECT_EQ(tile->frame->get_rectTransform()->get_sizeDelta().x, 125.0f);
    EXPECT_EQ(tile->frame->get_rectTransform()->get_sizeDelta().y, 85.0f);
    const std::vector<WebRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params, (std::vector<std::pair<std::string, std::string>>{{"action", "prize_list"}}));
}

TEST_F(PrizeShopTest, AnEmptyCatalogueBuildsNoTileAndHidesTheTipAndAFailureShowsTheFailureTip)
{
    OpenShop({{ServicePath(), kCatalogueParams, R"({"prizes":[]})"}});
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeListAction));
    RunFrames(1);
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1);
    // The template tile stays listed even without prizes; it is only switched off.
    EXPECT_FALSE(shop->Tiles()[0]->get_gameObject()->get_activeSelf());
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeShopPanel::kWaitingTip)) << "no other tip";
    KolviEngine::Object::DestroyImmediate(panelObject);

    // In turn: an error status, an empty body, an array where an object is expected, and a prize
    // whose id is a string. The last one shows that a single field of the wrong type rejects the
    // whole catalogue.
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
             {500, "{}"}, {200, ""}, {200, "[]"}, {200, R"({"prizes":[{"id":"1","name":"a","picture":"","stock":1,"cost":1,"limit":1}]})"}})
    {
        OpenShop({{ServicePath(), kCatalogueParams, body, status}});
        // Taken anew for each case, since the counter runs on across openings.
        const int32_t hidden = GameHall::TipPanel::HiddenCount();
        ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeListAction)) << body;
        RunFrames(1);
        EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1) << body;
        EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeShopPanel::kFailedTip)) << body;
        EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f) << body;
        EXPECT_TRUE(shop->Prizes().empty()) << body;
        KolviEngine::Object::DestroyImmediate(panelObject);
    }
    // The loop leaves the pointer at a destroyed object, so it is cleared before anything later
    // can use it.
    panelObject = nullptr;
}

TEST_F(PrizeShopTest, ATileOpensTheFormReturnGoesBackAndTheRecordsTabAsksForTheRecords)
{
    // The free prize comes last, so its "0积分" is checked on a tile copied from the template, not
    // on the template itself.
    OpenShop({{ServicePath(), kCatalogueParams, Catalogue({1, 2, 0})},
              {ServicePath(), kRecordsParams, Records({{"A-1", "prize 1", "2026-12-01", "true"}})}});
    ASSERT_TRUE(RunUntil([&] { return shop->Prizes().size() == 3; }));
    EXPECT_EQ(shop->Tiles().size(), 1u) << "further tiles are not listed";
    ASSERT_EQ(TransformOf(content)->get_childCount(), 3);
    // Tiles() holds the template's tile only, so the copies are reached by their position under
    // the content object.
    const sr::Ref<PrizeItemView> third = TransformOf(content)->GetChild(2)->get_gameObject()->GetComponent<PrizeItemView>();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->costText->get_text()->ToUtf8(), "0积分");
    EXPECT_TRUE(Active(N::kCataloguePage));
    // The tab of the page on show cannot be clicked, while the other one can. This flips when the
    // page changes.
    EXPECT_FALSE(catalogueTab->get_interactable());
    EXPECT_TRUE(recordsTab->get_interactable());

    const sr::Ref<PrizeItemView> second = TransformOf(content)->GetChild(1)->get_gameObject()->GetComponent<PrizeItemView>();
    Click(second->button.Get());
    EXPECT_FALSE(Active(N::kTabBar));
    EXPECT_FALSE(Active(N::kCataloguePage));
    EXPECT_TRUE(Active(N::kForm));
    EXPECT_EQ(form_->prizeNameText->get_text()->ToUtf8(), "prize 2");
    // The form shows the bare number, whereas a tile adds its unit, as in "10积分".
    EXPECT_EQ(form_->prizeCostText->get_text()->ToUtf8(), "20");
    EXPECT_EQ(form_->prizeView.Get(), second.Get());
    EXPECT_EQ(form_->picture->get_texture().Get(), second->picture->get_texture().Get());

    // The same button does two things: from the form it leads back to the catalogue, from the
    // records page it closes the shop.
    Click(returnButton.Get());
    EXPECT_TRUE(Active(N::kTabBar));
    EXPECT_TRUE(Active(N::kCataloguePage));
    EXPECT_FALSE(Active(N::kForm));
    EXPECT_FALSE(catalogueTab->get_interactable());

    Click(recordsTab.Get());
    EXPECT_TRUE(Active(N::kRecords));
    EXPECT_FALSE(Active(N::kCataloguePage));
    EXPECT_FALSE(recordsTab->get_interactable());
    EXPECT_TRUE(catalogueTab->get_interactable());
    ASSERT_TRUE(RunUntil([&] { return shop->recordsPage->Records().size() == 1; }));
    const std::vector<WebRequest> requests = Requests();
    // One catalogue request and one records request. Going into the form and back does not load
    // the catalogue again.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].params, (std::vector<std::pair<std::string, std::string>>{
                                      {"action", "prize_records"}, {"user", std::to_string(kUserId)}}));

    // The return button of the records page closes the shop.
    Click(returnButton.Get());
    // The panel is not expected to be inactive right after the click; the closing gets half a
    // second to finish.
    RunSeconds(0.5f);
    EXPECT_FALSE(panelObject->get_activeSelf());
}

TEST_F(PrizeShopTest, SetPrizeBeforeAwakeFindsTheWidgets)
{
    KolviEngine::GameObject* holder = NewRectObject("Holder", canvas);
    // Under an inactive parent the added component has not had its Awake, so SetPrize has to find
    // the widgets by itself.
    holder->SetActive(false);
    KolviEngine::GameObject* tile = BuildTile(holder);
    const sr::Ref<PrizeItemView> view = tile->AddComponent<PrizeItemView>();
    PrizeInfo prize;
    prize.name = u"early";
    prize.cost = 0;
    view->SetPrize(prize);
    ASSERT_TRUE(view->nameText);
    EXPECT_EQ(view->nameText->get_text()->ToUtf8(), "early");
    EXPECT_EQ(view->costText->get_text()->ToUtf8(), "0积分");
    // Now Awake runs on a tile that is already filled. The text has to survive it, and the
    // remaining widgets have to be bound.
    holder->SetActive(true);
    EXPECT_EQ(view->nameText->get_text()->ToUtf8(), "early") << "Awake finds them once";
    EXPECT_TRUE(view->frame);
    EXPECT_TRUE(view->picture);
    EXPECT_TRUE(view->button);
    KolviEngine::Object::DestroyImmediate(holder);
}

TEST(PrizeExchangeRulesTest, FullNamesAreCjkAndSpacesAndInputAIsAMobileNumber)
{
    // U+4E00 and U+9FA5 are the two ends of the accepted range and U+9FA6 is the first character
    // past it. U+20000 is an ideograph too, but it lies outside that range and takes two UTF-16
    // units. Spaces pass; Latin letters, digits and the full-width comma do not.
    const struct
    {
        std::u16string name;
        bool accepted;
    } names[] = {{u"张三", true}, {u"张 三", true}, {u"张三a", false}, {u"张三1", false},
                 {u"张三，", false}, {u"\u9fa5\u4e00", true}, {u"\u9fa6", false}, {u"\U00020000", false}};
    for (const auto& c : names)
        EXPECT_EQ(PrizeExchangeForm::IsFullName(c.name), c.accepted) << sr::Utf16ToUtf8(c.name);
    // Accepted are eleven ASCII digits that begin with 13 or 19 here, while 12 is refused. Ten and
    // twelve characters fail on length, a trailing letter fails, and so does a full-width one,
    // although it looks like a digit.
    const struct
    {
        std::u16string value;
        bool accepted;
    } values[] = {{u"13812345678", true}, {u"19912345678", true}, {u"12812345678", false}, {u"1381234567", false},
                  {u"138123456789", false}, {u"1381234567a", false}, {u"\uff11\u0033812345678", false},
                  {std::u16string(100, u'1'), false}};
    for (const auto& c : values)
        EXPECT_EQ(PrizeExchangeForm::MatchesPatternA(c.value), c.accepted) << sr::Utf16ToUtf8(c.value);
}

// Adds the steps that lead to an open form for prize 2 and a valid set of inputs, so each test
// only scripts the reply to the exchange.
class PrizeExchangeTest : public PrizeShopTest
{
protected:
    // The form of prize 2 over the exchange reply.
    void OpenForm(const std::string& exchangeReply, int status = 200)
    {
        // Prize 1 is there so that the clicked tile is not the first. A form that always sent the
        // first prize would miss the scripted parameters. ASSERT_TRUE needs a void function, and
        // on failure it leaves only this helper.
        OpenShop({{ServicePath(), kCatalogueParams, Catalogue({1, 2})},
                  {ServicePath(), kExchangeParams, exchangeReply, status}});
        ASSERT_TRUE(RunUntil([&] { return shop->Prizes().size() == 2; }));
        Click(TransformOf(content)->GetChild(1)->get_gameObject()->GetComponent<PrizeItemView>()->button.Get());
    }
    // Each value passes its own end-edit check, so none of the fields is emptied on the way to the
    // submit.
    void FillValid()
    {
        Enter(0, u"13812345678");
        Enter(1, u"张 三");
        Enter(2, u"北京市 1 号");
    }
};

TEST_F(PrizeExchangeTest, AnInvalidFullNameEmptiesItsInputAndSubmitChecksTheNameFirst)
{
    OpenForm("{}");
    for (const std::u16string bad : {u"张三a", u"张三1", u"张三，"})
    {
        Enter(1, bad);
        EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeExchangeForm::kTipB)) << sr::Utf16ToUtf8(bad);
        EXPECT_EQ(InputText(1), u"") << sr::Utf16ToUtf8(bad);
    }
    for (const std::u16string good : {u"张三", u"张 三"})
    {
        // TipText would still return the tip of the last bad name, so the number of tips shown is
        // compared instead.
        const int32_t shown = GameHall::TipPanel::ShownCount();
        Enter(1, good);
        EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown) << sr::Utf16ToUtf8(good);
        EXPECT_EQ(InputText(1), good);
    }
    // An invalid phone is treated like an invalid name: its own tip appears and the field is
    // emptied.
    Enter(0, u"12345");
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeExchangeForm::kTipA2));
    EXPECT_EQ(InputText(0), u"");

    // All three invalid: only the full name's tip.
    Enter(1, u"a");
    Enter(2, u"");
    // Counted after the edits, because those can show tips of their own. The submit then has to
    // add exactly one, although all three inputs are empty by now.
    const int32_t shown = GameHall::TipPanel::ShownCount();
    Click(submit.Get());
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeExchangeForm::kTipB));
    // Gives a request sent by mistake time to reach the log. The one entry expected there is the
    // catalogue's.
    RunSeconds(0.3f);
    EXPECT_EQ(Requests().size(), 1u) << "nothing sent";
}

TEST_F(PrizeExchangeTest, TheRequestSendsItsParametersInOrderAndTheCodeChoosesTheTip)
{
    // Codes -1 and 0 have tips of their own and leave the balance alone, even though the -1 reply
    // carries points. With code 1 the list counts: 10, 20, 30 ends at 30, the last element. A
    // number instead of a string in the second element keeps the 40 of the first and still counts
    // as success, while a bad first element changes nothing and shows the failure tip.
    const struct
    {
        const char* name;
        std::string reply;
        int status;
        // A null tip means that no further tip is expected once the waiting tip has gone.
        const char16_t* tip;
        int32_t points;
    } cases[] = {
        {"code -1", R"({"code":-1,"list":[{"points":"1"}]})", 200, PrizeExchangeForm::kTipR1, kStartPoints},
        {"code 0", R"({"code":0})", 200, PrizeExchangeForm::kTipR2, kStartPoints},
        {"three elements", R"({"code":1,"list":[{"points":"10"},{"points":"20"},{"points":"30"}]})", 200,
         PrizeExchangeForm::kTipD, 30},
        {"a bad second element", R"({"code":1,"list":[{"points":"40"},{"points":4}]})", 200, PrizeExchangeForm::kTipD, 40},
        {"a bad first element", R"({"code":1,"list":[{"points":"x"}]})", 200, PrizeExchangeForm::kTipF, kStartPoints},
        {"no list", R"({"code":1})", 200, nullptr, kStartPoints},
        {"a failed request", "{}", 500, PrizeExchangeForm::kTipF, kStartPoints},
        {"no object", "[1]", 200, PrizeExchangeForm::kTipF, kStartPoints},
    };
    for (const auto& c : cases)
    {
        // The balance outlives the panel, and earlier cases leave 30 or 40 in it. It is reset
        // before the opening so that the shop's label starts from 700 as well.
        sr::As<GameCore::UserData>(GameCore::CurrentUser::get_Instance()->get_UserData().Get())->set_Number16(kStartPoints);
        OpenForm(c.reply, c.status);
        FillValid();
        Click(submit.Get());
        EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeExchangeForm::kWaitingTip)) << c.name;
        EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << c.name;
        // Taken after the click, with the waiting tip already up, so the one further hide belongs
        // to the reply.
        const int32_t hidden = GameHall::TipPanel::HiddenCount();
        ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeExchangeAction)) << c.name;
        RunFrames(1);
        EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1) << c.name << ": the waiting tip goes";
        if (c.tip)
            EXPECT_EQ(TipText(), sr::Utf16ToUtf8(c.tip)) << c.name;
        else
            EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PrizeExchangeForm::kWaitingTip)) << c.name << ": no tip after it";
        EXPECT_EQ(Points(), c.points) << c.name;
        EXPECT_EQ(points->get_text()->ToUtf8(), std::to_string(c.points)) << c.name << ": the shop shows them";
        const std::vector<WebRequest> requests = Requests();
        ASSERT_EQ(requests.size(), 2u) << c.name;
        // Compared as a list of pairs, so a changed order fails as much as a changed value.
        EXPECT_EQ(requests[1].params,
                  (std::vector<std::pair<std::string, std::string>>{{"action", "prize_exchange"},
                                                                    {"user", std::to_string(kUserId)},
                                                                    {"prize", "2"},
                                                                    {"note", "北京市 1 号"},
                                                                    {"name", "张 三"},
                                                                    {"phone", "13812345678"},
                                                                    {"extra", ""}}))
            << c.name;
        KolviEngine::Object::DestroyImmediate(panelObject);
        panelObject = nullptr;
    }
}

// Opens the shop with an empty catalogue, so that the records page is the only part with content,
// and reads the rows by their position in the container.
class RecordListTest : public PrizeShopTest
{
protected:
    void OpenRecords(const std::vector<WebRoute>& recordRoutes)
    {
        // The shop asks for the catalogue as it opens, so that route comes before the ones for the
        // records.
        std::vector<WebRoute> routes = {{ServicePath(), kCatalogueParams, Catalogue({})}};
        routes.insert(routes.end(), recordRoutes.begin(), recordRoutes.end());
        OpenShop(routes);
        // With the catalogue request over, the tests begin without another service request
        // running.
        ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeListAction));
    }
    // The row and its child have to exist, since the lookups are used unchecked. Tests wait for
    // the records before they call this.
    std::string RowText(size_t row, const char* child) const
    {
        const sr::Ref<KolviEngine::Transform> found =
            TransformOf(rowContainer)->GetChild(int32_t(row))->FindChild(Text(child));
        return found->GetComponent<KolviEngine::UI::Text>()->get_text()->ToUtf8();
    }
    sr::Ref<KolviEngine::UI::Text> RowLabel(size_t row, const char* child) const
    {
        return TransformOf(rowContainer)->GetChild(int32_t(row))->FindChild(Text(child))->GetComponent<KolviEngine::UI::Text>();
    }
};

TEST_F(RecordListTest, KnownRecordsAddNothingAndTheirRowsAreRefilledOnlyWhenTheirFirstTextDiffers)
{
    // Both routes have the same path and parameters and are used up in order: the first visit to
    // the page gets two records, the second gets three.
    OpenRecords({{ServicePath(), kRecordsParams,
                  Records({{"A-1", "prize 1", "2026-12-01", "true"}, {"A-2", "prize 2", "2026-12-02", "false"}})},
                 {ServicePath(), kRecordsParams,
                  Records({{"A-2", "changed", "2026-12-09", "true"}, {"A-3", "prize 3", "2026-12-03", "true"},
                           {"A-1", "changed", "2026-12-09", "false"}})}});
    Click(recordsTab.Get());
    const sr::Ref<WebRecordListPanel> page = shop->recordsPage;
    ASSERT_TRUE(RunUntil([&] { return page->Records().size() == 2; }));
    // The request has to be over before the tab is opened again, because the page refuses a second
    // one while the first is running.
    ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeRecordsAction));
    EXPECT_EQ(RowText(0, "First"), "A-1");
    EXPECT_EQ(RowText(0, "Status"), "已发放");
    EXPECT_EQ(RowText(1, "Second"), "prize 2");
    EXPECT_EQ(RowText(1, "Status"), "待发放");

    // Row 0 keeps its first text (only shown again); row 1's first text is changed by hand (refilled).
    RowLabel(0, "Second")->set_text(Text("kept"));
    RowLabel(1, "First")->set_text(Text("stale"));
    Click(catalogueTab.Get());
    EXPECT_FALSE(TransformOf(rowContainer)->GetChild(0)->get_gameObject()->get_activeSelf()) << "hidden with the page";
    Click(recordsTab.Get());
    // Records are told apart by their order text. Of A-2, A-3 and A-1 only A-3 is new, so two
    // records become three and the "changed" values are dropped.
    ASSERT_TRUE(RunUntil([&] { return page->Records().size() == 3; }));
    EXPECT_EQ(page->Records()[1].second, u"prize 2") << "a known record adds nothing";
    EXPECT_EQ(RowText(0, "Second"), "kept");
    EXPECT_TRUE(TransformOf(rowContainer)->GetChild(0)->get_gameObject()->get_activeSelf());
    // The row is refilled from the record the page already holds, so it shows "prize 2" and not
    // the second reply's "changed".
    EXPECT_EQ(RowText(1, "First"), "A-2");
    EXPECT_EQ(RowText(1, "Second"), "prize 2");
    ASSERT_EQ(TransformOf(rowContainer)->get_childCount(), 3) << "the new record takes a row of its own";
    EXPECT_EQ(RowText(2, "First"), "A-3");
    EXPECT_EQ(RowText(2, "Status"), "已发放");
}

TEST_F(RecordListTest, ASecondRequestWhileOneRunsIsRefusedAndFailuresShowTheirTips)
{
    OpenRecords({{ServicePath(), kRecordsParams, Records({{"A-1", "p", "t", "true"}}), 200, 300}});
    Click(recordsTab.Get());
    // Called straight after the click, while the first request is still on its way.
    shop->recordsPage->Reload();
    ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeRecordsAction));
    RunFrames(1);
    EXPECT_EQ(Requests().size(), 2u) << "the catalogue and one records request";
    EXPECT_EQ(shop->recordsPage->Records().size(), 1u);
    KolviEngine::Object::DestroyImmediate(panelObject);

    // Unlike the catalogue, this page tells the failures apart. A failed request, an empty list
    // and a body it cannot read each have their own tip. A done of 1 instead of true is enough to
    // make the whole list unreadable.
    const struct
    {
        int status;
        std::string body;
        const char16_t* tip;
    } cases[] = {{500, "{}", WebRecordListPanel::kFailedTip},
                 // The transport counts an empty answer as failed.
                 {200, "", WebRecordListPanel::kFailedTip},
                 {200, R"({"records":[]})", WebRecordListPanel::kEmptyTip},
                 {200, R"({"records":[{"order":"A","prize":"p","time":"t","done":1}]})", WebRecordListPanel::kUnreadableTip},
                 {200, "[]", WebRecordListPanel::kUnreadableTip}};
    for (const auto& c : cases)
    {
        OpenRecords({{ServicePath(), kRecordsParams, c.body, c.status}});
        Click(recordsTab.Get());
        // Taken after the click that sends the request, so the one further hide is due to the
        // reply.
        const int32_t hidden = GameHall::TipPanel::HiddenCount();
        ASSERT_TRUE(ServiceRequestEnded(HallWeb::kPrizeRecordsAction)) << c.body;
        RunFrames(1);
        EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1) << c.body;
        EXPECT_EQ(TipText(), sr::Utf16ToUtf8(c.tip)) << c.body;
        EXPECT_TRUE(shop->recordsPage->Records().empty()) << c.body;
        KolviEngine::Object::DestroyImmediate(panelObject);
    }
    panelObject = nullptr;
}
} // namespace
} // namespace GameHall::UI

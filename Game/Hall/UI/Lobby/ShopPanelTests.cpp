// The coin shop list: prices read and written, the list's parsing, its rows on the product page
// of the payment dialog against the scripted web server, and its failures.
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"

#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameHall::UI
{
namespace
{
TEST(ShopPriceTest, PricesReadInvariantWithSeparatorsAndWriteTheShortestRoundTrip)
{
    // The third column is what PriceText writes, which need not be the text read: "30.00" becomes
    // 30 and returns as "30", and "1,234.5" loses its comma.
    const struct
    {
        std::u16string text;
        double value;
        std::u16string written;
    } cases[] = {{u"6", 6, u"6"},       {u"0.99", 0.99, u"0.99"},         {u"1,234.5", 1234.5, u"1234.5"},
                 {u"30.00", 30, u"30"}, {u"1,000,000", 1e6, u"1000000"}, {u"0.1", 0.1, u"0.1"}};
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(ParsePrice(c.text), c.value) << sr::Utf16ToUtf8(c.text);
        EXPECT_EQ(PriceText(ParsePrice(c.text)), c.written) << sr::Utf16ToUtf8(c.text);
    }
    // The texts fail at different steps. U+FF16, a full-width six, is refused as non-ASCII; "6 ",
    // "1e3" and "1.2.3" leave characters unread; "nan", "inf" and "-6" parse but fail the range
    // check. The long number fits a double yet exceeds the largest float, about 3.4e38.
    for (const std::u16string bad : {u"", u"six", u"6 ", u"1e3", u"\uff16", u"1.2.3", u"nan", u"inf", u"-6",
                                     u"1000000000000000000000000000000000000000"})
        EXPECT_THROW(ParsePrice(bad), std::invalid_argument) << sr::Utf16ToUtf8(bad);
}

// Each third element breaks a different step: a price that is a JSON number, an absent "extra", an
// id with a trailing letter, and an element that has no members at all. The outcome must be the
// same for all four.
TEST(ShopParseTest, ABadElementEndsTheListKeepingTheProductsBeforeItAndIsLogged)
{
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    const struct
    {
        std::u16string name;
        std::u16string third;
    } cases[] = {
        {u"a number that is not text", uR"({"id":"3","price":9,"amount":"1","code":"c","extra":"","kind":"1"})"},
        {u"a missing key", uR"({"id":"3","price":"9","amount":"1","code":"c","kind":"1"})"},
        {u"a number that does not parse", uR"({"id":"3x","price":"9","amount":"1","code":"c","extra":"","kind":"1"})"},
        {u"no object", u"7"},
    };
    for (const auto& c : cases)
    {
        // The second product also covers wide values: 5000000000 does not fit 32 bits, so amount
        // has to be read as 64-bit. Its kind 7 is stored unchanged, since the choice between two
        // formats is made only when a row is built.
        const std::u16string text =
            uR"({"products":[{"id":"1","price":"6","amount":"60","code":"coins.6","extra":"first","kind":"1"},)"
            uR"({"id":"2","price":"1,234.5","amount":"5000000000","code":"coins.big","extra":"","kind":"7"},)" +
            c.third + u"]}";
        // The recorder lives through all the cases, so each one compares with the count before it
        // and expects exactly one more entry.
        const size_t errorsBefore = log.CountContaining("product list read up to it");
        const std::vector<ProductInfo> products = ShopPanel::ParseList(text);
        ASSERT_EQ(products.size(), 2u) << sr::Utf16ToUtf8(c.name);
        EXPECT_EQ(products[0].productId, 1);
        EXPECT_EQ(products[0].price, 6);
        EXPECT_EQ(products[0].amount, 60);
        EXPECT_EQ(products[0].productCode, u"coins.6");
        EXPECT_EQ(products[0].extraText, u"first");
        EXPECT_EQ(products[0].kind, 1);
        EXPECT_EQ(products[1].price, 1234.5);
        EXPECT_EQ(products[1].amount, 5000000000);
        EXPECT_EQ(products[1].kind, 7);
        EXPECT_EQ(log.CountContaining("product list read up to it"), errorsBefore + 1) << sr::Utf16ToUtf8(c.name);
    }
    // Empty text is not parsed at all, while the other two raise inside ParseList and are caught
    // there. To the caller all three look alike: an empty list and no exception.
    EXPECT_TRUE(ShopPanel::ParseList(u"").empty());
    EXPECT_TRUE(ShopPanel::ParseList(u"not json").empty());
    EXPECT_TRUE(ShopPanel::ParseList(uR"({"products":{}})").empty());
}

class ShopPanelTest : public PayPanelTest
{
protected:
    // The dialog opened on WeChat's product page over the list reply.
    void OpenProducts(const std::string& listReply, int status = 200)
    {
        // The reply has to be in place before the click below, because opening the product page
        // sends the list request.
        Serve({{ListPath(), "{}", listReply, status}});
        Open();
        Click(channelButtons[1].Get());
    }
};

TEST_F(ShopPanelTest, RowsTakeTheirKindsPrefabAndFormatAndTheirPriceText)
{
    // Kinds 1, 2 and 0 show that only 1 selects the first prefab and format; the other two share
    // the second.
    OpenProducts(ListReply({{"11", "6", "60", "coins.6", "", "1"},
                            {"12", "1,234.5", "5000", "coins.big", "x", "2"},
                            {"13", "0.99", "10", "coins.1", "", "0"}}));
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(ShopPanel::kWaitingTip));
    // Read before RunUntil lets the main-thread part of the reply run, so the hide it causes is
    // counted as exactly one.
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 3; }));
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1) << "the reply hides the waiting tip";
    const struct
    {
        const char* prefab;
        const char* amount;
        const char* price;
    } rows[] = {{"ShopRowCoins", "60金币", "￥6"}, {"ShopRowOther", "5000金币礼包", "￥1234.5"},
                {"ShopRowOther", "10金币礼包", "￥0.99"}};
    for (size_t i = 0; i < 3; ++i)
    {
        const sr::Ref<ShopItem>& item = shop->Items()[i];
        // rfind with position 0 is a "starts with" test, which allows for a suffix on the name of
        // an instantiated object.
        EXPECT_EQ(item->get_gameObject()->get_name()->ToUtf8().rfind(rows[i].prefab, 0), 0u) << i;
        EXPECT_TRUE(item->get_gameObject()->get_activeSelf()) << i;
        EXPECT_EQ(item->amountText->get_text()->ToUtf8(), rows[i].amount) << i;
        EXPECT_EQ(item->priceText->get_text()->ToUtf8(), rows[i].price) << i;
        EXPECT_EQ(item->get_transform()->get_parent()->get_name()->ToUtf8(), Names::kShopItems) << i;
    }
    EXPECT_EQ(shop->GetPriceText(u"coins.big"), u"1234.5");
    EXPECT_EQ(shop->GetPriceText(u"coins.1"), u"0.99");
    EXPECT_EQ(shop->GetPriceText(u"coins.unknown"), u"");

    // Back to the channel page: the shop is disabled and its rows go.
    const sr::Ref<KolviEngine::GameObject> firstRow = shop->Items()[0]->get_gameObject();
    Click(back.Get());
    RunFrames(2);
    EXPECT_TRUE(shop->Items().empty());
    EXPECT_TRUE(shop->Products().empty());
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(firstRow.Get())) << "the row was destroyed";
}

TEST_F(ShopPanelTest, AnEmptyListShowsTheEmptyTipForFiveSeconds)
{
    // A valid reply with no elements reaches BuildItems, which takes its early return; this is not
    // the failure path.
    OpenProducts(R"({"products":[]})");
    ASSERT_TRUE(RunUntil([&] { return TipText() == sr::Utf16ToUtf8(ShopPanel::kEmptyTip); }));
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 5.0f);
    EXPECT_FALSE(GameHall::TipPanel::Current().flag1) << "no busy icon";
    EXPECT_TRUE(GameHall::TipPanel::Current().flag2) << "it hides itself";
    EXPECT_TRUE(shop->Items().empty());
}

TEST_F(ShopPanelTest, AHttpFailureHidesTheWaitingTipAndShowsTheFailureTip)
{
    // The body is readable JSON, so the status alone makes this a failure. Were the body parsed,
    // the list would come out empty and the empty tip would appear instead.
    OpenProducts("{}", 500);
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    ASSERT_TRUE(RunUntil([&] { return TipText() == sr::Utf16ToUtf8(ShopPanel::kFailedTip); }));
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1);
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag2) << "the tip does not stay";
    EXPECT_TRUE(shop->Items().empty());
}

TEST_F(ShopPanelTest, AListThatArrivesAfterThePageWasLeftBuildsNoRows)
{
    // Two replies are queued for the same path, with one row and then two, so the row count tells
    // which list was built. Rows of both lists together would make three.
    Serve({{ListPath(), "{}", ListReply({{"1", "6", "60", "a", "", "1"}}), 200, 300},
           {ListPath(), "{}", ListReply({{"1", "6", "60", "a", "", "1"}, {"2", "12", "130", "b", "", "1"}})}});
    Open();
    Click(channelButtons[1].Get());
    // The page is left while the first request is still running, so its reply finds the panel
    // disabled but not destroyed.
    Click(back.Get());
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    ASSERT_TRUE(ListRequestEnded());
    EXPECT_TRUE(shop->Items().empty());
    // OnReply hides the tip before it checks whether the panel is active, so the tip goes although
    // no rows are built.
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1) << "the waiting tip went";

    Click(channelButtons[1].Get());
    ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; }));
    // Extra time for rows that come late; without it a surplus row could appear after the check.
    RunSeconds(0.2f);
    EXPECT_EQ(shop->Items().size(), 2u);
    const sr::Ref<sr::String> items = sr::String::FromUtf8(Names::kShopItems);
    // Counts the children in the scene as well as Items, which would reveal a row that the panel
    // no longer tracks.
    EXPECT_EQ(shop->get_transform()->FindChild(items.Get())->get_childCount(), 2);
}

TEST_F(ShopPanelTest, ABadThirdElementShowsTheFirstTwoRows)
{
    // The third price "x" makes ParsePrice raise after the first two products were added, so the
    // list ends at two.
    OpenProducts(R"({"products":[{"id":"1","price":"6","amount":"60","code":"a","extra":"","kind":"1"},)"
                 R"({"id":"2","price":"12","amount":"130","code":"b","extra":"","kind":"1"},)"
                 R"({"id":"3","price":"x","amount":"1","code":"c","extra":"","kind":"1"}]})");
    ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; }));
    RunSeconds(0.5f);
    EXPECT_EQ(shop->Items().size(), 2u);
    // The refused product never entered the list, so its code is unknown, just like one that was
    // never sent.
    EXPECT_EQ(shop->GetPriceText(u"c"), u"");
}
} // namespace
} // namespace GameHall::UI

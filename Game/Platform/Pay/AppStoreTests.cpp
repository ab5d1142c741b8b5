#include "Game/Platform/Pay/AppStoreManager.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Game/Platform/Public/IosPlatformUtil.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"

using NativeGlue::AppStoreManager;
using services::storekit::Product;
using services::storekit::Store;
using services::storekit::Transaction;
using services::storekit::TransactionState;

namespace {

class AppStoreTest : public NativeGlueTest
{
protected:
    AppStoreTest()
    {
        Store::Shared().SetAppStoreReceipt({'r', 'e', 'c', 0xFF, 0x00, '?'});
        NativeGlue::IosPlatformUtil::sharedInstance().Init(nullptr);
    }
};

const Product kCoins{"com.kolvi.coins6", "6 coins", "A purse of coins", "6.00"};

TEST_F(AppStoreTest, AValidProductAddsOnePaymentAndAPurchaseAnswersItsReceiptThenFinishes)
{
    _pay(3, "", "", "", "", "com.kolvi.coins6", "6");
    const auto requests = Store::Shared().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].identifiers, (std::vector<std::string>{"com.kolvi.coins6"}));
    ASSERT_TRUE(Store::Shared().AnswerRequest({{kCoins, Product{"com.kolvi.other", "", "", ""}}, {}}));
    const auto payments = Store::Shared().AddedPayments();
    ASSERT_EQ(payments.size(), 1u) << "one payment per request";
    EXPECT_EQ(payments[0].productIdentifier, "com.kolvi.coins6");

    Store::Shared().UpdateTransactions({{"T1", "com.kolvi.coins6", TransactionState::Purchasing, 0}});
    EXPECT_TRUE(DeliverFrame().empty());
    Store::Shared().UpdateTransactions({{"T1", "com.kolvi.coins6", TransactionState::Purchased, 0}});
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"ApplePayResponse({\"receipt-data\":\"cmVj/wA/\","
                                                         "\"result\":\"Success\",\"orderID\":\"T1\","
                                                         "\"productId\":\"com.kolvi.coins6\"})"}));
    EXPECT_EQ(Store::Shared().FinishedTransactionIdentifiers(), (std::vector<std::string>{"T1"}));
}

TEST_F(AppStoreTest, CancelFailureRestoreAndUnknownProductsAnswerAsTheScriptsExpect)
{
    Store::Shared().UpdateTransactions({{"T2", "p", TransactionState::Failed, services::storekit::kErrorPaymentCancelled},
                                        {"T3", "p", TransactionState::Failed, 0},
                                        {"T4", "p", TransactionState::Restored, 0},
                                        {"T5", "p", TransactionState::Deferred, 0}});
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"ApplePayResponse({\"result\":\"cancelIAP\"})",
                                                         "ApplePayResponse({\"result\":\"failedIAP\"})"}));
    EXPECT_EQ(Store::Shared().FinishedTransactionIdentifiers(), (std::vector<std::string>{"T2", "T3", "T4"}));

    _pay(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(Store::Shared().Requests().back().identifiers, (std::vector<std::string>{""}));
    Store::Shared().AnswerRequest({{}, {""}});
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"ApplePayResponse({\"result\":\"failedIAP\"})"}));
    _pay(3, "", "", "", "", "x", "");
    Store::Shared().AnswerRequest({});
    EXPECT_TRUE(DeliverFrame().empty()) << "no product and no invalid identifier: only a log line";
    EXPECT_TRUE(Store::Shared().AddedPayments().empty());
}

TEST_F(AppStoreTest, TheReceiptGoesToTheScriptsButNeverToTheLog)
{
    std::vector<uint8_t> receipt;
    for (int index = 0; index < 120; ++index)
        receipt.push_back(uint8_t(index * 37 + 11));
    Store::Shared().SetAppStoreReceipt(receipt);
    const std::string base64 = sr::Base64Encode(receipt);
    StderrCapture capture;
    _pay(3, "", "", "", "", "com.kolvi.coins6", "6");
    ASSERT_TRUE(Store::Shared().AnswerRequest({{kCoins}, {}}));
    Store::Shared().UpdateTransactions({{"T7", "com.kolvi.coins6", TransactionState::Purchased, 0}});
    const std::string log = capture.Text();
    const auto delivered = DeliverFrame();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0].find("\"receipt-data\":\"" + base64 + "\""), std::string::npos) << delivered[0];
    EXPECT_NE(log.find("ApplePayResponse for T7"), std::string::npos) << "the capture holds the purchase's lines";
    ExpectNotLogged(log, base64, "the receipt");
}

TEST_F(AppStoreTest, ATransactionAnEarlierRunLeftUnfinishedIsDeliveredAtLaunch)
{
    Store::Shared().Reset();
    Store::Shared().UpdateTransactions({{"T9", "com.kolvi.coins6", TransactionState::Purchased, 0}});
    NativeGlue::IosPlatformUtil::sharedInstance().Init(nullptr);
    const auto delivered = DeliverFrame();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0].find("\"orderID\":\"T9\""), std::string::npos) << delivered[0];
    EXPECT_EQ(Store::Shared().FinishedTransactionIdentifiers(), (std::vector<std::string>{"T9"}));
}

} // namespace

#include "Game/Platform/Pay/AppStoreManager.h"

#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Game/Platform/Public/JsonText.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"
#include "Runtime/Player/iOS/ScriptMessageQueue.h"

namespace NativeGlue {
namespace {

using services::storekit::Store;
using services::storekit::TransactionState;

// The products request's delegate: hands the response to the shared manager.
class AppStoreRequestDelegate : public services::storekit::ProductsRequestDelegate
{
public:
    void productsRequestDidReceiveResponse(const services::storekit::ProductsResponse& response) override
    {
        AppStoreManager::sharedInstance().productsRequestDidReceiveResponse(response);
    }
};

} // namespace

AppStoreManager& AppStoreManager::sharedInstance()
{
    return SharedInstance<AppStoreManager>::Get();
}

void AppStoreManager::Init()
{
    Store::Shared().AddObserver(this);
    uikit::SystemLog("内购初始化成功");
}

void AppStoreManager::Pay(const PayOrder& order)
{
    uikit::SystemLog("Appstore支付： %s", order.productCode.c_str());
    Store::Shared().StartProductsRequest({order.productCode}, std::make_shared<AppStoreRequestDelegate>());
}

void AppStoreManager::productsRequestDidReceiveResponse(const services::storekit::ProductsResponse& response)
{
    uikit::SystemLog("收到商品回馈消息");
    if (!response.products.empty())
    {
        for (const services::storekit::Product& product : response.products)
            uikit::SystemLog("response Product %s", product.productIdentifier.c_str());
        const services::storekit::Product& first = response.products.front();
        uikit::SystemLog("InAppPurchase Product title: %s", first.localizedTitle.c_str());
        uikit::SystemLog("InAppPurchase Product description: %s", first.localizedDescription.c_str());
        uikit::SystemLog("InAppPurchase Product price: %s", first.price.c_str());
        uikit::SystemLog("InAppPurchase Product id: %s", first.productIdentifier.c_str());
        Store::Shared().AddPayment(first);
    }
    else
        uikit::SystemLog("没有商品");
    if (!response.invalidProductIdentifiers.empty())
    {
        Answer(JsonObjectText({{"result", "failedIAP"}}, false));
        for (const std::string& identifier : response.invalidProductIdentifiers)
            uikit::SystemLog("非法产品id : %s", identifier.c_str());
    }
}

void AppStoreManager::paymentQueueUpdatedTransactions(const std::vector<services::storekit::Transaction>& transactions)
{
    for (const services::storekit::Transaction& transaction : transactions)
        switch (transaction.state)
        {
            case TransactionState::Purchasing:
                uikit::SystemLog("商品添加进列表");
                break;
            case TransactionState::Purchased:
                uikit::SystemLog("交易完成");
                completeTransaction(transaction);
                break;
            case TransactionState::Failed:
                uikit::SystemLog("交易失败");
                failedTransaction(transaction);
                break;
            case TransactionState::Restored:
                uikit::SystemLog("已经购买过该商品");
                restoreTransaction(transaction);
                break;
            default:
                uikit::SystemLog("交易异常");
                break;
        }
}

void AppStoreManager::completeTransaction(const services::storekit::Transaction& transaction)
{
    const std::vector<uint8_t> receipt = Store::Shared().AppStoreReceipt();
    // The receipt is the player's proof of purchase: it goes to the scripts, never to the log.
    const std::string json = JsonObjectText({{"receipt-data", sr::Base64Encode(receipt)},
                                             {"result", "Success"},
                                             {"orderID", transaction.transactionIdentifier},
                                             {"productId", transaction.productIdentifier}},
                                            false);
    uikit::SystemLog("ApplePayResponse for %s", transaction.transactionIdentifier.c_str());
    Answer(json);
    Store::Shared().FinishTransaction(transaction);
}

void AppStoreManager::failedTransaction(const services::storekit::Transaction& transaction)
{
    uikit::SystemLog("InAppPurchase failedTransaction.");
    if (transaction.errorCode == services::storekit::kErrorPaymentCancelled)
    {
        uikit::SystemLog("支付取消");
        Answer(JsonObjectText({{"result", "cancelIAP"}}, false));
    }
    else
    {
        uikit::SystemLog("支付失败%d", transaction.errorCode);
        Answer(JsonObjectText({{"result", "failedIAP"}}, false));
    }
    Store::Shared().FinishTransaction(transaction);
}

void AppStoreManager::restoreTransaction(const services::storekit::Transaction& transaction)
{
    uikit::SystemLog("InAppPurchase restoreTransaction");
    Store::Shared().FinishTransaction(transaction);
}

void AppStoreManager::Answer(const std::string& json) const
{
    QueueScriptMessage(kScriptObjectName, "ApplePayResponse", json.c_str());
}

} // namespace NativeGlue

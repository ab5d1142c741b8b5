#pragma once
// App Store purchases through the store kit: a products request for the one product
// identifier, one payment for the first product found, and the queue observer's outcomes
// answered to the scripts as "ApplePayResponse" (the receipt and the identifiers go as they are;
// the device does not check receipts). Observes the payment queue from Init on.
#include <memory>

#include "Game/Platform/Pay/PayManager.h"
#include "Host/Services/StoreKit.h"

namespace NativeGlue {

class AppStoreManager : public PayManager, public services::storekit::TransactionObserver
{
public:
    static AppStoreManager& sharedInstance();
    void Init();
    // Uses the product code only.
    void Pay(const PayOrder& order) override;

    void productsRequestDidReceiveResponse(const services::storekit::ProductsResponse& response);
    void paymentQueueUpdatedTransactions(const std::vector<services::storekit::Transaction>& transactions) override;
    void completeTransaction(const services::storekit::Transaction& transaction);
    void failedTransaction(const services::storekit::Transaction& transaction);
    void restoreTransaction(const services::storekit::Transaction& transaction);

private:
    void Answer(const std::string& json) const;
};

} // namespace NativeGlue

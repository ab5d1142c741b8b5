#pragma once
// A scripted double of the store kit: product requests answered by the test, the default payment
// queue with its transaction observers, and the application's receipt. Payments added to the
// queue and finished transactions are recorded; the test plays the store's side (a products
// response, transaction updates). A transaction left unfinished is delivered to every observer
// added later, as the store does at launch. Observers and delegates are called on the thread
// that plays the outcome, outside the kit's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services::storekit
{

struct Product
{
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string price;
};

struct ProductsResponse
{
    std::vector<Product> products;
    std::vector<std::string> invalidProductIdentifiers;
};

class ProductsRequestDelegate
{
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(const ProductsResponse& response) = 0;
};

enum class TransactionState : int32_t
{
    Purchasing = 0,
    Purchased = 1,
    Failed = 2,
    Restored = 3,
    Deferred = 4,
};

inline constexpr int32_t kErrorPaymentCancelled = 2;

struct Transaction
{
    std::string transactionIdentifier;
    std::string productIdentifier; // of the transaction's payment
    TransactionState state = TransactionState::Purchasing;
    int32_t errorCode = 0;
};

class TransactionObserver
{
public:
    virtual ~TransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<Transaction>& transactions) = 0;
};

class Store
{
public:
    static Store& Shared();

    // The glue's side.
    void StartProductsRequest(std::vector<std::string> identifiers, std::shared_ptr<ProductsRequestDelegate> delegate);
    void AddObserver(TransactionObserver* observer);
    void RemoveObserver(TransactionObserver* observer);
    void AddPayment(const Product& product);
    void FinishTransaction(const Transaction& transaction);
    std::vector<uint8_t> AppStoreReceipt();

    // The test's side.
    struct Request
    {
        std::vector<std::string> identifiers;
        std::shared_ptr<ProductsRequestDelegate> delegate;
    };
    std::vector<Request> Requests();
    // Answers the oldest unanswered request; false when there is none.
    bool AnswerRequest(const ProductsResponse& response);
    // Delivers the update to every observer; a transaction stays unfinished until finished.
    void UpdateTransactions(const std::vector<Transaction>& transactions);
    std::vector<Product> AddedPayments();
    std::vector<std::string> FinishedTransactionIdentifiers();
    void SetAppStoreReceipt(std::vector<uint8_t> receipt);
    void Reset();

private:
    Store() = default;

    std::mutex m_Lock;
    std::vector<Request> m_Requests;
    size_t m_Answered = 0;
    std::vector<TransactionObserver*> m_Observers;
    std::vector<Transaction> m_Unfinished;
    std::vector<Product> m_Payments;
    std::vector<std::string> m_Finished;
    std::vector<uint8_t> m_Receipt;
};

} // namespace services::storekit

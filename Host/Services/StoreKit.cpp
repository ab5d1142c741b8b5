#include "Host/Services/StoreKit.h"

#include <algorithm>

namespace services::storekit
{

Store& Store::Shared()
{
    static Store* const store = new Store;
    return *store;
}

void Store::StartProductsRequest(std::vector<std::string> identifiers, std::shared_ptr<ProductsRequestDelegate> delegate)
{
    std::lock_guard lock(m_Lock);
    m_Requests.push_back({std::move(identifiers), std::move(delegate)});
}

void Store::AddObserver(TransactionObserver* observer)
{
    std::vector<Transaction> pending;
    {
        std::lock_guard lock(m_Lock);
        if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
            return;
        m_Observers.push_back(observer);
        pending = m_Unfinished;
    }
    if (!pending.empty())
        observer->paymentQueueUpdatedTransactions(pending);
}

void Store::RemoveObserver(TransactionObserver* observer)
{
    std::lock_guard lock(m_Lock);
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

void Store::AddPayment(const Product& product)
{
    std::lock_guard lock(m_Lock);
    m_Payments.push_back(product);
}

void Store::FinishTransaction(const Transaction& transaction)
{
    std::lock_guard lock(m_Lock);
    m_Finished.push_back(transaction.transactionIdentifier);
    std::erase_if(m_Unfinished, [&](const Transaction& unfinished) {
        return unfinished.transactionIdentifier == transaction.transactionIdentifier;
    });
}

std::vector<uint8_t> Store::AppStoreReceipt()
{
    std::lock_guard lock(m_Lock);
    return m_Receipt;
}

std::vector<Store::Request> Store::Requests()
{
    std::lock_guard lock(m_Lock);
    return m_Requests;
}

bool Store::AnswerRequest(const ProductsResponse& response)
{
    std::shared_ptr<ProductsRequestDelegate> delegate;
    {
        std::lock_guard lock(m_Lock);
        if (m_Answered >= m_Requests.size())
            return false;
        delegate = m_Requests[m_Answered++].delegate;
    }
    if (delegate)
        delegate->productsRequestDidReceiveResponse(response);
    return true;
}

void Store::UpdateTransactions(const std::vector<Transaction>& transactions)
{
    std::vector<TransactionObserver*> observers;
    {
        std::lock_guard lock(m_Lock);
        for (const Transaction& transaction : transactions)
        {
            std::erase_if(m_Unfinished, [&](const Transaction& unfinished) {
                return unfinished.transactionIdentifier == transaction.transactionIdentifier;
            });
            m_Unfinished.push_back(transaction);
        }
        observers = m_Observers;
    }
    for (TransactionObserver* observer : observers)
        observer->paymentQueueUpdatedTransactions(transactions);
}

std::vector<Product> Store::AddedPayments()
{
    std::lock_guard lock(m_Lock);
    return m_Payments;
}

std::vector<std::string> Store::FinishedTransactionIdentifiers()
{
    std::lock_guard lock(m_Lock);
    return m_Finished;
}

void Store::SetAppStoreReceipt(std::vector<uint8_t> receipt)
{
    std::lock_guard lock(m_Lock);
    m_Receipt = std::move(receipt);
}

void Store::Reset()
{
    std::lock_guard lock(m_Lock);
    m_Requests.clear();
    m_Answered = 0;
    m_Observers.clear();
    m_Unfinished.clear();
    m_Payments.clear();
    m_Finished.clear();
    m_Receipt.clear();
}

} // namespace services::storekit

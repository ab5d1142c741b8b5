#pragma once
// Payment kind 1: the DinPay bank-card gateway. The order record is filled, its parameter text
// signed with the merchant's RSA key over MD5 (sign type "RSA-S") and handed to the bank-card
// SDK over the root view controller; the SDK's result is shown in an alert and nothing is sent
// to the scripts. Main thread.
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Game/Platform/Pay/PayManager.h"
#include "Host/Services/PaymentKits.h"

namespace NativeGlue {

using DinPayOrder = std::map<std::string, std::string>;

class DinPaySDK : public PayManager, public services::payments::BankCardResultDelegate
{
public:
    static DinPaySDK& sharedInstance();
    // Uses the notify address, the order number and the price.
    void Pay(const PayOrder& order) override;
    void onPayResult(const std::string& result) override;

    // The record's parameter text: the required parameters and a non-empty "redo_flag", sorted by
    // name, name=value joined by "&"; none when a required one is missing.
    static std::optional<std::string> ParameterText(const DinPayOrder& order);
    // "yyyy-MM-dd HH:mm:ss" in the device's time zone.
    static std::string OrderTime(std::time_t time);
    // The clock of the order time; a seam.
    void SetClock(std::function<std::time_t()> clock);

private:
    std::function<std::time_t()> m_Clock;
};

} // namespace NativeGlue

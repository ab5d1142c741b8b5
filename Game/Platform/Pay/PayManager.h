#pragma once
// The common shape of the payment managers: one shared instance each, the script message
// operation, and the pay operation that takes the six order texts of `_pay` in its order
// (notify address, order number, order time, product name, product code, price).
#include <string>

#include "Game/Platform/Public/IosPlatformUtil.h"

namespace NativeGlue {

struct PayOrder
{
    std::string notifyAddress;
    std::string orderNo;
    std::string orderTime;
    std::string productName;
    std::string productCode;
    std::string productPrice;
};

class PayManager : public ScriptMessageSender
{
public:
    virtual ~PayManager() = default;
    virtual void Pay(const PayOrder& order) = 0;
};

} // namespace NativeGlue

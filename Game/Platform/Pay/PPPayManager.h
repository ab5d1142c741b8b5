#pragma once
// A fifth payment manager that no payment kind reaches; its pay operation does nothing.
#include <string>

#include "Game/Platform/Pay/PayManager.h"
#include "Game/Platform/Public/SharedInstance.h"

namespace NativeGlue {

class PPPayManager : public ScriptMessageSender
{
public:
    static PPPayManager& sharedInstance() { return SharedInstance<PPPayManager>::Get(); }
    // (version, sign type, notify address, order number, order time, order amount, product name,
    // product code, price)
    void Pay(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
             const std::string&, const std::string&, const std::string&, const std::string&) const
    {
    }
};

} // namespace NativeGlue

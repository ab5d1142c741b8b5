// `_pay`: one request on the channel of the payment kind.
#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Pay/AliPayManager.h"
#include "Game/Platform/Pay/AppStoreManager.h"
#include "Game/Platform/Pay/DinPaySDK.h"
#include "Game/Platform/Pay/WeiXinPayManager.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeText.h"

extern "C" {

void _pay(int32_t kind, const char* notifyAddress, const char* orderNo, const char* orderTime,
          const char* productName, const char* productCode, const char* productPrice)
{
    using namespace NativeGlue;
    PayManager* manager = nullptr;
    switch (kind)
    {
        case 0:
            manager = &WeiXinPayManager::sharedInstance();
            break;
        case 1:
            manager = &DinPaySDK::sharedInstance();
            break;
        case 2:
            manager = &AliPayManager::sharedInstance();
            break;
        case 3:
            manager = &AppStoreManager::sharedInstance();
            break;
        default:
            return;
    }
    manager->Pay({MakeText(notifyAddress), MakeText(orderNo), MakeText(orderTime), MakeText(productName),
                  MakeText(productCode), MakeText(productPrice)});
}

// The script side's name of the same entry point.
void _payByType(int32_t type, const char* notifyAddress, const char* orderNo, const char* orderTime,
                const char* productName, const char* productCode, const char* productPrice)
    __attribute__((alias("_pay")));
}

#pragma once
// The merchant values of the payment channels. They come from the game's configuration (the
// application sets them at launch) and are never built into the program, shown or logged.
#include <string>

namespace NativeGlue {

struct PaymentSettings
{
    // Every value defaults to empty, so a caller names only those it sets.
    // Alipay wallet: the partner identity (also the seller), the merchant's PKCS#8 private key
    // in Base64 and the host of the wallet's mobile site.
    std::string alipayPartner{};
    std::string alipayPrivateKey{};
    std::string alipayShowUrl{};
    // WeChat Pay: application identity, merchant id, API key and the unified-order address.
    std::string wechatAppId{};
    std::string wechatMerchantId{};
    std::string wechatApiKey{};
    std::string wechatUnifiedOrderUrl{};
    // DinPay: merchant number and the merchant's PKCS#8 private key in Base64.
    std::string dinpayMerchantCode{};
    std::string dinpayPrivateKey{};

    // A copy of the values in force; any thread.
    static PaymentSettings Current();
    static void Set(PaymentSettings settings);
};

} // namespace NativeGlue

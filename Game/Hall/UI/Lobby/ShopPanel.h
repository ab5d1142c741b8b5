#pragma once
// The coin shop list on the payment dialog's product page: the products come from the web
// service as JSON (parsed on the request's thread), one row a product with its amount, price and
// buy button, which hands the product to the payment panel. Rows and tips change only on the
// main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
// One product of the list, from the six text members of its element.
struct ProductInfo
{
    int64_t productId = 0;
    double price = 0;
    // The coins the product gives.
    int64_t amount = 0;
    // The code the payment channels know the product by.
    std::u16string productCode;
    std::u16string extraText;
    // 1 takes the first row prefab and amount format, anything else the second.
    int32_t kind = 0;
};

// A plain tip that hides itself after the seconds.
void ShowPlainTip(const char16_t* text, float seconds);
// A price's shortest text that reads back as the same number ("6", "0.99", "1234.5").
std::u16string PriceText(double price);
// A price text: invariant digits, "," thousands separators allowed, from nothing to the most a
// float holds (what the payment channels take); anything else raises std::invalid_argument.
double ParsePrice(std::u16string_view text);

class ShopItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ShopItem, KolviEngine::UserBehaviour)
public:
    // {0} the amount; the first for kind 1.
    static constexpr const char16_t* kAmountFormats[2] = {u"{0}\u91d1\u5e01", u"{0}\u91d1\u5e01\u793c\u5305"};
    // {0} the price text.
    static constexpr const char16_t* kPriceFormat = u"\uffe5{0}";

    void Init();
    void SetProduct(const ProductInfo& value);
    void Refresh();
    void OnClickBuy();

    const ProductInfo& Product() const { return product; }
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::UI::Text> priceText;
    sr::Ref<KolviEngine::UI::Button> buyButton;

private:
    template<class>
    friend class sr::ClassBuilder;
    ProductInfo product;
    bool initialised = false;
};

class ShopPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ShopPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "ShopPanel";
    static constexpr const char16_t* kWaitingTip = u"\u6b63\u5728\u83b7\u53d6\u5546\u54c1\u5217\u8868\u2026";
    static constexpr const char16_t* kEmptyTip = u"\u6682\u65e0\u53ef\u8d2d\u4e70\u7684\u5546\u54c1";
    static constexpr const char16_t* kFailedTip = u"\u5546\u54c1\u5217\u8868\u83b7\u53d6\u5931\u8d25\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5";
    static constexpr float kEmptyTipSeconds = 5.0f;
    static constexpr float kFailedTipSeconds = 3.0f;

    void Awake();
    void OnDisable();

    // Forgets the products and asks for the list again (the payment panel's product page).
    void Reload();
    void RequestList();
    // Request thread: the products of the reply text, in order; parsing stops at the first bad
    // element (logged), keeping those before it.
    static std::vector<ProductInfo> ParseList(std::u16string_view text);
    // Main thread: takes the parsed products and builds their rows.
    void ShowProducts(std::vector<ProductInfo> parsed);
    // Main thread: one row a product under the item parent.
    void BuildItems();
    // The price text of the first product with the code; "" when none has it.
    std::u16string GetPriceText(std::u16string_view productCode) const;
    // Destroys the rows and forgets the products.
    void Clear();

    const std::vector<ProductInfo>& Products() const { return products; }
    const sr::Vector<sr::Ref<ShopItem>>& Items() const { return items; }

private:
    template<class>
    friend class sr::ClassBuilder;
    void OnReply(GamePlatform::HttpRequest& request);

    sr::Vector<sr::Ref<ShopItem>> items;
    std::vector<ProductInfo> products;
    sr::Ref<KolviEngine::Transform> itemParent;
};
} // namespace GameHall::UI

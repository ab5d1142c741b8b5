/*
 * Turns a web reply into product rows that can be bought. RequestList posts for the list, OnReply
 * parses the reply on the request's thread and then moves to the main thread, where ShowProducts
 * stores the products and BuildItems makes a ShopItem for each. Rows and products go together:
 * Clear drops both when the panel is disabled, so a reply arriving after that must build nothing.
 * The text helpers report bad data by exceptions, which ParseList catches and turns into a shorter
 * list.
 */
#include "Game/Hall/UI/Lobby/ShopPanel.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/PayPanel.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"

namespace GameHall::UI
{
namespace
{
using GamePlatform::JsonValue;

// The text of a product's member; a missing member or one that is no text raises.
std::u16string ProductText(const JsonValue& element, const char16_t* key)
{
    // A missing member and one of another type both end as an empty optional, so one check covers
    // them: the JSON number 9 is refused just like an absent key. Empty text passes.
    const JsonValue* member = element.Find(key);
    const std::optional<std::u16string_view> text = member ? member->AsText() : std::nullopt;
    if (!text)
        throw std::invalid_argument("the product has no text " + sr::Utf16ToUtf8(key));
    return std::u16string(*text);
}

// Takes the whole text or raises. For "3x" from_chars stops at the x, short of the end, and a
// value too large for Integer sets the error instead of wrapping. A leading minus is accepted for
// signed types; a leading plus or space is not.
template<class Integer>
Integer ParseWhole(const std::u16string& text)
{
    const std::string digits = sr::Utf16ToUtf8(text);
    Integer value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        throw std::invalid_argument("\"" + digits + "\" is no whole number");
    return value;
}

sr::Ref<sr::String> FormattedPrice(const char16_t* format, const std::u16string& argument)
{
    return sr::Format(format, argument);
}
} // namespace

void ShowPlainTip(const char16_t* text, float seconds)
{
    // The local reference keeps the new string alive until ShowFor returns.
    const sr::Ref<sr::String> tip = sr::String::New(std::u16string_view(text));
    TipPanel::ShowFor(tip.Get(), seconds);
}

std::u16string PriceText(double price)
{
    char text[32];
    // The fixed format rules out an exponent: 1e6 is written "1000000", where the plain shortest
    // form would be "1e+06".
    const auto result = std::to_chars(text, text + sizeof text, price, std::chars_format::fixed);
    return std::u16string(text, result.ptr);
}

// Collects the characters without commas, parses them, then checks the range. The range check is a
// negated "in range" test because comparisons with NaN are false, so NaN is refused too.
double ParsePrice(std::u16string_view text)
{
    std::string digits;
    for (const char16_t unit : text)
    {
        // Commas are dropped wherever they stand, so "1,234.5" is collected as "1234.5". A text of
        // commas alone leaves nothing and raises below.
        if (unit == u',')
            continue;
        // Must come before the narrowing cast: U+0136 cut to one byte would be 0x36 and read as
        // the digit 6.
        if (unit > 0x7f)
            throw std::invalid_argument("the price is no number");
        digits += char(unit);
    }
    double value = 0;
    // With the fixed format an exponent is not consumed: "1e3" stops at the e, and the end check
    // then refuses it.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::fixed);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("\"" + digits + "\" is no price");
    // from_chars also takes "nan", "inf" and a sign; the payment channels take the price as a float.
    if (!(value >= 0 && value <= std::numeric_limits<float>::max()))
        throw std::invalid_argument("\"" + digits + "\" is no price a payment takes");
    return value;
}

KV_REFLECT(ShopItem, kUiNamespace, "ShopItem", GameCore::kGameAssembly)
{
    KV_F(amountText);
    KV_F(priceText);
    KV_F(buyButton);
    KV_F(initialised).Private();
    KV_M(OnClickBuy);
}

// Runs its body once. A second pass would add another listener, and one click would then buy
// twice. The flag is set before the lookups, so a widget that was not found is not searched for
// again and stays null, which Refresh allows for.
void ShopItem::Init()
{
    if (initialised)
        return;
    initialised = true;
    KolviEngine::Transform* own = get_transform().Get();
    if (const sr::Ref<KolviEngine::Transform> amount = TransformUtil::FindRequired(own, Names::kShopRowAmount, "ShopItem"))
        amountText = amount->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<KolviEngine::Transform> price = TransformUtil::FindRequired(own, Names::kShopRowPrice, "ShopItem"))
        priceText = price->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<KolviEngine::Transform> buy = TransformUtil::FindRequired(own, Names::kShopRowBuyButton, "ShopItem"))
        buyButton = buy->GetComponent<KolviEngine::UI::Button>();
    if (buyButton)
        buyButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&ShopItem::OnClickBuy>(this));
}

// Binds the widgets first, so that the Refresh that follows has something to write to. The row
// keeps its own copy of the product and does not depend on the panel's list; the texts change only
// with Refresh.
void ShopItem::SetProduct(const ProductInfo& value)
{
    Init();
    product = value;
}

void ShopItem::Refresh()
{
    // Kind 1 gives index 0 and any other value, such as 0 or 7, gives index 1, so an unknown kind
    // from the server cannot index outside the array. BuildItems picks the prefab by the same
    // test; keep the two in step.
    if (amountText)
        amountText->set_text(sr::Format(kAmountFormats[product.kind == 1 ? 0 : 1], product.amount).Get());
    if (priceText)
        priceText->set_text(FormattedPrice(kPriceFormat, PriceText(product.price)).Get());
}

void ShopItem::OnClickBuy()
{
    if (const sr::Ref<PayPanel> panel = PayPanel::get_Instance())
        panel->Buy(product);
    else
        GameCore::Log("no payment panel takes the purchase", ShopPanel::kTag);
}

KV_REFLECT(ShopPanel, kUiNamespace, "ShopPanel", GameCore::kGameAssembly)
{
    KV_F(itemParent).Private();
    // items holds references and is registered through Trace; products holds plain values and is
    // not registered.
    b.Trace(&ShopPanel::items);
    KV_M(Awake);
    KV_M(OnDisable);
}

void ShopPanel::Awake()
{
    itemParent = TransformUtil::FindRequired(get_transform().Get(), Names::kShopItems, kTag);
}

// Leaving the page empties the list but does not stop a running request; OnReply checks for that
// case itself.
void ShopPanel::OnDisable()
{
    Clear();
}

void ShopPanel::Reload()
{
    GameCore::Log("the product list is asked for again", kTag);
    // From here until a reply fills the list, GetPriceText finds nothing and returns "".
    products.clear();
    RequestList();
}

void ShopPanel::RequestList()
{
    const sr::Ref<sr::String> waiting = sr::String::New(std::u16string_view(kWaitingTip));
    // Shown before the request starts, so that the Hide in OnReply cannot come ahead of it.
    TipPanel::Show(waiting.Get(), true, false, false, 0);
    // The callback holds this reference, so the object outlives the request even if the panel is
    // destroyed meanwhile. OnReply still has to test whether it is alive.
    const sr::Ref<ShopPanel> self(this);
    const std::shared_ptr<GamePlatform::HttpRequest> request = GamePlatform::HttpRequest::Post(
        sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetFormattedUrl()),
        [self](GamePlatform::HttpRequest& finished) { self->OnReply(finished); });
    // A list request still running answers this one too.
    if (request)
        request->StartThread();
}

void ShopPanel::OnReply(GamePlatform::HttpRequest& request)
{
    const sr::Ref<ShopPanel> self(this);
    if (request.IsError)
    {
        // The waiting tip must not stay: the failure replaces it.
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait([self] {
            if (!KolviEngine::Object::IsTruthy(self.Get()))
                return;
            TipPanel::Hide();
            ShowPlainTip(kFailedTip, kFailedTipSeconds);
        });
        return;
    }
    std::vector<ProductInfo> parsed = ParseList(sr::Utf8ToUtf16(request.get_Text()));
    // The wait is what makes capturing parsed by reference valid: it is a local of this thread and
    // must outlive the lambda.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([self, &parsed] {
        // A panel destroyed meanwhile takes nothing.
        if (!KolviEngine::Object::IsTruthy(self.Get()))
            return;
        // Hidden before the rows are built, because an empty list shows its own tip in BuildItems,
        // which a later Hide would take away.
        TipPanel::Hide();
        // A page left meanwhile (its rows cleared) takes no rows: they would stay beside the next
        // list's.
        if (self->get_isActiveAndEnabled())
            self->ShowProducts(std::move(parsed));
    });
}

void ShopPanel::ShowProducts(std::vector<ProductInfo> parsed)
{
    products = std::move(parsed);
    BuildItems();
}

// Does not raise on bad text. A reply that is not JSON, or has no product array, is logged and
// gives an empty list, so the panel then shows the empty tip and not the failure tip.
std::vector<ProductInfo> ShopPanel::ParseList(std::u16string_view text)
{
    GameCore::Log("product list: " + sr::Utf16ToUtf8(text), kTag);
    std::vector<ProductInfo> parsed;
    if (!text.empty())
    {
        try
        {
            const JsonValue root = GamePlatform::JsonReader::Parse(text);
            const JsonValue* list = root.Find(HallWeb::kShopList);
            const GamePlatform::JsonArray* elements = list ? list->As<GamePlatform::JsonArray>() : nullptr;
            if (!elements)
                throw std::invalid_argument("the reply holds no product list");
            for (const JsonValue& element : *elements)
            {
                // Filled completely before it is added: if any of the six members raises, the
                // half-read product is dropped with the rest of the list.
                ProductInfo product;
                product.productId = ParseWhole<int64_t>(ProductText(element, HallWeb::kShopProductId));
                product.price = ParsePrice(ProductText(element, HallWeb::kShopPrice));
                product.amount = ParseWhole<int64_t>(ProductText(element, HallWeb::kShopAmount));
                product.productCode = ProductText(element, HallWeb::kShopProductCode);
                product.extraText = ProductText(element, HallWeb::kShopExtra);
                product.kind = ParseWhole<int32_t>(ProductText(element, HallWeb::kShopKind));
                parsed.push_back(std::move(product));
            }
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string(error.what()) + " | product list read up to it", kTag);
        }
    }
    GameCore::Log("product list parsed", kTag);
    return parsed;
}

// Only appends to items, so the rows of an earlier list must have been cleared before.
void ShopPanel::BuildItems()
{
    GameCore::Log("products: " + std::to_string(products.size()), kTag);
    if (products.empty())
    {
        ShowPlainTip(kEmptyTip, kEmptyTipSeconds);
        return;
    }
    for (const ProductInfo& product : products)
    {
        const sr::Ref<sr::String> path = sr::String::FromUtf8(Names::kShopRowPrefabs[product.kind == 1 ? 0 : 1]);
        const sr::Ref<KolviEngine::GameObject> prefab = KolviEngine::Resources::Load<KolviEngine::GameObject>(path.Get());
        // A missing prefab costs only its own row. The product stays in products, so GetPriceText
        // still finds it and items can be shorter than products.
        if (!prefab)
        {
            GameCore::LogWithStack(std::string("no row prefab ") + path->ToUtf8(), kTag);
            continue;
        }
        const sr::Ref<KolviEngine::GameObject> row = KolviEngine::Object::Instantiate(prefab.Get());
        const sr::Ref<KolviEngine::Transform> transform = row->get_transform();
        transform->SetParent(itemParent.Get(), false);
        transform->set_localScale(KolviEngine::Vector3::get_one());
        // The row prefab holds widgets only.
        const sr::Ref<ShopItem> item = row->GetOrAddComponent<ShopItem>();
        item->SetProduct(product);
        item->Refresh();
        // Activated once its texts are set, whether or not the prefab was saved active.
        row->SetActive(true);
        items.push_back(item);
    }
}

std::u16string ShopPanel::GetPriceText(std::u16string_view productCode) const
{
    for (const ProductInfo& product : products)
        if (product.productCode == productCode)
            return PriceText(product.price);
    return {};
}

void ShopPanel::Clear()
{
    // A row may already have been destroyed elsewhere, so each is tested first. The whole game
    // object goes, not just its ShopItem.
    for (const sr::Ref<ShopItem>& item : items)
        if (KolviEngine::Object::IsTruthy(item.Get()))
            KolviEngine::Object::Destroy(item->get_gameObject().Get());
    items.clear();
    products.clear();
}
} // namespace GameHall::UI

#include "Game/Platform/Pay/WeiXinPayManager.h"

#include <expat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "Game/Platform/Pay/PaymentSettings.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"
#include "Host/Http/URLConnection.h"
#include "Host/Services/SystemKit.h"

namespace NativeGlue {
namespace {

int64_t SecondsSince1970()
{
    return int64_t(std::time(nullptr));
}

std::string EscapeXmlText(const std::string& text)
{
    std::string escaped;
    for (char character : text)
        switch (character)
        {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped.push_back(character);
        }
    return escaped;
}

void XMLCALL WeChatElementStart(void* data, const XML_Char* name, const XML_Char**)
{
    static_cast<WeiXinPayManager*>(data)->ElementStarted(name);
}

void XMLCALL WeChatCharacters(void* data, const XML_Char* text, int length)
{
    static_cast<WeiXinPayManager*>(data)->CharactersFound(std::string(text, size_t(length)));
}

} // namespace

bool NumericNameOrder::operator()(const std::string& left, const std::string& right) const
{
    size_t i = 0;
    size_t j = 0;
    while (i < left.size() && j < right.size())
    {
        const bool leftDigit = std::isdigit(static_cast<unsigned char>(left[i])) != 0;
        const bool rightDigit = std::isdigit(static_cast<unsigned char>(right[j])) != 0;
        if (leftDigit && rightDigit)
        {
            size_t leftEnd = i;
            size_t rightEnd = j;
            while (leftEnd < left.size() && std::isdigit(static_cast<unsigned char>(left[leftEnd])))
                ++leftEnd;
            while (rightEnd < right.size() && std::isdigit(static_cast<unsigned char>(right[rightEnd])))
                ++rightEnd;
            // Equal values compare equal whatever their leading zeros.
            while (i < leftEnd - 1 && left[i] == '0')
                ++i;
            while (j < rightEnd - 1 && right[j] == '0')
                ++j;
            const std::string_view leftRun(left.data() + i, leftEnd - i);
            const std::string_view rightRun(right.data() + j, rightEnd - j);
            if (leftRun.size() != rightRun.size())
                return leftRun.size() < rightRun.size();
            if (leftRun != rightRun)
                return leftRun < rightRun;
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        if (left[i] != right[j])
            return static_cast<unsigned char>(left[i]) < static_cast<unsigned char>(right[j]);
        ++i;
        ++j;
    }
    return left.size() - i < right.size() - j;
}

WeiXinPayManager& WeiXinPayManager::sharedInstance()
{
    return SharedInstance<WeiXinPayManager>::Get();
}

void WeiXinPayManager::Init()
{
    uikit::SystemLog("INit..........");
}

void WeiXinPayManager::SetClock(std::function<int64_t()> clock)
{
    m_Clock = std::move(clock);
}

int64_t WeiXinPayManager::FeeInFen(std::string_view price)
{
    return std::llround(std::strtod(std::string(price).c_str(), nullptr) * 100.0);
}

std::string WeiXinPayManager::createMd5Sign(const WeChatParameters& parameters, const std::string& apiKey)
{
    std::string text;
    for (const auto& [name, value] : parameters)
    {
        if (value.empty() || name == "sign" || name == "key")
            continue;
        text += name + "=" + value + "&";
    }
    text += "key=" + apiKey;
    const std::string sign = sr::Md5Hex(text, sr::HexCase::Upper);
    uikit::SystemLog("MD5签名字符串:%s", sign.c_str());
    return sign;
}

std::string WeiXinPayManager::genPackage(const WeChatParameters& parameters, const std::string& apiKey)
{
    const std::string sign = createMd5Sign(parameters, apiKey);
    std::string xml = "<xml>";
    for (const auto& [name, value] : parameters)
        xml += "<" + name + ">" + EscapeXmlText(value) + "</" + name + ">";
    xml += "<sign>" + sign + "</sign></xml>";
    return xml;
}

void WeiXinPayManager::Pay(const PayOrder& order)
{
    const PaymentSettings settings = PaymentSettings::Current();
    const int64_t now = m_Clock ? m_Clock() : SecondsSince1970();
    m_Fee = FeeInFen(order.productPrice);
    std::srand(unsigned(now));
    m_Nonce = std::to_string(std::rand());
    m_PrepayId.clear();
    sendPrePay({{"appid", settings.wechatAppId},
                {"body", "金币"},
                {"mch_id", settings.wechatMerchantId},
                {"nonce_str", m_Nonce},
                {"notify_url", order.notifyAddress},
                {"out_trade_no", order.orderNo},
                {"spbill_create_ip", "192.168.1.1"},
                {"total_fee", std::to_string(m_Fee)},
                {"trade_type", "APP"}});
}

void WeiXinPayManager::sendPrePay(const WeChatParameters& parameters)
{
    const PaymentSettings settings = PaymentSettings::Current();
    const std::string xml = genPackage(parameters, settings.wechatApiKey);
    uikit::SystemLog("API链接:%s", settings.wechatUnifiedOrderUrl.c_str());
    uikit::SystemLog("发送的xml：%s", xml.c_str());
    http::URLRequest request(settings.wechatUnifiedOrderUrl);
    request.method = "POST";
    request.body.assign(xml.begin(), xml.end());
    request.SetValueForHeaderField("text/xml", "Content-Type");
    request.SetValueForHeaderField("no-cache", "Cache-Control");
    request.timeoutSeconds = kTimeoutSeconds;
    std::optional<http::URLResponse> response;
    std::optional<http::URLError> error;
    const std::optional<std::vector<uint8_t>> reply = http::URLConnection::SendSynchronousRequest(request, response, error);
    // No reply, a network error, the time-out or a refused request: nothing further happens.
    if (!reply || error || (response && response->isHTTP && (response->statusCode < 200 || response->statusCode > 299)))
        return;
    kissXMLParseData(std::string_view(reinterpret_cast<const char*>(reply->data()), reply->size()));
}

void WeiXinPayManager::kissXMLParseData(std::string_view reply)
{
    if (reply.empty())
        return;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return;
    // External entities stay off: the parser is given no handler for them.
    XML_SetUserData(parser, this);
    XML_SetStartElementHandler(parser, &WeChatElementStart);
    XML_SetCharacterDataHandler(parser, &WeChatCharacters);
    m_CurrentElement.clear();
    XML_Parse(parser, reply.data(), int(reply.size()), XML_TRUE);
    XML_ParserFree(parser);
}

void WeiXinPayManager::ElementStarted(const std::string& name)
{
    uikit::SystemLog("Name:%s", name.c_str());
    m_CurrentElement = name;
}

void WeiXinPayManager::CharactersFound(const std::string& text)
{
    if (m_CurrentElement != "prepay_id")
        return;
    m_CurrentElement.clear();
    uikit::SystemLog("获得预支付订单号:%s", text.c_str());
    m_PrepayId = text;
    SendToWeChat();
}

void WeiXinPayManager::SendToWeChat()
{
    if (m_PrepayId.empty())
    {
        uikit::SystemLog("获取prepayid失败！");
        return;
    }
    const PaymentSettings settings = PaymentSettings::Current();
    const int64_t now = m_Clock ? m_Clock() : SecondsSince1970();
    const std::string timeStamp = std::to_string(now);
    const WeChatParameters parameters{{"appid", settings.wechatAppId}, {"partnerid", settings.wechatMerchantId},
                                      {"noncestr", m_Nonce},           {"package", "Sign=WXPay"},
                                      {"timestamp", timeStamp},        {"prepayid", m_PrepayId}};
    const std::string sign = createMd5Sign(parameters, settings.wechatApiKey);
    uikit::SystemLog("再次组装字符串成功！sign = %s", sign.c_str());
    services::payments::WeChatPayRequest request;
    request.partnerId = settings.wechatMerchantId;
    request.prepayId = m_PrepayId;
    request.nonceStr = m_Nonce;
    request.timeStamp = uint32_t(now);
    request.package = "Sign=WXPay";
    request.sign = sign;
    services::payments::WeChatKit::Shared().SendRequest(request);
}

void WeiXinPayManager::onPayResponse(int32_t errorCode, const std::string& errorText)
{
    std::string message;
    switch (errorCode)
    {
        case 0:
            message = "支付结果：成功！";
            sendMessage("DinPayResult", kScriptObjectName, "Success");
            break;
        case -1:
            message = "支付结果：失败！";
            break;
        case -2:
            message = "用户已经退出支付！";
            break;
        default:
            message = "支付结果：失败！retcode = " + std::to_string(errorCode) + ", retstr = " + errorText;
            break;
    }
    services::system::SystemKit::Shared().PresentAlert({"支付结果", message, false, {{"OK", nullptr}}});
}

} // namespace NativeGlue

#include "ScriptAPI/Platform/WebRequests.h"

#include <cwctype>

namespace KolviEngine {
namespace {

std::vector<uint8_t> SevenBitBytes(std::u16string_view text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (char16_t c : text)
        bytes.push_back(c < 0x80 ? uint8_t(c) : uint8_t('?'));
    return bytes;
}

char16_t UpperCaseUnit(char16_t c)
{
    return char16_t(std::towupper(wint_t(c)));
}

} // namespace

std::vector<uint8_t> WWWTextCodec::Encode(std::span<const uint8_t> input, uint8_t escape, uint8_t space,
                                          std::string_view forbidden, bool digitTableA)
{
    const char* digits = digitTableA ? kDigitsA : kDigitsB;
    std::vector<uint8_t> output;
    output.reserve(input.size() * 2);
    for (uint8_t byte : input)
    {
        if (byte == 0x20)
            output.push_back(space);
        else if (byte < 0x20 || byte > 0x7E || forbidden.find(char(byte)) != std::string_view::npos)
        {
            output.push_back(escape);
            output.push_back(uint8_t(digits[byte >> 4]));
            output.push_back(uint8_t(digits[byte & 0x0F]));
        }
        else
            output.push_back(byte);
    }
    return output;
}

uint8_t WWWTextCodec::Hex2Byte(std::span<const uint8_t> input, size_t offset)
{
    auto digit = [](uint8_t c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int high = digit(input[offset]);
    const int low = digit(input[offset + 1]);
    return high < 0 || low < 0 ? uint8_t('?') : uint8_t(high * 16 + low);
}

std::vector<uint8_t> WWWTextCodec::Decode(std::span<const uint8_t> input, uint8_t escape, uint8_t space)
{
    std::vector<uint8_t> output;
    output.reserve(input.size());
    for (size_t i = 0; i < input.size();)
    {
        if (input[i] == space)
        {
            output.push_back(0x20);
            ++i;
        }
        else if (input[i] == escape && i + 2 < input.size())
        {
            output.push_back(Hex2Byte(input, i + 1));
            i += 3;
        }
        else
            output.push_back(input[i++]);
    }
    return output;
}

std::u16string WWWTextCodec::URLEncode(std::u16string_view text)
{
    const std::string utf8 = sr::Utf16ToUtf8(text);
    const std::vector<uint8_t> encoded =
        Encode({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()}, kUrlEscapeByte, kUrlSpaceByte, kUrlForbidden, false);
    return std::u16string(encoded.begin(), encoded.end());
}

std::u16string WWWTextCodec::URLDecode(std::u16string_view text)
{
    const std::vector<uint8_t> decoded = Decode(SevenBitBytes(text), kUrlEscapeByte, kUrlSpaceByte);
    return sr::Utf8ToUtf16({reinterpret_cast<const char*>(decoded.data()), decoded.size()});
}

sr::Ref<sr::String> WWW::EscapeURL(sr::String* text)
{
    if (!text)
        return nullptr;
    if (text->Length() == 0)
        return sr::Ref<sr::String>(text);
    return sr::String::New(WWWTextCodec::URLEncode(text->View()));
}

sr::Ref<sr::String> WWW::UnEscapeURL(sr::String* text)
{
    if (!text)
        return nullptr;
    const std::u16string_view view = text->View();
    if (view.find(u'%') == std::u16string_view::npos && view.find(u'+') == std::u16string_view::npos)
        return sr::Ref<sr::String>(text);
    return sr::String::New(WWWTextCodec::URLDecode(view));
}

bool HeaderNameLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t x = UpperCaseUnit(a[i]), y = UpperCaseUnit(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

HeaderDictionary WWWHeaders::ParseHeaderText(sr::String* text)
{
    if (!text)
        sr::Throw<sr::ArgumentException>(kNullTextMessage);
    HeaderDictionary headers;
    const std::u16string_view all = text->View();
    size_t position = 0;
    bool first = true;
    while (position < all.size())
    {
        size_t end = all.find_first_of(u"\r\n", position);
        if (end == std::u16string_view::npos)
            end = all.size();
        const std::u16string_view line = all.substr(position, end - position);
        position = end;
        if (position < all.size() && all[position] == u'\r')
            ++position;
        if (position < all.size() && all[position] == u'\n')
            ++position;
        if (first && line.starts_with(kStatusPrefix))
        {
            headers.insert_or_assign(std::u16string(kStatusKey), std::u16string(line));
            first = false;
            continue;
        }
        first = false;
        const size_t separator = line.find(kSeparator);
        if (separator == std::u16string_view::npos)
            continue;
        std::u16string name(line.substr(0, separator));
        for (char16_t& c : name)
            c = UpperCaseUnit(c);
        headers.insert_or_assign(std::move(name), std::u16string(line.substr(separator + kSeparator.size())));
    }
    return headers;
}

HeaderDictionary WWWHeaders::ResponseHeaders(WWW& download)
{
    if (!download.get_isDone())
        sr::Throw<KolviException>(kNotDoneMessage);
    return ParseHeaderText(download.get_responseHeadersString().Get());
}

} // namespace KolviEngine

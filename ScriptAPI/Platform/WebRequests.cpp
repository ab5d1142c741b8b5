/*
 * Encodes and decodes URL text, parses response headers and wraps a running web transfer. The
 * codec works on bytes, so text passes through UTF-8 on the way in and again on the way out.
 * ParseHeaderText builds a dictionary with upper-case names and the status line under its own key,
 * and StatusCode and MediaType read from that. A WebTransfer begins in its constructor, uses one
 * handle for every later call and ends it in the destructor.
 */
#include "ScriptAPI/Platform/WebRequests.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {
namespace {

// One byte per UTF-16 unit, so a character outside ASCII becomes '?', and one stored as a
// surrogate pair becomes two.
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

// For Decode to restore the input, the forbidden set has to contain the escape and space bytes
// themselves, since a literal one would otherwise be copied and later read as a code. An escaped
// byte takes three: 0xE9 gives the escape, then the digits at index 14 and 9.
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

// The caller guarantees two bytes from the offset on. "4a" gives 4 * 16 + 10 = 74; a character
// that is no hex digit makes the whole pair '?'.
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
        // An escape without two bytes after it is copied as it stands. In a three-byte input an
        // escape at index 0 passes, as 0 + 2 < 3, and the index moves on by three even when the
        // digits are bad.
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
    // Converted after all escapes are resolved, because one character may be spread over several
    // escaped bytes.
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
    // Text without either mark is returned as the same object. This also keeps its non-ASCII
    // characters, which the decoder would replace with '?'.
    if (view.find(u'%') == std::u16string_view::npos && view.find(u'+') == std::u16string_view::npos)
        return sr::Ref<sr::String>(text);
    return sr::String::New(WWWTextCodec::URLDecode(view));
}

// Orders names without regard to case, so "Content-Type" and "CONTENT-TYPE" count as the same key.
// When one name is the start of the other, the shorter comes first.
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
        // A CR, an LF or a CR LF pair ends one line. In "A\r\nB" the first line ends at 1 and the
        // next starts at 3.
        position = end;
        if (position < all.size() && all[position] == u'\r')
            ++position;
        if (position < all.size() && all[position] == u'\n')
            ++position;
        // Only the very first line can be the status line; a later one with the same prefix is
        // handled like any header.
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
        // A repeated name keeps the last value. The split is at the first separator, so further
        // ones stay part of the value.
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

namespace {

// The view points into the dictionary, which must outlive it unchanged. A missing header and an
// empty value look the same.
std::u16string_view HeaderValue(const HeaderDictionary& headers, std::u16string_view name)
{
    const auto found = headers.find(std::u16string(name));
    return found == headers.end() ? std::u16string_view() : std::u16string_view(found->second);
}

bool IsHeaderSpace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\r';
}

} // namespace

int32_t WWWHeaders::StatusCode(const HeaderDictionary& headers)
{
    // "HTTP/1.1 404 Not Found" yields 404: the digits after the first space are read up to the
    // next character that is not one. Without a status line or a space the answer is 0.
    const std::u16string_view line = HeaderValue(headers, kStatusKey);
    const size_t space = line.find(u' ');
    if (space == std::u16string_view::npos)
        return 0;
    int32_t code = 0;
    // A status has three digits; the count stops early enough that a long run cannot overflow.
    for (size_t i = space + 1; i < line.size() && line[i] >= u'0' && line[i] <= u'9' && code < 100000; ++i)
        code = code * 10 + (line[i] - u'0');
    return code;
}

// "Text/HTML; charset=utf-8" becomes "text/html". Without a semicolon the whole value is used, and
// a missing header gives an empty string.
std::string WWWHeaders::MediaType(const HeaderDictionary& headers)
{
    std::u16string_view type = HeaderValue(headers, u"CONTENT-TYPE");
    type = type.substr(0, type.find(u';'));
    while (!type.empty() && IsHeaderSpace(type.front()))
        type.remove_prefix(1);
    while (!type.empty() && IsHeaderSpace(type.back()))
        type.remove_suffix(1);
    std::string lower;
    for (const char16_t unit : type)
        lower += unit < 0x80 ? char(std::tolower(int(unit))) : '?';
    return lower;
}

WebTransfer::WebTransfer(const std::string& url, const std::string& method, const HeaderPairs& headers,
                         std::span<const uint8_t> body, int32_t timeoutMs, int32_t readTimeoutMs)
{
    // Names and values alternate in one flat array: the header at index 1 fills elements 2 and 3.
    sr::Ref<sr::Array<sr::Ref<sr::String>>> pairs = sr::Array<sr::Ref<sr::String>>::New(headers.size() * 2);
    for (size_t i = 0; i < headers.size(); ++i)
    {
        (*pairs)[2 * i] = sr::String::FromUtf8(headers[i].first);
        (*pairs)[2 * i + 1] = sr::String::FromUtf8(headers[i].second);
    }
    sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(body.size());
    std::copy(body.begin(), body.end(), bytes->begin());
    m_Handle = InternalCalls::WebTransfer_Begin(sr::String::FromUtf8(url).Get(), sr::String::FromUtf8(method).Get(),
                                                pairs.Get(), bytes.Get(), timeoutMs, readTimeoutMs);
}

WebTransfer::~WebTransfer()
{
    InternalCalls::WebTransfer_End(m_Handle);
}

sr::Ref<sr::String> WebTransfer::ReadHead()
{
    return sr::Ref<sr::String>(InternalCalls::WebTransfer_ReadHead(m_Handle));
}

int64_t WebTransfer::ContentLength()
{
    return InternalCalls::WebTransfer_GetContentLength(m_Handle);
}

sr::Ref<sr::Array<uint8_t>> WebTransfer::ReadBodyChunk()
{
    return sr::Ref<sr::Array<uint8_t>>(InternalCalls::WebTransfer_ReadBodyChunk(m_Handle));
}

std::optional<WebTransfer::Failure> WebTransfer::Error()
{
    Failure failure;
    // A null description is the sign that nothing failed, and the code written along with it is
    // then discarded.
    const sr::Ref<sr::String> description(InternalCalls::WebTransfer_GetError(m_Handle, &failure.code));
    if (!description)
        return std::nullopt;
    failure.description = description->ToUtf8();
    return failure;
}

void WebTransfer::Cancel()
{
    InternalCalls::WebTransfer_Cancel(m_Handle);
}

} // namespace KolviEngine

#pragma once
// The byte-level URL transcoder of KolviEngine.WWW, the parser of a download's header text, and
// the web transfer that script code on a worker thread pulls through the engine's connections.
// The settings store keeps every text it stores escaped with WWW::EscapeURL, so the forbidden set
// holds "%" and "+" and any text comes back unchanged through WWW::UnEscapeURL.
//
// WWW::EscapeURL and UnEscapeURL over WWWTextCodec (UTF-8 only; lowercase digits; a space is "+";
// "%" and "+" are escaped, so any text comes back; a short escape tail stays, bad digits give "?")
// and WWWHeaders (the header text's parser: status line under "STATUS", names upper-cased and
// looked up without case, the last repeat wins; StatusCode and MediaType read the parsed status and
// content type), and WebTransfer: one web transfer pulled on a worker thread through the internal
// calls "KolviEngine.WebTransfer::…" (begin with address, method, header pairs, body and the two
// time limits; head as header text; announced length; body pieces; error; cancel; end).
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

struct WWWTextCodec
{
    static constexpr char kDigitsA[] = "0123456789ABCDEF";
    static constexpr char kDigitsB[] = "0123456789abcdef";
    static constexpr uint8_t kUrlEscapeByte = 0x25;
    static constexpr uint8_t kUrlSpaceByte = 0x2B;
    // Printable characters that URL escaping also escapes.
    static constexpr std::string_view kUrlForbidden = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

    // UTF-8 bytes of the text, escaped with digit table B, read back as 7-bit text.
    static std::u16string URLEncode(std::u16string_view text);
    // The text as 7-bit bytes (anything else becomes "?"), unescaped, read as UTF-8 (malformed
    // sequences become U+FFFD).
    static std::u16string URLDecode(std::u16string_view text);

    static std::vector<uint8_t> Encode(std::span<const uint8_t> input, uint8_t escape, uint8_t space,
                                       std::string_view forbidden, bool digitTableA);
    // An escape byte with fewer than two bytes after it stays as it is.
    static std::vector<uint8_t> Decode(std::span<const uint8_t> input, uint8_t escape, uint8_t space);
    // Two hexadecimal digits of either case, most significant first; "?" when either is none.
    static uint8_t Hex2Byte(std::span<const uint8_t> input, size_t offset);
};

// Header names compare ordinally without case.
struct HeaderNameLess
{
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};
using HeaderDictionary = std::map<std::u16string, std::u16string, HeaderNameLess>;

struct WWWHeaders
{
    static constexpr std::u16string_view kStatusPrefix = u"HTTP/";
    static constexpr std::u16string_view kStatusKey = u"STATUS";
    static constexpr std::u16string_view kSeparator = u": ";
    static constexpr const char* kNotDoneMessage = "WWW is not finished downloading yet";
    static constexpr const char* kNullTextMessage = "The header text is null.";

    // A first line starting with the status prefix goes under the status key; every other line
    // with the separator gives an upper-cased name and its untrimmed value; a later header
    // replaces an earlier one. A null text raises ArgumentException.
    static HeaderDictionary ParseHeaderText(sr::String* text);
    // The finished download's headers; KolviException while it runs.
    static HeaderDictionary ResponseHeaders(WWW& download);
    // The code of the status line "HTTP/x.y code text"; 0 without a status line or code.
    static int32_t StatusCode(const HeaderDictionary& headers);
    // The content type without its parameters and the spaces around it, in lower case (other
    // units than ASCII as "?"); empty without one.
    static std::string MediaType(const HeaderDictionary& headers);
};

// One web transfer through the engine's connections, pulled on the calling thread: each read
// waits for the network, so it runs on a worker, never on the main thread. The request's two
// limits are the transport's: past either the transfer fails with kTimedOut.
class WebTransfer
{
public:
    static constexpr int64_t kTimedOut = -1001;
    using HeaderPairs = std::vector<std::pair<std::string, std::string>>;
    struct Failure
    {
        int64_t code = 0;
        std::string description;
    };

    // timeoutMs bounds the whole exchange, readTimeoutMs the pauses between the answer's bytes
    // once its head is in; 0 leaves a limit out.
    WebTransfer(const std::string& url, const std::string& method, const HeaderPairs& headers,
                std::span<const uint8_t> body, int32_t timeoutMs, int32_t readTimeoutMs);
    ~WebTransfer();
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    // The answer's head in the header text form of a download (empty for an answer that is not
    // HTTP); null when the transfer ended without one.
    sr::Ref<sr::String> ReadHead();
    // The body length the head announced; -1 for none.
    int64_t ContentLength();
    // The next piece of the body; null once it ended (finished, failed or cancelled).
    sr::Ref<sr::Array<uint8_t>> ReadBodyChunk();
    // Why the transfer failed; none while it did not (a cancelled one did not).
    std::optional<Failure> Error();
    // Stops the transfer; the reads that follow answer null.
    void Cancel();

private:
    sr::IntPtr m_Handle;
};

} // namespace KolviEngine

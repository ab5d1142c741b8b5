#include "Game/Platform/Public/CryptoText.h"

namespace NativeGlue {
namespace {

// Unreserved characters and the reserved ones a URL may carry as they are.
constexpr std::string_view kUrlCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!*'();:@&=+$,/?%#[]";

} // namespace

std::string PercentEscape(std::string_view text, std::string_view escaped)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result;
    for (char character : text)
    {
        const bool keep = kUrlCharacters.find(character) != std::string_view::npos &&
                          escaped.find(character) == std::string_view::npos;
        if (keep)
        {
            result.push_back(character);
            continue;
        }
        const auto byte = static_cast<unsigned char>(character);
        result.push_back('%');
        result.push_back(kDigits[byte >> 4]);
        result.push_back(kDigits[byte & 15]);
    }
    return result;
}

} // namespace NativeGlue

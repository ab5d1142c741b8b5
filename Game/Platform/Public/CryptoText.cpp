#include "Game/Platform/Public/CryptoText.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace NativeGlue {
namespace {

// Unreserved characters and the reserved ones a URL may carry as they are.
constexpr std::string_view kUrlCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!*'();:@&=+$,/?%#[]";

} // namespace

std::string Base64Encode(const uint8_t* bytes, size_t length)
{
    std::vector<unsigned char> text(4 * ((length + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(text.data(), bytes, int(length));
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(written));
}

std::string Md5HexUpper(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int index = 0; index < size; ++index)
    {
        hex.push_back(kDigits[digest[index] >> 4]);
        hex.push_back(kDigits[digest[index] & 15]);
    }
    return hex;
}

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

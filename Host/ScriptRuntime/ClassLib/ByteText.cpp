/*
 * Converts bytes to Base64 or hexadecimal text, and Base64 back to bytes. The functions share no
 * state, and malformed Base64 gives an empty optional instead of an exception.
 */
#include "Host/ScriptRuntime/ClassLib/ByteText.h"

#include <openssl/evp.h>

namespace sr {

std::string Base64Encode(std::span<const uint8_t> bytes)
{
    // Every started group of three bytes takes four characters: 4 bytes need 8, so 9 are reserved
    // and the resize below drops the final zero.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0'); // the encoder ends with a zero
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), int(bytes.size()));
    text.resize(size_t(length < 0 ? 0 : length));
    return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (length < 0)
        return std::nullopt;
    // The block decoder counts the padding as zero bytes.
    size_t padding = 0;
    // "YWJjZA==" decodes to 6 bytes; its two padding signs cut that to the 4 real ones.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i)
        ++padding;
    bytes.resize(size_t(length) - padding);
    return bytes;
}

std::string Md5Hex(std::string_view bytes, HexCase letters)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i)
    {
        // The high half comes first, so 0xd4 reads "d4".
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

} // namespace sr

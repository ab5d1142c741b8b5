#include "Game/Platform/Pay/PWQRSAHandler.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <vector>

#include "Host/ScriptRuntime/ClassLib/ByteText.h"

namespace NativeGlue {
namespace {

constexpr size_t kPemLineLength = 79;
constexpr size_t kSignatureBufferBytes = 256;

} // namespace

PWQRSAHandler::PWQRSAHandler(std::string keyText) : m_KeyText(std::move(keyText)) {}

PWQRSAHandler::~PWQRSAHandler()
{
    EVP_PKEY_free(m_Key);
}

std::string PWQRSAHandler::formatRSAKeyWithKeyString(std::string_view keyText)
{
    std::string pem = "-----BEGIN PRIVATE KEY-----\n";
    size_t written = 0;
    for (char character : keyText)
    {
        if (character == '\r' || character == '\n')
            continue;
        pem.push_back(character);
        if (++written % kPemLineLength == 0)
            pem.push_back('\n');
    }
    pem += "\n-----END PRIVATE KEY-----";
    return pem;
}

bool PWQRSAHandler::ParseKey()
{
    if (m_Key)
        return true;
    const std::string pem = formatRSAKeyWithKeyString(m_KeyText);
    BIO* memory = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!memory)
        return false;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(memory, nullptr, nullptr, nullptr);
    BIO_free(memory);
    if (!key)
        return false;
    bool usable = EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
    if (usable)
    {
        EVP_PKEY_CTX* check = EVP_PKEY_CTX_new(key, nullptr);
        usable = check && EVP_PKEY_private_check(check) == 1 && EVP_PKEY_pairwise_check(check) == 1;
        EVP_PKEY_CTX_free(check);
    }
    if (!usable)
    {
        EVP_PKEY_free(key);
        return false;
    }
    m_Key = key;
    return true;
}

std::optional<std::string> PWQRSAHandler::Sign(std::string_view text, const EVP_MD* digest) const
{
    if (!m_Key)
        return std::nullopt;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::vector<unsigned char> signature(kSignatureBufferBytes);
    size_t length = signature.size();
    const bool signedText = context && EVP_DigestSignInit(context, nullptr, digest, nullptr, m_Key) == 1 &&
                            EVP_PKEY_get_size(m_Key) <= int(signature.size()) &&
                            EVP_DigestSign(context, signature.data(), &length,
                                           reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!signedText)
        return std::nullopt;
    return sr::Base64Encode(std::span(signature.data(), length));
}

std::optional<std::string> PWQRSAHandler::signForString(std::string_view text)
{
    if (!ParseKey())
        return std::nullopt;
    return signRSAMD5(text);
}

std::optional<std::string> PWQRSAHandler::signForStringSha1(std::string_view text)
{
    if (!ParseKey())
        return std::nullopt;
    return Sign(text, EVP_sha1());
}

std::optional<std::string> PWQRSAHandler::signRSAMD5(std::string_view text) const
{
    return Sign(text, EVP_md5());
}

} // namespace NativeGlue

#pragma once
// The merchant's RSA signer: a private key given as PKCS#8 DER in Base64 (one line, line breaks
// ignored) is wrapped as a PEM block, parsed in memory (it never goes to storage) and checked
// once, then signs texts with PKCS#1 v1.5 over an MD5 or a SHA-1 digest; signatures are standard
// Base64 without line breaks. Through OpenSSL's EVP interface.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_md_st EVP_MD;

namespace NativeGlue {

class PWQRSAHandler
{
public:
    explicit PWQRSAHandler(std::string keyText);
    ~PWQRSAHandler();
    PWQRSAHandler(const PWQRSAHandler&) = delete;
    PWQRSAHandler& operator=(const PWQRSAHandler&) = delete;

    // Parses the key (once) and signs over MD5; none when the key does not parse, fails the RSA
    // check or the signature fails.
    std::optional<std::string> signForString(std::string_view text);
    // The same over SHA-1 (the wallet's order signature).
    std::optional<std::string> signForStringSha1(std::string_view text);
    // With the key parsed already: none without it.
    std::optional<std::string> signRSAMD5(std::string_view text) const;

    // "-----BEGIN PRIVATE KEY-----", a line break, the key's characters without carriage returns
    // and line feeds with a line break after every 79, a line break and the end marker.
    static std::string formatRSAKeyWithKeyString(std::string_view keyText);

private:
    bool ParseKey();
    std::optional<std::string> Sign(std::string_view text, const EVP_MD* digest) const;

    std::string m_KeyText;
    EVP_PKEY* m_Key = nullptr;
};

} // namespace NativeGlue

/*
 * Computes a SHA-1 digest with one OpenSSL call and returns it as hexadecimal text, or an empty
 * string on failure.
 */
#include "Runtime/Files/Bundles/SHA1.h"

#include <openssl/evp.h>

#include "Runtime/Core/Utilities/StringUtilities.h"

std::string SHA1ToHexString(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr) != 1)
        return std::string();
    return BytesToHexString(digest, digestLength);
}

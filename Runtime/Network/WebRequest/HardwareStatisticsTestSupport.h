/*
 * Supplies the fixed device facts behind the literal form bodies that the tests expect, and the
 * MD5 function that both the facts and the expected hashes use.
 */
#pragma once
// The hardware statistics tests' device: a Linux machine on Mesa, hashed with OpenSSL's MD5.
#include <openssl/evp.h>

#include "Runtime/Network/WebRequest/HardwareStatistics.h"

inline bool OpenSSLMD5(const void* data, size_t length, uint8_t digest[16])
{
    unsigned int size = 0;
    // EVP_Digest returns 1 on success, and an MD5 digest is 16 bytes long.
    return EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr) == 1 && size == 16;
}

inline HardwareFacts SampleHardwareFacts()
{
    HardwareFacts facts;
    facts.osName = "Linux";
    facts.osVersion = "6.1";
    facts.cpu = "x86_64";
    facts.gfxName = "llvmpipe";
    facts.gfxVendor = "Mesa";
    // Ends with the driver text below, so the version edit has something to remove.
    facts.gfxVersion = "OpenGL ES 3.2 Mesa 22.3.6";
    facts.gfxDriver = "Mesa 22.3.6";
    facts.shaderLevel = 35;
    facts.cpuCount = 4;
    facts.ramMB = 8192;
    facts.screenWidth = 1136;
    facts.screenHeight = 640;
    facts.appId = "com.kolvi.hall";
    facts.build = "1.0";
    facts.engineVersion = "5.0.0k1";
    facts.uuid = "0123abcd";
    facts.model = "x86_64";
    facts.language = "en";
    facts.computeMD5 = &OpenSSLMD5;
    return facts;
}

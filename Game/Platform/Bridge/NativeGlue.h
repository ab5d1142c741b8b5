#pragma once
// The C entry points of the phone's native glue that the bridge calls: device identifier,
// payments, contacts, clipboard, photos, social login and sharing. Texts go in as zero-terminated
// UTF-8 that the caller frees after the call; answers come back later, as script messages to
// "IosPlatformUtil" or through the C callbacks handed over here. The native glue of the device
// defines them; until it is linked, the recording double of NativeGlueDouble.h stands in.
#include <cstdint>

extern "C" {
using SocialLoginResultFunction = void (*)(int32_t platform, int32_t code, const char* key, const char* value);
using ShareResultFunction = void (*)(int32_t platform, int32_t code, const char* message);

void _getUDID();
void _payByType(int32_t type, const char* notifyAddress, const char* orderNo, const char* orderTime,
                const char* productName, const char* productCode, const char* productPrice);
void _dealContact(int32_t kind, const char* text1, const char* text2, const char* text3);
void _copyTextToClipboard(const char* text);
void _openPhoto(int32_t kind, bool allowEditing, int32_t width, int32_t height);
void _socialLogin(int32_t platform, SocialLoginResultFunction callback);
void _showShareMenu(const int32_t* platforms, int32_t count, const char* text, const char* image, const char* title,
                    const char* address, ShareResultFunction callback);
void _shareToPlatform(const char* text, const char* image, const char* title, const char* address, int32_t platform,
                      ShareResultFunction callback);
// The device's protected store of secrets by key: never the settings, never the log. A load
// gives a newly allocated text that the caller frees with free, or null.
void _storeSecret(const char* key, const char* secret);
char* _loadSecret(const char* key);
void _removeSecret(const char* key);
// A hall address setting of the service settings by name, newly allocated, or null.
char* _loadHallSetting(const char* name);
}

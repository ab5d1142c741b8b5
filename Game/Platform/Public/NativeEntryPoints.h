#pragma once
// The plain C entry points the game's scripts call by symbol name. Texts cross as zero-terminated
// UTF-8 that the caller owns; numbers as 32-bit integers; script callbacks as C function pointers.
// The script side's older names (_getUDID, _payByType, _dealContact, _copyTextToClipboard,
// _socialLogin, _shareToPlatform: Game/Platform/Bridge/NativeGlue.h) are the same functions.
#include <cstdint>

extern "C" {
using AuthCallback = void (*)(int32_t platform, int32_t code, const char* first, const char* second);
using ShareCallback = void (*)(int32_t platform, int32_t code, const char* text);

// Kind 0 WeChat Pay, 1 DinPay, 2 Alipay wallet, 3 App Store; other kinds do nothing.
void _pay(int32_t kind, const char* notifyAddress, const char* orderNo, const char* orderTime,
          const char* productName, const char* productCode, const char* productPrice);
// 0 phone call to text 1, 1 SMS to text 1, 2 feedback mail to text 2; text 3 is not used.
void _openContact(int32_t kind, const char* text1, const char* text2, const char* text3);
void _copyToClipboard(const char* text);
// Answers "GetUDIDRes" with the device identifier.
void _requestUDID();
// The first address of the host followed by "&&ipv4" or "&&ipv6", newly allocated (the caller
// frees it with free), or null. The second text is not used. Any thread.
char* _resolveHostAddress(const char* host, const char* unused);
void _authorize(int32_t platform, AuthCallback callback);
void _cancelAuthorize(int32_t platform, AuthCallback callback);
int32_t _isShareAvailable();
void _showShareMenu(const int32_t* platforms, int32_t count, const char* text, const char* image, const char* title,
                    const char* address, ShareCallback callback);
void _shareTo(const char* text, const char* image, const char* title, const char* address, int32_t platform,
              ShareCallback callback);
// 1 photo-source sheet, 2 saved photos album, 3 camera; the two last numbers are not used.
void _openPhoto(int32_t kind, bool allowEditing, int32_t width, int32_t height);
// The photo picker's own entry points: the source sheet; the saved photos album (else the
// library); the library and the camera (else "OpenPhotoCallback" with the empty text).
void _showActionSheet(int32_t allowsEditing);
void _openSavedPhotos(int32_t allowsEditing);
void _openPhotoLibrary(int32_t allowsEditing);
void _openCamera(int32_t allowsEditing);
// The protected store of secrets by key, in the sandbox's Library folder ("Credentials", mode
// 0600). A load gives a newly allocated text (the caller frees it with free), or null. Any thread.
void _storeSecret(const char* key, const char* secret);
char* _loadSecret(const char* key);
void _removeSecret(const char* key);
// The hall's address settings of the sandbox's service settings, by name ("hall.entry",
// "hall.content"): a newly allocated text (the caller frees it with free), or null when it is
// not set or not one of those two. The service settings' other values are not given out.
char* _loadHallSetting(const char* name);
}

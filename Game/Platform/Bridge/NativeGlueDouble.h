#pragma once
// The recording double of the native glue: each entry point only records what it was asked (no
// dialler, store or share kit is reached) and keeps the C callbacks it was handed, so a test can
// answer as the native side would. Its definitions are weak: the device's glue replaces them.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Platform/Bridge/NativeGlue.h"

namespace GamePlatform {

class NativeGlueDouble
{
public:
    struct Call
    {
        std::string name;
        std::vector<std::string> texts; // the text arguments, in order
        std::vector<int64_t> numbers;   // the number and flag arguments, in order
    };

    static std::vector<Call> Calls();
    static void Clear();
    static void Record(Call call);
    // The callbacks of the last login and share requests.
    static SocialLoginResultFunction LastLoginCallback();
    static ShareResultFunction LastShareCallback();
    static void KeepCallbacks(SocialLoginResultFunction login, ShareResultFunction share);

private:
    static std::mutex& Lock();
    static std::vector<Call>& Recorded();
    static inline SocialLoginResultFunction s_Login = nullptr;
    static inline ShareResultFunction s_Share = nullptr;
};

} // namespace GamePlatform

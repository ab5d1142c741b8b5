#pragma once
// The recording double of the native glue: each entry point only records what it was asked (no
// dialler, store or share kit is reached) and keeps the C callbacks it was handed, so a test can
// answer as the native side would. Its definitions are weak: the device's glue replaces them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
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
    // The secrets the store entry points hold in memory (their calls record the key only).
    static void KeepSecret(const std::string& key, const std::string& secret);
    static std::optional<std::string> FindSecret(const std::string& key);
    static void DropSecret(const std::string& key);

private:
    static std::mutex& Lock();
    static std::vector<Call>& Recorded();
    static std::map<std::string, std::string>& Secrets();
    static inline SocialLoginResultFunction s_Login = nullptr;
    static inline ShareResultFunction s_Share = nullptr;
};

} // namespace GamePlatform

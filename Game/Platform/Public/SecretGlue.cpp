// The protected store of secrets over the device's credential store: one file of the sandbox's
// Library folder, readable by the owner alone. Nothing here logs a secret.
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Host/Services/CredentialStore.h"
#include "Host/UIKit/SystemLog.h"
#include "Runtime/Files/ApplicationFolders.h"

namespace
{
constexpr const char* kCredentialFile = "/Credentials";

// The store of the current Library folder, under one lock (the folder may be moved by a test).
// Without a Library folder nothing is kept: the body's empty answer, and a log line.
template<class Body>
auto WithStore(Body body)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    const std::string library = GetLibraryFolderPath();
    if (library.empty())
    {
        uikit::SystemLog("credential store: no Library folder, nothing kept");
        return decltype(body(std::declval<services::CredentialStore&>())){};
    }
    services::CredentialStore store(library + kCredentialFile);
    auto result = body(store);
    if (const std::string error = store.LastError(); !error.empty())
        uikit::SystemLog("credential store: %s", error.c_str());
    return result;
}
} // namespace

extern "C" {
void _storeSecret(const char* key, const char* secret)
{
    if (!key || !secret)
        return;
    WithStore([&](services::CredentialStore& store) { return store.Save(key, secret); });
}

char* _loadSecret(const char* key)
{
    if (!key)
        return nullptr;
    const std::optional<std::string> secret = WithStore([&](services::CredentialStore& store) { return store.Load(key); });
    return secret ? strdup(secret->c_str()) : nullptr;
}

void _removeSecret(const char* key)
{
    if (!key)
        return;
    WithStore([&](services::CredentialStore& store) { return store.Remove(key); });
}
}

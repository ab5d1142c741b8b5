#pragma once
// The device's protected credential store (the keychain's place): secrets by key, kept in one
// file of the sandbox that only the owner may read or write (mode 0600), never in the settings or
// the log. The file is bounded before use: its size, the number of entries and each length are
// capped, and a file that does not parse is moved aside ("<path>.bad") instead of being lost.
// One lock guards the file; any thread.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services
{
class CredentialStore
{
public:
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    static constexpr size_t kMaxEntries = 64;
    static constexpr size_t kMaxKeyBytes = 256;
    static constexpr size_t kMaxSecretBytes = 1024;
    static constexpr const char* kHeader = "kolvi-credentials 1";

    explicit CredentialStore(std::string path) : m_Path(std::move(path)) {}

    // False when the key or the secret is empty or too long, or the file cannot be written.
    bool Save(const std::string& key, const std::string& secret);
    std::optional<std::string> Load(const std::string& key);
    // True when an entry was removed.
    bool Remove(const std::string& key);

    const std::string& Path() const { return m_Path; }
    // The error of the last read or write, empty after a clean one.
    std::string LastError();

private:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The entries of the file; a missing file has none. A bad file is moved aside.
    Entries ReadLocked();
    bool WriteLocked(const Entries& entries);

    std::mutex m_Lock;
    std::string m_Path;
    std::string m_LastError;
};
} // namespace services

/*
 * Keeps pairs of key and secret in one text file: a header line, then a line per entry with both
 * parts in hex, split by a space. Load, Save and Remove read the whole file through ReadLocked
 * each time; the latter two change the list and pass it to WriteLocked, which writes a temporary
 * file and renames it over the old one. The two Locked methods take no lock themselves, so their
 * caller must hold m_Lock. Failures leave a text that LastError returns.
 */
#include "Host/Services/CredentialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace services
{
namespace
{
constexpr char kDigits[] = "0123456789abcdef";

// Hex keeps spaces and line breaks inside a key or secret from being taken for the file's own
// separators: "a b" becomes 612062.
std::string ToHex(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    // Read as unsigned, since a negative char would give a negative index into kDigits.
    for (const unsigned char byte : bytes)
    {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Upper-case digits are refused too, as ToHex writes only lower-case ones.
    return -1;
}

std::optional<std::string> FromHex(const std::string& hex, size_t maxBytes)
{
    // The limit counts decoded bytes, so it is held against half the text's length, before
    // anything is allocated.
    if (hex.size() % 2 != 0 || hex.size() / 2 > maxBytes)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "6b" this is 6 << 4 | 11 = 107, the letter k.
        out.push_back(static_cast<char>(high << 4 | low));
    }
    return out;
}

// write may take only part of the text, so the loop goes on from what was done. An interrupted
// call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}
} // namespace

std::string CredentialStore::LastError()
{
    std::lock_guard lock(m_Lock);
    return m_LastError;
}

CredentialStore::Entries CredentialStore::ReadLocked()
{
    m_LastError.clear();
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
    const int fd = ::open(m_Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        // A file that does not exist yet is simply an empty store, with no error text.
        if (errno != ENOENT)
            m_LastError = "cannot open the credential file: " + std::string(std::strerror(errno));
        return {};
    }
    struct stat info{};
    std::string text;
    // Marks faults in the content, for which the file is moved aside. Failing to open it, or
    // finding something other than a regular file, returns early and leaves it in place.
    bool bad = false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        m_LastError = "the credential file is not a regular file";
    else if (static_cast<size_t>(info.st_size) > kMaxFileBytes)
    {
        m_LastError = "the credential file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        bad = true;
    }
    else
    {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size())
        {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        // If the file shrank after fstat or a read failed, only the bytes that arrived are parsed.
        text.resize(done);
        // Another user's reach is taken away at once.
        if ((info.st_mode & 077) != 0)
            ::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    ::close(fd);
    if (!m_LastError.empty() && !bad)
        return {};

    Entries entries;
    size_t start = 0, line = 0;
    while (!bad && start < text.size())
    {
        size_t end = text.find('\n', start);
        // A last row without a line break is still accepted.
        if (end == std::string::npos)
            end = text.size();
        const std::string row = text.substr(start, end - start);
        start = end + 1;
        if (line++ == 0)
        {
            if (row != kHeader)
            {
                m_LastError = "the credential file has no header";
                bad = true;
            }
            continue;
        }
        const size_t space = row.find(' ');
        const std::optional<std::string> key = space == std::string::npos ? std::nullopt : FromHex(row.substr(0, space), kMaxKeyBytes);
        const std::optional<std::string> secret = key ? FromHex(row.substr(space + 1), kMaxSecretBytes) : std::nullopt;
        // One faulty row rejects the whole file, and so does a row beyond kMaxEntries. A row
        // without a space has no key and fails here as well.
        if (!key || !secret || key->empty() || entries.size() == kMaxEntries)
        {
            m_LastError = "the credential file's line " + std::to_string(line) + " is malformed or over the limits";
            bad = true;
            break;
        }
        entries.emplace_back(*key, *secret);
    }
    if (bad)
    {
        // Kept for whoever looks into it; the next write starts a new file.
        const std::string aside = m_Path + ".bad";
        // The rename replaces an earlier file set aside under that name, so only the latest one is
        // kept.
        std::rename(m_Path.c_str(), aside.c_str());
        return {};
    }
    return entries;
}

bool CredentialStore::WriteLocked(const Entries& entries)
{
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [key, secret] : entries)
        text += ToHex(key) + " " + ToHex(secret) + "\n";
    // The temporary file lies beside the real one because rename cannot cross file systems. A
    // leftover from an interrupted write is unlinked first, or O_EXCL would refuse to create the
    // file.
    const std::string temporary = m_Path + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
    {
        m_LastError = "cannot create the credential file: " + std::string(std::strerror(errno));
        return false;
    }
    // The mode asked for at creation is narrowed by the process's mask, never widened: set it.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    // The rename comes only after the contents were written and synced, so until then the path
    // still names the old file in full.
    if (!written || std::rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        m_LastError = "cannot write the credential file: " + std::string(std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool CredentialStore::Save(const std::string& key, const std::string& secret)
{
    std::lock_guard lock(m_Lock);
    // Checked before the file is touched, and against the same limits ReadLocked applies, so a
    // saved entry can be read back.
    if (key.empty() || key.size() > kMaxKeyBytes || secret.empty() || secret.size() > kMaxSecretBytes)
    {
        m_LastError = "a credential key or secret is empty or too long";
        return false;
    }
    Entries entries = ReadLocked();
    bool replaced = false;
    for (auto& [name, value] : entries)
        if (name == key)
        {
            value = secret;
            replaced = true;
        }
    if (!replaced)
    {
        // Only a new key needs a free place; replacing a secret works in a full store too.
        if (entries.size() == kMaxEntries)
        {
            m_LastError = "the credential store is full";
            return false;
        }
        entries.emplace_back(key, secret);
    }
    return WriteLocked(entries);
}

std::optional<std::string> CredentialStore::Load(const std::string& key)
{
    std::lock_guard lock(m_Lock);
    // The first match wins. A key that is absent and a file that could not be read both give
    // nullopt; LastError tells them apart, being empty in the first case.
    for (const auto& [name, value] : ReadLocked())
        if (name == key)
            return value;
    return std::nullopt;
}

bool CredentialStore::Remove(const std::string& key)
{
    std::lock_guard lock(m_Lock);
    Entries entries = ReadLocked();
    const size_t before = entries.size();
    std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
    // An unknown key returns false without rewriting the file.
    return entries.size() != before && WriteLocked(entries);
}
} // namespace services

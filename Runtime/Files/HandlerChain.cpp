#include "Runtime/Files/HandlerChain.h"

#include "Runtime/Files/FileEntry.h"

template <class Question>
bool HandlerChain::AnyHandler(Question question)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if (question(**it))
            return true;
    }
    return false;
}

FileSystemHandler* HandlerChain::HandlerWithEntry(FileEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if ((*it)->Exists(entry))
            return *it;
    }
    return nullptr;
}

bool HandlerChain::Open(FileEntry& entry, int32_t mode, uint32_t options)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Open(entry, mode, options); });
}

uint64_t HandlerChain::GetLength(FileEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler ? handler->GetLength(entry) : 0;
}

bool HandlerChain::Handles(const char* path)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Handles(path); });
}

std::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        std::string absolute = (*it)->ToAbsolutePath(path);
        if (absolute != path)
            return absolute;
    }
    return path;
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.IsAbsolutePath(path); });
}

void HandlerChain::InitEntry(FileEntry& entry)
{
    entry.BindTo(this);
}

bool HandlerChain::GetParentDirectory(const char* path, std::string& parent)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.GetParentDirectory(path, parent); });
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if (const char* component = (*it)->GetLastPathComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler && handler->IsDirectory(entry);
}

bool HandlerChain::QueryEntryFlag(FileEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler && handler->QueryEntryFlag(entry);
}

bool HandlerChain::IsSymLink(FileEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler && handler->IsSymLink(entry);
}

DateTime HandlerChain::GetLastModificationTime(FileEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler ? handler->GetLastModificationTime(entry) : DateTime();
}

bool HandlerChain::IsLocked(FileEntry& entry)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.IsLocked(entry); });
}

uint32_t HandlerChain::GetFileFlags(FileEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if (const uint32_t flags = (*it)->GetFileFlags(entry))
            return flags;
    }
    return 0;
}

bool HandlerChain::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t flags)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.SetFileFlags(entry, mask, flags); });
}

bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDirectory(FileEntry& entry)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.CreateAsDirectory(entry); });
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Delete(entry, recursive); });
}

bool HandlerChain::ResolveSymLink(FileEntry& entry, FileEntry& target)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.ResolveSymLink(entry, target); });
}

bool HandlerChain::Lock(FileEntry& entry, int32_t operation)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Lock(entry, operation); });
}

bool HandlerChain::Copy(FileEntry& source, FileEntry& destination)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Copy(source, destination); });
}

bool HandlerChain::Move(FileEntry& source, FileEntry& destination)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Move(source, destination); });
}

FileEntryValue128 HandlerChain::GetEntryValue128(FileEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        const FileEntryValue128 value = (*it)->GetEntryValue128(entry);
        if (!value.IsZero())
            return value;
    }
    return {};
}

bool HandlerChain::ExistsWithOptions(FileEntry& entry, uint32_t options)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.ExistsWithOptions(entry, options); });
}

bool HandlerChain::Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                             uint32_t options)
{
    bool any = false;
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        any = (*it)->Enumerate(entry, records, recursive, reserved, options) || any;
    return any;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    return AnyHandler([&](FileSystemHandler& h) { return h.Exists(entry); });
}

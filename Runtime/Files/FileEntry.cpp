#include "Runtime/Files/FileEntry.h"

#include <cstring>

#include "Runtime/Files/FileSystem.h"

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

FileEntry::~FileEntry()
{
    if (m_Owner)
        m_Owner->ReleaseEntry(*this);
}

void FileEntry::Reset()
{
    std::memset(m_Path, 0, sizeof(m_Path));
    m_Owner = nullptr;
    m_IOHandler = nullptr;
    m_Handle = nullptr;
    m_Error = kFileErrorNone;
}

void FileEntry::StorePath(const char* path)
{
    const size_t length = strnlen(path, kMaxFilePathLength);
    std::memcpy(m_Path, path, length);
    m_Path[length] = '\0';
}

void FileEntry::SetPath(const char* path)
{
    Bind(path, GetFileSystem().FindHandler(path), true);
}

void FileEntry::SetPathUnconverted(const char* path, FileSystemHandler* handler)
{
    Bind(path, handler, false);
}

void FileEntry::Bind(const char* path, FileSystemHandler* handler, bool convertBackslashes)
{
    Reset();
    StorePath(path);
    for (char* c = m_Path; convertBackslashes && *c; ++c)
    {
        if (*c == '\\')
            *c = '/';
    }
    if (handler)
        handler->InitEntry(*this);
}

void FileEntry::CopyFrom(const FileEntry& other)
{
    char path[kFilePathBufferSize];
    std::memcpy(path, other.m_Path, sizeof(path));
    FileSystemHandler* owner = other.m_Owner;
    FileAccessorHandler* ioHandler = other.m_IOHandler;
    Reset();
    StorePath(path);
    m_Owner = owner;
    m_IOHandler = ioHandler;
    if (m_Owner)
        m_Owner->InitEntry(*this);
}

const char* FileEntry::GetLastPathComponent() const
{
    if (const char* slash = std::strrchr(m_Path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(m_Path, '\\'))
        return backslash + 1;
    return m_Path;
}

bool FileEntry::Exists()
{
    return m_Owner && m_Owner->Exists(*this);
}

bool FileEntry::IsDirectory()
{
    return m_Owner && m_Owner->IsDirectory(*this);
}

bool FileEntry::IsExistingDirectory()
{
    return m_Owner && m_Owner->Exists(*this) && m_Owner->IsDirectory(*this);
}

bool FileEntry::CreateAsFile()
{
    return m_Owner && m_Owner->CreateAsFile(*this);
}

bool FileEntry::CreateAsDirectory()
{
    return m_Owner && m_Owner->CreateAsDirectory(*this);
}

bool FileEntry::Delete(bool recursive)
{
    return m_Owner && m_Owner->Delete(*this, recursive);
}

bool FileEntry::SetFileFlags(uint32_t mask, uint32_t flags)
{
    return m_Owner && m_Owner->SetFileFlags(*this, mask, flags);
}

bool FileEntry::IsLocked()
{
    return m_Owner && m_Owner->IsLocked(*this);
}

bool FileEntry::Lock(int32_t operation, FileAccessor* accessor)
{
    if (!m_Owner || !m_Owner->Lock(*this, operation))
        return false;
    if (accessor && operation != kFileUnlock)
        accessor->TakeOverLockedEntry(*this);
    return true;
}

uint64_t FileEntry::GetLength()
{
    return m_IOHandler ? m_IOHandler->GetLength(*this) : 0;
}

FileAccessor::~FileAccessor()
{
    if (m_Opened && m_Entry.GetIOHandler())
        m_Entry.GetIOHandler()->Close(m_Entry);
}

bool FileAccessor::Open(const char* path, int32_t mode, uint32_t options)
{
    FileEntry entry(path);
    return OpenEntry(entry, mode, options);
}

bool FileAccessor::OpenEntry(const FileEntry& entry, int32_t mode, uint32_t options)
{
    m_Entry.CopyFrom(entry);
    m_Entry.SetHandle(nullptr);
    m_Opened = true;
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->Open(m_Entry, mode, options);
}

bool FileAccessor::Close()
{
    if (!m_Opened)
        return true;
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->Close(m_Entry);
}

void FileAccessor::TakeOverLockedEntry(FileEntry& locked)
{
    m_Entry.CopyFrom(locked);
    m_Entry.SetHandle(locked.GetHandle());
    locked.SetHandle(nullptr);
    m_Opened = true;
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->Write(m_Entry, size, buffer, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->WriteAt(m_Entry, position, size, buffer, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::GetPosition()
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler ? handler->GetPosition(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t size)
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler && handler->SetLength(m_Entry, size);
}

uint64_t FileAccessor::GetLength()
{
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler ? handler->GetLength(m_Entry) : 0;
}

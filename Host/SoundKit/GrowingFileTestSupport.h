#pragma once
// For tests: a file that grows while the kit reads it, as a download does, behind file callbacks
// whose reads past the bytes so far are short. Its bytes may grow on another thread.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Host/SoundKit/SoundFile.h"

namespace soundkit {

class GrowingFile
{
public:
    void Assign(std::vector<uint8_t> bytes)
    {
        std::scoped_lock hold(m_Lock);
        m_Bytes = std::move(bytes);
    }
    void Append(const uint8_t* bytes, size_t length)
    {
        std::scoped_lock hold(m_Lock);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
    }
    // Files open on it now.
    int OpenFiles() const
    {
        std::scoped_lock hold(m_Lock);
        return m_OpenFiles;
    }
    // Callbacks whose open hears the file.
    static const FileCallbacks& Callbacks()
    {
        static const FileCallbacks callbacks{&Open, &Close, &Read, &Seek};
        return callbacks;
    }

private:
    struct OpenFile
    {
        GrowingFile* file;
        uint32_t position;
    };

    static Result Open(const char*, void* data, uint32_t& size, void*& handle)
    {
        auto* file = static_cast<GrowingFile*>(data);
        std::scoped_lock hold(file->m_Lock);
        if (file->m_Bytes.empty())
            return kErrNotReady;
        ++file->m_OpenFiles;
        size = uint32_t(file->m_Bytes.size());
        handle = new OpenFile{file, 0};
        return kOk;
    }
    static Result Close(void* handle)
    {
        auto* open = static_cast<OpenFile*>(handle);
        {
            std::scoped_lock hold(open->file->m_Lock);
            --open->file->m_OpenFiles;
        }
        delete open;
        return kOk;
    }
    static Result Read(void* handle, void* buffer, uint32_t bytes, uint32_t& read)
    {
        auto& open = *static_cast<OpenFile*>(handle);
        std::scoped_lock hold(open.file->m_Lock);
        read = uint32_t(std::min<size_t>(bytes, open.file->m_Bytes.size() - open.position));
        std::memcpy(buffer, open.file->m_Bytes.data() + open.position, read);
        open.position += read;
        return read < bytes ? kErrFileEOF : kOk;
    }
    static Result Seek(void* handle, uint32_t position)
    {
        auto& open = *static_cast<OpenFile*>(handle);
        std::scoped_lock hold(open.file->m_Lock);
        if (position > open.file->m_Bytes.size())
            return kErrFileCouldNotSeek;
        open.position = position;
        return kOk;
    }

    mutable std::mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
    int m_OpenFiles = 0;
};

} // namespace soundkit

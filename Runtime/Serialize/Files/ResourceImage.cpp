/*
 * Loads the side files of a serialized file wholly into memory; after any failure an image is
 * empty, with null data and size 0.
 */
#include "Runtime/Serialize/Files/ResourceImage.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/FileOperations.h"

ResourceImage::ResourceImage(const char* path)
{
    const uint64_t length = GetFileLength(path);
    // The size is stored in 32 bits; a longer side file cannot be an image.
    if (length == 0 || length > UINT32_MAX)
        return;
    m_Data = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemResource, size_t(length), 16));
    if (!m_Data || !ReadFromFile(path, m_Data, 0, length))
    {
        KV_FREE(kMemResource, m_Data);
        m_Data = nullptr;
        return;
    }
    // Set last, so a size other than 0 means that all bytes were read.
    m_Size = uint32_t(length);
}

ResourceImage::~ResourceImage()
{
    KV_FREE(kMemResource, m_Data);
}

void ResourceImageGroup::LoadBeside(const std::string& path)
{
    // Stops before the streamed slot. For "level0" it tries "level0.resG" and "level0.res", and a
    // missing file leaves its slot null.
    for (int32_t slot = 0; slot < kResourceImageStreamed; ++slot)
    {
        const std::string sidePath = path + "." + kResourceImageExtensions[slot];
        if (FileExists(sidePath.c_str()))
            images[slot] = std::make_unique<ResourceImage>(sidePath.c_str());
    }
}

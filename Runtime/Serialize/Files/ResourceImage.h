#pragma once
// A side file of a serialized file held wholly in memory: the payloads (pixels, mesh data)
// that class bodies of that file read from it instead of from their object bytes. The side
// files are named by the serialized file's path, a dot and "resG" or "res"; "resS" is streamed
// on demand and never loaded as an image.
#include <cstdint>
#include <memory>
#include <string>

class ResourceImage
{
public:
    // Reads the whole file at path; an unreadable file gives an empty image.
    explicit ResourceImage(const char* path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
};

enum ResourceImageSlot : int32_t
{
    kResourceImageGPU = 0,
    kResourceImageMain = 1,
    kResourceImageStreamed = 2,
    kResourceImageSlotCount = 3,
};

// The extension of each slot's side file.
constexpr const char* kResourceImageExtensions[kResourceImageSlotCount] = {"resG", "res", "resS"};

// The images of one serialized file, one per slot (the streamed slot stays empty).
struct ResourceImageGroup
{
    std::unique_ptr<ResourceImage> images[kResourceImageSlotCount];

    const ResourceImage* Get(ResourceImageSlot slot) const { return images[slot].get(); }
    // Loads every side file beside path that exists, except the streamed one.
    void LoadBeside(const std::string& path);
};

/*
 * Stands in for the engine with plain containers that tests read and change directly. Creation
 * hands out a new identifier and adds it to the alive set, destruction removes it, and the
 * existence check consults that set, so a test can make a texture vanish by erasing it there. The
 * formats, colour space and camera answers are public fields to set before a request.
 */
#pragma once
// The pool's engine side as instance identifiers: records what the pool asks for and answers
// the formats, colour space and camera size a test sets.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Textures/TemporaryRenderTexturePool.h"

class RenderTextureProviderDouble : public RenderTextureProvider
{
public:
    int32_t CreateRenderTexture(const TemporaryTextureDescription& description, const std::string& name,
                                uint32_t flags) override
    {
        names.push_back(name);
        // Shares its index with names and createFlags, so created[1] and createFlags[1] describe
        // the same call.
        created.push_back(description);
        createFlags.push_back(flags);
        alive.insert(m_NextID);
        return m_NextID++;
    }
    void PrepareForReuse(int32_t instanceID, uint32_t flags) override { reused.push_back({instanceID, flags}); }
    bool RenderTextureExists(int32_t instanceID) const override { return alive.count(instanceID) != 0; }
    void DestroyRenderTexture(int32_t instanceID) override
    {
        // Recorded even when the identifier is no longer alive, so repeated destruction shows up
        // in the list.
        destroyed.push_back(instanceID);
        alive.erase(instanceID);
    }
    int32_t GetDefaultFormat() const override { return defaultFormat; }
    int32_t GetDefaultHDRFormat() const override { return defaultHDRFormat; }
    bool IsLinearColorSpace() const override { return linear; }
    bool GetCurrentCameraPixelSize(int32_t& width, int32_t& height) const override
    {
        // The sizes are written even when there is no camera; the result alone tells whether they
        // count.
        width = cameraWidth;
        height = cameraHeight;
        return hasCamera;
    }

    struct Reuse
    {
        int32_t instanceID;
        uint32_t flags;
        // Lets a test compare the whole list of reuses with an expected one.
        bool operator==(const Reuse&) const = default;
    };
    std::vector<std::string> names;
    std::vector<TemporaryTextureDescription> created;
    std::vector<uint32_t> createFlags;
    std::vector<Reuse> reused;
    std::set<int32_t> alive;
    std::vector<int32_t> destroyed;
    int32_t defaultFormat = 0;
    int32_t defaultHDRFormat = 2;
    bool linear = false;
    bool hasCamera = false;
    int32_t cameraWidth = 0;
    int32_t cameraHeight = 0;

private:
    // Starts above 0 because the pool takes 0 for a failed creation.
    int32_t m_NextID = 100;
};

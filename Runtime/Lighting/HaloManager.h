#pragma once
// The halos of the process: one record per halo, in identifier order, that lights and halo
// components keep current. This is the records' half; the camera draws them once halo drawing
// lands. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct HaloRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    // Written while a camera draws the halo.
    Vector3f viewPosition{0.0f, 0.0f, 0.0f};
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f;
    // At least 1.
    int32_t identifier = 0;
    uint32_t layerMask = 1;
};

class HaloManager
{
public:
    // Appends a record and returns its identifier: the last record's plus 1, or 1.
    int32_t AddHalo();
    // An identifier no record has changes nothing.
    void UpdateHalo(int32_t identifier, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, float size);
    // Erases the first record with the identifier, keeping the order of the others.
    void DeleteHalo(int32_t identifier);

    const dynamic_array<HaloRecord>& GetHalos() const { return m_Halos; }

private:
    HaloRecord* Find(int32_t identifier);

    dynamic_array<HaloRecord> m_Halos{kMemRenderer};
};

// Made by the camera manager's start-up and freed by its clean-up; null outside.
void InitializeHaloManager();
void CleanupHaloManager();
HaloManager* GetHaloManager();

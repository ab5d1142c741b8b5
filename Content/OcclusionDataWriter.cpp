#include "Content/OcclusionDataWriter.h"

#include <cstring>

#include "Host/Visibility/VisibilityRuntime.h"

namespace
{
void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}

void PutI32(std::vector<uint8_t>& bytes, int32_t value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, bits);
}

void PutF32(std::vector<uint8_t>& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, bits);
}

void PutBox(std::vector<uint8_t>& bytes, const AABB& box)
{
    for (int axis = 0; axis < 3; ++axis)
        PutF32(bytes, box.m_Center[axis] - box.m_Extent[axis]);
    for (int axis = 0; axis < 3; ++axis)
        PutF32(bytes, box.m_Center[axis] + box.m_Extent[axis]);
}
} // namespace

int32_t OcclusionDataWriter::AddCell(const AABB& box)
{
    m_Cells.push_back(box);
    return int32_t(m_Cells.size() - 1);
}

void OcclusionDataWriter::AddStaticObject(int32_t userID, int32_t cell, const AABB& box)
{
    m_Objects.push_back({userID, cell, box});
}

void OcclusionDataWriter::AddPortal(int32_t userID, int32_t firstCell, int32_t secondCell, const AABB& box)
{
    m_Portals.push_back({userID, {firstCell, secondCell}, box});
}

std::vector<uint8_t> OcclusionDataWriter::Write() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(visibility::kHeaderSize + m_Cells.size() * visibility::kCellRecordSize +
                  m_Objects.size() * visibility::kObjectRecordSize + m_Portals.size() * visibility::kPortalRecordSize);
    for (const char c : {'K', 'V', 'O', 'C'})
        bytes.push_back(uint8_t(c));
    PutU32(bytes, visibility::kFormatVersion);
    PutU32(bytes, uint32_t(m_Cells.size()));
    PutU32(bytes, uint32_t(m_Objects.size()));
    PutU32(bytes, uint32_t(m_Portals.size()));
    for (const AABB& cell : m_Cells)
        PutBox(bytes, cell);
    for (const StaticObject& object : m_Objects)
    {
        PutI32(bytes, object.userID);
        PutI32(bytes, object.cell);
        PutBox(bytes, object.box);
    }
    for (const Portal& portal : m_Portals)
    {
        PutI32(bytes, portal.userID);
        PutI32(bytes, portal.cells[0]);
        PutI32(bytes, portal.cells[1]);
        PutBox(bytes, portal.box);
    }
    return bytes;
}

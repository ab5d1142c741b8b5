/*
 * Gathers cells, static objects and portals in memory, then writes them as one block: magic and
 * version, three counts, then the records. Cells carry no identifier of their own, so objects and
 * portals name them by index.
 */
#include "Content/OcclusionDataWriter.h"

#include "Content/ContentByteWriter.h"
#include "Host/Visibility/VisibilityRuntime.h"

namespace
{
void PutBox(ContentByteWriter& writer, const AABB& box)
{
    writer.Put(box.GetMin()).Put(box.GetMax());
}
} // namespace

int32_t OcclusionDataWriter::AddCell(const AABB& box)
{
    m_Cells.push_back(box);
    // The first cell is 0, the second 1; Write keeps this order, so the number stays the cell's
    // place in the block.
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
    ContentByteWriter writer;
    writer.PutBytes(visibility::kMagic, sizeof(visibility::kMagic)).Put(visibility::kFormatVersion);
    // The counts stand in the same order as the three loops below; change both together.
    writer.Put(uint32_t(m_Cells.size())).Put(uint32_t(m_Objects.size())).Put(uint32_t(m_Portals.size()));
    for (const AABB& cell : m_Cells)
        PutBox(writer, cell);
    for (const StaticObject& object : m_Objects)
    {
        writer.Put(object.userID).Put(object.cell);
        PutBox(writer, object.box);
    }
    for (const Portal& portal : m_Portals)
    {
        writer.Put(portal.userID).Put(portal.cells[0]).Put(portal.cells[1]);
        PutBox(writer, portal.box);
    }
    return writer.Take();
}

/*
 * Writes and reads the database packets field by field through a BitStream, and sends the client's
 * requests over an attached peer. Requests share one head (identifier, table, password), and
 * WriteCells and ReadCells are mirror images used for both update requests and query replies, so a
 * change to one side's field order, width or string limit needs the same change on the other. The
 * readers test each count and length against the bits left before they resize anything, and report
 * damage by returning false.
 */
#include "Host/NetKit/DatabaseClient.h"

#include "Host/NetKit/BitStream.h"

namespace NetKit {

namespace {

// The limits count one more than the bytes that travel: 65 goes with column names of 64 bytes, 256
// with table names of 255. Writer and reader must pass the same limit for the same field.
constexpr size_t kColumnLimit = 65;
constexpr size_t kTableLimit = 256;
constexpr size_t kTextLimit = 4096;
// A cell takes at least its column's length, kind and presence: 4 bytes.
constexpr size_t kSmallestCellBytes = 4;

void WriteCells(BitStream& stream, const DatabaseRow& cells)
{
    stream.WriteUInt32(uint32_t(cells.size()));
    for (const DatabaseCell& cell : cells)
    {
        stream.WriteString(cell.column, kColumnLimit);
        const uint8_t kind = cell.kind;
        stream.WriteBytes(&kind, 1);
        stream.WriteBit(cell.present);
        // Seven zero bits fill out the byte that the presence bit began; ReadCells consumes them
        // as padding. An absent cell ends here, with its column and kind but no value.
        stream.WriteBitsRightAligned(0, 7);
        if (!cell.present)
            continue;
        if (cell.kind == kCellNumber)
            stream.WriteUInt32(uint32_t(cell.number));
        else if (cell.kind == kCellText)
            stream.WriteString(cell.text, kTextLimit);
        else
        {
            stream.WriteUInt32(uint32_t(cell.binary.size()));
            stream.WriteBytes(cell.binary.data(), cell.binary.size());
        }
    }
}

bool ReadCells(BitStream& stream, DatabaseRow& cells)
{
    uint32_t count = 0;
    // The count comes from the packet, so it is held to what the unread bytes could contain before
    // the resize below: with 100 bytes left, at most 25 cells pass.
    if (!stream.ReadUInt32(count) || count > stream.GetUnreadBits() / 8 / kSmallestCellBytes)
        return false;
    cells.resize(count);
    for (DatabaseCell& cell : cells)
    {
        uint8_t kind = 0;
        uint32_t padding = 0;
        // Kinds above kCellBinary are refused here, which is what lets the final else below treat
        // whatever remains as binary.
        if (!stream.ReadString(cell.column, kColumnLimit) || !stream.ReadBytes(&kind, 1) ||
            !stream.ReadBit(cell.present) || !stream.ReadBitsRightAligned(padding, 7) || kind > kCellBinary)
            return false;
        cell.kind = DatabaseCellKind(kind);
        if (!cell.present)
            continue;
        if (cell.kind == kCellNumber)
        {
            uint32_t number = 0;
            if (!stream.ReadUInt32(number))
                return false;
            // Undoes the writer's cast to unsigned: -1 travels as 0xFFFFFFFF and comes back as -1.
            cell.number = int32_t(number);
        }
        else if (cell.kind == kCellText)
        {
            if (!stream.ReadString(cell.text, kTextLimit))
                return false;
        }
        else
        {
            uint32_t length = 0;
            // Checked before the resize, so a false length cannot ask for more memory than the
            // packet has bytes left.
            if (!stream.ReadUInt32(length) || length > stream.GetUnreadBits() / 8)
                return false;
            cell.binary.resize(length);
            if (!stream.ReadBytes(cell.binary.data(), length))
                return false;
        }
    }
    return true;
}

BitStream Header(uint8_t identifier, const std::string& table, const std::string& password)
{
    BitStream stream;
    stream.WriteBytes(&identifier, 1);
    stream.WriteString(table, kTableLimit);
    stream.WriteString(password, kTableLimit);
    return stream;
}

} // namespace

std::vector<uint8_t> BuildUpdateRowRequest(const std::string& table, const std::string& password,
                                           std::optional<uint32_t> rowID, const DatabaseRow& cells)
{
    BitStream stream = Header(kIDDatabaseUpdateRow, table, password);
    // The flag tells row 0 from no row at all, since the identifier field is written in both
    // cases, as 0 when there is none.
    stream.WriteBit(rowID.has_value());
    stream.WriteBitsRightAligned(0, 7);
    stream.WriteUInt32(rowID.value_or(0));
    WriteCells(stream, cells);
    return stream.GetData();
}

std::vector<uint8_t> BuildRemoveRowRequest(const std::string& table, const std::string& password, uint32_t rowID)
{
    BitStream stream = Header(kIDDatabaseRemoveRow, table, password);
    // Removal always names a row, yet it keeps the flag and padding of an update so that
    // ReadDatabaseRequest can parse both with the same code.
    stream.WriteBit(true);
    stream.WriteBitsRightAligned(0, 7);
    stream.WriteUInt32(rowID);
    return stream.GetData();
}

std::vector<uint8_t> BuildQueryRequest(const std::string& table, const std::string& password)
{
    return Header(kIDDatabaseQuery, table, password).GetData();
}

std::vector<uint8_t> BuildQueryReply(const std::vector<DatabaseRow>& rows)
{
    BitStream stream;
    const uint8_t identifier = kIDDatabaseQueryReply;
    stream.WriteBytes(&identifier, 1);
    stream.WriteUInt32(uint32_t(rows.size()));
    for (const DatabaseRow& row : rows)
        WriteCells(stream, row);
    return stream.GetData();
}

bool ReadDatabaseRequest(const uint8_t* data, size_t size, DatabaseRequest& request)
{
    BitStream stream(data, size);
    // Clears what an earlier request left behind, so an absent row identifier or cell list reads
    // as absent.
    request = {};
    if (!stream.ReadBytes(&request.identifier, 1) || !stream.ReadString(request.table, kTableLimit) ||
        !stream.ReadString(request.password, kTableLimit))
        return false;
    if (request.identifier == kIDDatabaseQuery)
        return true;
    bool hasRowID = false;
    uint32_t padding = 0, rowID = 0;
    if (!stream.ReadBit(hasRowID) || !stream.ReadBitsRightAligned(padding, 7) || !stream.ReadUInt32(rowID))
        return false;
    if (hasRowID)
        request.rowID = rowID;
    if (request.identifier == kIDDatabaseRemoveRow)
        return true;
    // An identifier other than query, remove or update ends as false here, after its head has been
    // read.
    return request.identifier == kIDDatabaseUpdateRow && ReadCells(stream, request.cells);
}

bool ReadQueryReply(const uint8_t* data, size_t size, std::vector<DatabaseRow>& rows)
{
    BitStream stream(data, size);
    rows.clear();
    uint8_t identifier = 0;
    uint32_t count = 0;
    // A row takes at least its 4-byte cell count.
    if (!stream.ReadBytes(&identifier, 1) || identifier != kIDDatabaseQueryReply || !stream.ReadUInt32(count) ||
        count > stream.GetUnreadBits() / 32)
        return false;
    // The count was held to one row for every 32 unread bits, so 40 bytes left allow at most 10
    // rows.
    rows.resize(count);
    for (DatabaseRow& row : rows)
        if (!ReadCells(stream, row))
        {
            // Rows read before the damaged one are dropped too, so the caller never sees part of a
            // table.
            rows.clear();
            return false;
        }
    return true;
}

bool LightweightDatabaseClient::SendRequest(const std::vector<uint8_t>& packet, const SystemAddress& target)
{
    // False without an attached peer; otherwise the peer's answer, where true means queued, not
    // delivered.
    return m_Peer && m_Peer->Send(packet.data(), packet.size(), kHighPriority, kReliableOrdered, 0, target, false);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& table, std::optional<uint32_t> rowID,
                                          const DatabaseRow& cells, const SystemAddress& target)
{
    return SendRequest(BuildUpdateRowRequest(table, "", rowID, cells), target);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, uint32_t rowID, const SystemAddress& target)
{
    return SendRequest(BuildRemoveRowRequest(table, "", rowID), target);
}

bool LightweightDatabaseClient::QueryTable(const std::string& table, const SystemAddress& target)
{
    return SendRequest(BuildQueryRequest(table, ""), target);
}

} // namespace NetKit

#pragma once
// The kit's database client: rows of named tables kept by a directory server, each row a list of
// cells (a column name, a kind, a value). Requests and the table reply are kit packets whose
// first byte is one of the identifiers below; the reply is read with every count checked against
// the bytes left, so a damaged table is refused whole and never allocates beyond its size.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Host/NetKit/Peer.h"

namespace NetKit {

enum DatabaseMessageIdentifier : uint8_t
{
    kIDDatabaseUpdateRow = 75,
    kIDDatabaseRemoveRow = 76,
    kIDDatabaseQuery = 77,
    kIDDatabaseQueryReply = 78,
    kIDDatabaseUnknownTable = 79,
    kIDDatabaseIncorrectPassword = 80,
};

enum DatabaseCellKind : uint8_t
{
    kCellNumber = 0,
    kCellText = 1,
    kCellBinary = 2,
};

struct DatabaseCell
{
    // At most 64 bytes travel.
    std::string column;
    DatabaseCellKind kind = kCellNumber;
    // A cell of a reply may be empty.
    bool present = true;
    int32_t number = 0;
    std::string text;
    std::vector<uint8_t> binary;

    friend bool operator==(const DatabaseCell&, const DatabaseCell&) = default;
};
using DatabaseRow = std::vector<DatabaseCell>;

// The requests' packets: update (or add, without a row identifier) a row, remove one, query a
// table. Tables are named by text of at most 255 bytes.
std::vector<uint8_t> BuildUpdateRowRequest(const std::string& table, const std::string& password,
                                           std::optional<uint32_t> rowID, const DatabaseRow& cells);
std::vector<uint8_t> BuildRemoveRowRequest(const std::string& table, const std::string& password, uint32_t rowID);
std::vector<uint8_t> BuildQueryRequest(const std::string& table, const std::string& password);
std::vector<uint8_t> BuildQueryReply(const std::vector<DatabaseRow>& rows);

// The parts of a received request (the first byte names which); false for a damaged one.
struct DatabaseRequest
{
    uint8_t identifier = 0;
    std::string table;
    std::string password;
    std::optional<uint32_t> rowID;
    DatabaseRow cells;
};
bool ReadDatabaseRequest(const uint8_t* data, size_t size, DatabaseRequest& request);
// The rows of a reply packet (identifier included); false, and no rows, for a damaged one.
bool ReadQueryReply(const uint8_t* data, size_t size, std::vector<DatabaseRow>& rows);

// Sends the requests over a peer (not owned) to the directory's address.
class LightweightDatabaseClient
{
public:
    void Attach(Peer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    bool IsAttached() const { return m_Peer != nullptr; }
    bool UpdateRow(const std::string& table, std::optional<uint32_t> rowID, const DatabaseRow& cells,
                   const SystemAddress& target);
    bool RemoveRow(const std::string& table, uint32_t rowID, const SystemAddress& target);
    bool QueryTable(const std::string& table, const SystemAddress& target);

private:
    bool SendRequest(const std::vector<uint8_t>& packet, const SystemAddress& target);
    Peer* m_Peer = nullptr;
};

} // namespace NetKit

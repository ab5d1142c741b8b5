// kolvi-netpeer: a headless peer of the legacy networking layer for tests in another process.
//
//   kolvi-netpeer server [connections [password]]   starts a server on 127.0.0.1, prints "port <n>"
//   kolvi-netpeer client                            an idle manager that the commands connect
//   kolvi-netpeer enet                              a bare ENet host on 127.0.0.1 (the peer of the
//                                                   kit's benchmarks), prints "port <n>"
//   kolvi-netpeer master                            the master server stand-in (below), prints
//                                                   "port <n>"
//   kolvi-netpeer tester <nat type> [silent]        the connection tester stand-in (below), prints
//                                                   "port <n>"
//   kolvi-netpeer facilitator                       the NAT facilitator stand-in (below), prints
//                                                   "port <n>"
//   kolvi-netpeer proxy                             the relay proxy stand-in (below), prints
//                                                   "port <n>"
//
// Commands, one a line on standard input: "connect <port> [password]", "timeout <ms>" (the kit's
// time-out of later connections), "burst <count> <bytes>" (that many reliable ordered messages of
// 200 and a counter, padded to the size, to every player), "rpc <name> <hex bytes> <bits>" (the
// kit's remote call of that record to the server, stamped with the kit time; prints "rpc 1" when
// sent), "send <hex bytes>" (the bytes as one reliable ordered message to every connection, as a
// stranger or a server may make one up; prints "send <connections reached>"), "players" (prints
// "players <n>"),
// "quit" (disconnects, prints "bye" and ends). Every message the manager sends to scripts is
// printed as "event <name> <value>". The peer ends too when its input closes.
#include <enet/enet.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Host/NetKit/BitStream.h"
#include "Host/NetKit/DatabaseClient.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

namespace {

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Runs one command line; false when the peer should end.
bool RunCommand(NetworkManager& manager, const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "connect")
    {
        int port = 0;
        std::string password;
        words >> port >> password;
        Say("connect " + std::to_string(manager.Connect("127.0.0.1", uint16_t(port), password)));
    }
    else if (command == "timeout")
    {
        uint32_t milliseconds = 0;
        words >> milliseconds;
        manager.GetPeer().SetTimeoutTime(milliseconds);
    }
    else if (command == "burst")
    {
        int count = 0;
        size_t size = 0;
        words >> count >> size;
        std::vector<uint8_t> message(std::max<size_t>(size, 5), 0);
        message[0] = 200;
        int sent = 0;
        for (int i = 0; i < count; ++i)
        {
            message[1] = uint8_t(i >> 24);
            message[2] = uint8_t(i >> 16);
            message[3] = uint8_t(i >> 8);
            message[4] = uint8_t(i);
            sent += manager.GetPeer().Send(message.data(), message.size(), NetKit::kHighPriority,
                                           NetKit::kReliableOrdered, 0, {}, true);
        }
        Say("sent " + std::to_string(sent));
    }
    else if (command == "rpc")
    {
        std::string name, hex;
        uint32_t bits = 0;
        words >> name >> hex >> bits;
        std::vector<uint8_t> record;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            record.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        bits = std::min<uint32_t>(bits, uint32_t(record.size() * 8));
        const bool sent = manager.GetPeer().RPC(name, record.data(), bits, NetKit::kHighPriority,
                                                NetKit::kReliableOrdered, 0, manager.GetServerAddress(), false,
                                                NetKit::GetTimeMS());
        Say(std::string("rpc ") + (sent ? "1" : "0"));
    }
    else if (command == "send")
    {
        std::string hex;
        words >> hex;
        std::vector<uint8_t> message;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            message.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        const bool sent = !message.empty() && manager.GetPeer().Send(message.data(), message.size(),
                                                                     NetKit::kHighPriority, NetKit::kReliableOrdered,
                                                                     0, {}, true);
        Say("send " + std::to_string(sent ? manager.GetPeer().GetConnectionCount() : 0));
    }
    else if (command == "players")
        Say("players " + std::to_string(manager.GetPlayers().size()));
    else if (command == "quit")
    {
        manager.Disconnect(200, true);
        Say("bye");
        return false;
    }
    else if (!command.empty())
        Say("unknown " + command);
    return true;
}

// Reads the complete command lines that have arrived; false when the input closed.
bool ReadCommands(std::string& pending, std::vector<std::string>& lines)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
        return true;
    char buffer[512];
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof(buffer));
    if (read <= 0)
        return false;
    pending.append(buffer, size_t(read));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;)
    {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    return true;
}

// For the stand-ins that take no command but "quit": false once it came or the input closed.
bool KeepRunningUntilQuit(std::string& pending)
{
    std::vector<std::string> lines;
    bool running = ReadCommands(pending, lines);
    for (const std::string& line : lines)
        running = running && line != "quit";
    return running;
}

// The bare ENet host: "burst <count> <bytes>" sends reliable messages on channel 0 to every
// connected peer; "quit" ends.
int RunBareHost()
{
    if (enet_initialize() != 0)
        return 1;
    ENetAddress bind{};
    enet_address_set_host_ip(&bind, "127.0.0.1");
    ENetHost* host = enet_host_create(&bind, 4, 1, 0, 0);
    if (!host)
        return 1;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    Say("port " + std::to_string(bound.port));
    std::string pending;
    for (bool running = true; running;)
    {
        std::vector<std::string> lines;
        running = ReadCommands(pending, lines);
        for (const std::string& line : lines)
        {
            std::istringstream words(line);
            std::string command;
            int count = 0;
            size_t size = 0;
            words >> command >> count >> size;
            if (command == "quit")
                running = false;
            else if (command == "burst")
            {
                std::vector<uint8_t> message(std::max<size_t>(size, 1), 0);
                message[0] = 200;
                for (int i = 0; i < count; ++i)
                    enet_host_broadcast(host, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
                Say("sent " + std::to_string(count));
            }
        }
        ENetEvent event;
        for (int serviced = enet_host_service(host, &event, 1); serviced > 0; serviced = enet_host_check_events(host, &event))
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    }
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}

} // namespace

// The master server stand-in: one table of rows a game type; an added row gets the next identifier
// (answered with 200 and it), a query is answered with the table (79 for an unknown one). Every
// request is printed: "update <table> <id>", "remove <table> <id>", "query <table>". "quit" ends.
int RunMaster()
{
    NetKit::Peer peer;
    if (peer.Startup(8, 0) != NetKit::kStarted)
        return 1;
    Say("port " + std::to_string(peer.GetInternalID().port));
    struct Row
    {
        NetKit::SystemAddress owner;
        NetKit::GlobalID guid;
        NetKit::DatabaseRow cells;
    };
    std::map<std::string, std::map<uint32_t, Row>> tables;
    uint32_t nextID = 1;
    const auto send = [&](const std::vector<uint8_t>& bytes, const NetKit::SystemAddress& to) {
        peer.Send(bytes.data(), bytes.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
    };
    std::string pending;
    while (KeepRunningUntilQuit(pending))
    {
        while (std::unique_ptr<NetKit::Packet> packet = peer.Receive())
        {
            NetKit::DatabaseRequest request;
            if (!NetKit::ReadDatabaseRequest(packet->GetData(), packet->GetLength(), request))
                continue;
            std::map<uint32_t, Row>& table = tables[request.table];
            if (request.identifier == NetKit::kIDDatabaseUpdateRow)
            {
                const uint32_t id = request.rowID && table.count(*request.rowID) ? *request.rowID : nextID++;
                table[id] = {packet->systemAddress, packet->guid, request.cells};
                NetKit::BitStream answer;
                const uint8_t identifier = 200;
                answer.WriteBytes(&identifier, 1);
                answer.WriteUInt32(id);
                send(answer.GetData(), packet->systemAddress);
                Say("update " + request.table + " " + std::to_string(id));
            }
            else if (request.identifier == NetKit::kIDDatabaseRemoveRow)
            {
                table.erase(request.rowID.value_or(0));
                Say("remove " + request.table + " " + std::to_string(request.rowID.value_or(0)));
            }
            else if (request.identifier == NetKit::kIDDatabaseQuery)
            {
                Say("query " + request.table);
                if (table.empty())
                {
                    const uint8_t unknown = NetKit::kIDDatabaseUnknownTable;
                    send({unknown}, packet->systemAddress);
                    continue;
                }
                std::vector<NetKit::DatabaseRow> rows;
                for (const auto& [id, row] : table)
                {
                    NetKit::DatabaseRow cells(4);
                    cells[0].column = "__id";
                    cells[0].number = int32_t(id);
                    cells[1].column = "__address";
                    cells[1].kind = NetKit::kCellText;
                    cells[1].text = row.owner.ToString();
                    cells[2].column = "__port";
                    cells[2].number = row.owner.port;
                    cells[3].column = "__time";
                    cells.insert(cells.end(), row.cells.begin(), row.cells.end());
                    NetKit::DatabaseCell guid;
                    guid.column = "__guid";
                    guid.kind = NetKit::kCellText;
                    guid.text = row.guid.ToString();
                    cells.push_back(guid);
                    rows.push_back(std::move(cells));
                }
                send(NetKit::BuildQueryReply(rows), packet->systemAddress);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peer.Shutdown(100);
    return 0;
}

// The connection tester stand-in: answers a NAT type request with the given kit NAT type code and
// a port test with "passed" (254), printing "tested <port>"; "silent" answers nothing. "quit" ends.
int RunTester(int natType, bool silent)
{
    NetKit::Peer peer;
    if (peer.Startup(8, 0) != NetKit::kStarted)
        return 1;
    Say("port " + std::to_string(peer.GetInternalID().port));
    std::string pending;
    while (KeepRunningUntilQuit(pending))
    {
        while (std::unique_ptr<NetKit::Packet> packet = peer.Receive())
        {
            const uint8_t identifier = packet->bytes[0];
            if (identifier == ConnectionTester::kRequestPortTest && packet->bytes.size() == 5)
                Say("tested " + std::to_string(int32_t(uint32_t(packet->bytes[1]) << 24 | uint32_t(packet->bytes[2]) << 16 |
                                                          uint32_t(packet->bytes[3]) << 8 | packet->bytes[4])));
            std::vector<uint8_t> answer;
            if (identifier == NetKit::kIDDetectNATType)
                answer = {NetKit::kIDNATTypeDetectionResult, uint8_t(natType)};
            else if (identifier == ConnectionTester::kRequestPortTest)
                answer = {ConnectionTester::kPortTestPassed};
            if (!answer.empty() && !silent)
                peer.Send(answer.data(), answer.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                          packet->systemAddress, false);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peer.Shutdown(100);
    return 0;
}

// The NAT facilitator stand-in: knows its connected peers by guid. A punch-through request (109
// and a target guid) introduces the asking peer and the target to each other (110: the other's
// guid, address, port, and 1 for the asker), printing "introduced <asker port> <target port>"; a
// target it does not know is answered with 69 and the guid, printing "unknown <guid>". "quit" ends.
int RunFacilitator()
{
    NetKit::Peer peer;
    if (peer.Startup(16, 0) != NetKit::kStarted)
        return 1;
    Say("port " + std::to_string(peer.GetInternalID().port));
    std::map<uint64_t, NetKit::SystemAddress> connected;
    auto putBigEndian = [](std::vector<uint8_t>& out, uint64_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    };
    auto introduce = [&](const NetKit::SystemAddress& to, uint64_t otherGuid, const NetKit::SystemAddress& other,
                         bool asker) {
        std::vector<uint8_t> message{110};
        putBigEndian(message, otherGuid, 8);
        putBigEndian(message, other.address, 4);
        putBigEndian(message, other.port, 2);
        message.push_back(asker ? 1 : 0);
        peer.Send(message.data(), message.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
    };
    std::string pending;
    while (KeepRunningUntilQuit(pending))
    {
        while (std::unique_ptr<NetKit::Packet> packet = peer.Receive())
        {
            const uint8_t identifier = packet->bytes[0];
            if (identifier == NetKit::kIDNewIncomingConnection)
                connected[packet->guid.value] = packet->systemAddress;
            else if (identifier == NetKit::kIDDisconnectionNotification || identifier == NetKit::kIDConnectionLost)
                std::erase_if(connected, [&](const auto& entry) { return entry.second == packet->systemAddress; });
            else if (identifier == 109 && packet->bytes.size() == 9)
            {
                uint64_t target = 0;
                for (size_t i = 1; i < 9; ++i)
                    target = target << 8 | packet->bytes[i];
                const auto found = connected.find(target);
                if (found == connected.end())
                {
                    std::vector<uint8_t> answer{NetKit::kIDNATTargetNotConnected};
                    putBigEndian(answer, target, 8);
                    peer.Send(answer.data(), answer.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                              packet->systemAddress, false);
                    Say("unknown " + std::to_string(target));
                    continue;
                }
                introduce(packet->systemAddress, target, found->second, true);
                introduce(found->second, packet->guid.value, packet->systemAddress, false);
                Say("introduced " + std::to_string(packet->systemAddress.port) + " " +
                    std::to_string(found->second.port));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peer.Shutdown(100);
    return 0;
}

// The relay proxy stand-in: a server that asks (136) gets the proxy's own port as its relay port.
// A client's 132 names its server, which must be connected here; the proxy then passes the
// client's traffic to that server behind 135 and the client's address (132 as 131 with the proxy's
// version and the client's protocol version, 133's message, the client's departure as 19), and a
// server's 134 to the client it names, without the prefix. Prints "relay <client port> <server
// port>" for each client it takes on. "quit" ends.
int RunProxy()
{
    constexpr uint32_t kProxyVersion = 1;
    NetKit::Peer peer;
    if (peer.Startup(16, 0) != NetKit::kStarted)
        return 1;
    const uint16_t ownPort = peer.GetInternalID().port;
    Say("port " + std::to_string(ownPort));
    std::map<NetKit::SystemAddress, NetKit::SystemAddress> serverOfClient;
    auto send = [&](const NetKit::BitStream& message, const NetKit::SystemAddress& to) {
        const std::vector<uint8_t>& bytes = message.GetData();
        peer.Send(bytes.data(), bytes.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
    };
    // 135, the client's address, then the message.
    auto relayedFrom = [](const NetKit::SystemAddress& client) {
        NetKit::BitStream message;
        const uint8_t identifier = 135;
        message.WriteBytes(&identifier, 1);
        message.WriteUInt32(~client.address);
        message.WriteUInt16(client.port);
        return message;
    };
    std::string pending;
    while (KeepRunningUntilQuit(pending))
    {
        while (std::unique_ptr<NetKit::Packet> packet = peer.Receive())
        {
            const NetKit::SystemAddress from = packet->systemAddress;
            NetKit::BitStream in(packet->GetData() + 1, packet->GetLength() - 1);
            const auto client = serverOfClient.find(from);
            switch (packet->bytes[0])
            {
            case 136: {
                NetKit::BitStream answer;
                const uint8_t identifier = 136;
                answer.WriteBytes(&identifier, 1);
                answer.WriteUInt32(kProxyVersion);
                answer.WriteUInt16(ownPort);
                send(answer, from);
                break;
            }
            case 132: {
                uint32_t one = 0, invertedServer = 0, length = 0, protocol = 0;
                uint16_t serverPort = 0;
                bool hasPassword = false, useNAT = false;
                std::string password;
                bool whole = in.ReadUInt32(one) && in.ReadUInt32(invertedServer) && in.ReadUInt16(serverPort) &&
                             in.ReadBit(hasPassword);
                if (whole && hasPassword)
                {
                    whole = in.ReadUInt32(one) && in.ReadUInt32(length) && length <= 64;
                    password.resize(whole ? length : 0);
                    whole = whole && in.ReadBytes(password.data(), password.size());
                }
                whole = whole && in.ReadBit(useNAT) && in.ReadUInt32(protocol);
                const NetKit::SystemAddress server{~invertedServer, serverPort};
                if (!whole || !peer.IsConnected(server))
                {
                    peer.CloseConnection(from, true);
                    break;
                }
                serverOfClient[from] = server;
                NetKit::BitStream init = relayedFrom(from);
                const uint8_t identifier = 131;
                init.WriteBytes(&identifier, 1);
                init.WriteUInt32(kProxyVersion);
                init.WriteUInt32(protocol);
                send(init, server);
                Say("relay " + std::to_string(from.port) + " " + std::to_string(server.port));
                break;
            }
            case 133:
                if (client != serverOfClient.end())
                {
                    NetKit::BitStream message = relayedFrom(from);
                    message.WriteBytes(packet->GetData() + 1, packet->GetLength() - 1);
                    send(message, client->second);
                }
                break;
            case 134: {
                uint32_t invertedClient = 0;
                uint16_t clientPort = 0;
                if (packet->GetLength() > 7 && in.ReadUInt32(invertedClient) && in.ReadUInt16(clientPort))
                {
                    const NetKit::SystemAddress to{~invertedClient, clientPort};
                    const auto target = serverOfClient.find(to);
                    if (target != serverOfClient.end() && target->second == from)
                        peer.Send(packet->GetData() + 7, packet->GetLength() - 7, NetKit::kHighPriority,
                                  NetKit::kReliableOrdered, 0, to, false);
                }
                break;
            }
            case NetKit::kIDDisconnectionNotification:
            case NetKit::kIDConnectionLost:
                if (client != serverOfClient.end())
                {
                    NetKit::BitStream departure = relayedFrom(from);
                    const uint8_t identifier = NetKit::kIDDisconnectionNotification;
                    departure.WriteBytes(&identifier, 1);
                    send(departure, client->second);
                    serverOfClient.erase(client);
                }
                break;
            default:
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peer.Shutdown(100);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "proxy") == 0)
        return RunProxy();
    if (argc > 1 && std::strcmp(argv[1], "facilitator") == 0)
        return RunFacilitator();
    if (argc > 2 && std::strcmp(argv[1], "tester") == 0)
        return RunTester(std::atoi(argv[2]), argc > 3 && std::strcmp(argv[3], "silent") == 0);
    if (argc > 1 && std::strcmp(argv[1], "master") == 0)
        return RunMaster();
    if (argc > 1 && std::strcmp(argv[1], "enet") == 0)
        return RunBareHost();
    const bool server = argc > 1 && std::strcmp(argv[1], "server") == 0;
    if (!server && !(argc > 1 && std::strcmp(argv[1], "client") == 0))
    {
        std::fputs("usage: kolvi-netpeer server [connections [password]] | client | enet | master | tester <nat type> [silent] | facilitator | proxy\n", stderr);
        return 2;
    }
    ObjectModelEnvironment environment(&RegisterNetworkTestClasses);
    // Standard output carries the protocol alone: the engine's logs are kept in.
    LogCapture logs;
    AttachBroadcastListener();
    NetworkManager* manager = CreateObject<NetworkManager>(kMemBaseObject);
    if (server)
    {
        const uint16_t connections = argc > 2 ? uint16_t(std::atoi(argv[2])) : 8;
        const std::string password = argc > 3 ? argv[3] : "";
        if (!manager->InitializeServer(connections, 0, password))
            return 1;
        Say("port " + std::to_string(manager->GetPeer().GetInternalID().port));
    }
    else
        Say("ready");

    std::string pending;
    for (bool running = true; running;)
    {
        std::vector<std::string> lines;
        // The test going away ends the peer too.
        running = ReadCommands(pending, lines);
        for (const std::string& line : lines)
            running = running && RunCommand(*manager, line);
        manager->NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            Say("event " + event.what + " " + std::to_string(event.value));
        RecordingComponent::s_Events.clear();
    }
    manager->Disconnect(0, true);
    DestroyAllLiveObjects();
    return 0;
}

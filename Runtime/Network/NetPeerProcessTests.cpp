// The client in this process, the server in a kolvi-netpeer process on loopback: connecting, the
// server quitting, the server process killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A kolvi-netpeer server, driven line by line; every wait is bounded and the process is ended by
// its id.
class NetPeerProcess
{
public:
    explicit NetPeerProcess(std::vector<std::string> arguments)
    {
        int toPeer[2];
        int fromPeer[2];
        EXPECT_EQ(::pipe2(toPeer, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(fromPeer, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        arguments.insert(arguments.begin(), KOLVI_NETPEER);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_Pid, KOLVI_NETPEER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toPeer[0]);
        ::close(fromPeer[1]);
        m_Input = toPeer[1];
        m_Output = fromPeer[0];
    }
    ~NetPeerProcess()
    {
        if (m_Input >= 0)
            ::close(m_Input);
        Kill();
        ::close(m_Output);
    }

    void Send(const std::string& line) { EXPECT_EQ(::write(m_Input, (line + "\n").data(), line.size() + 1), ssize_t(line.size() + 1)); }
    // The next line that starts with the prefix (others are kept in Lines()); empty after the time.
    std::string WaitForLine(const std::string& prefix, int timeoutMs = 5000)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            for (size_t end; (end = m_Pending.find('\n')) != std::string::npos;)
            {
                std::string line = m_Pending.substr(0, end);
                m_Pending.erase(0, end + 1);
                m_Lines.push_back(line);
                if (line.rfind(prefix, 0) == 0)
                    return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return {};
            pollfd output{m_Output, POLLIN, 0};
            if (::poll(&output, 1, int(left)) <= 0)
                return {};
            char buffer[512];
            const ssize_t read = ::read(m_Output, buffer, sizeof(buffer));
            if (read <= 0)
                return {};
            m_Pending.append(buffer, size_t(read));
        }
    }
    void Kill()
    {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, SIGKILL);
        ::waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Output = -1;
    std::string m_Pending;
    std::vector<std::string> m_Lines;
};

void RegisterProcessTestClasses(ClassRegistry& registry)
{
    RegisterNetworkClasses(registry);
    RegisterTestComponents(registry);
}

class NetPeerProcessTest : public ::testing::Test
{
protected:
    NetPeerProcessTest()
    {
        Kolvi::GameObject& listener = CreateGameObject("Listener", {"Transform"});
        std::string error;
        ProduceAndAttachComponent(listener, GeneralHandlerComponent::kClassID, error);
        RecordingComponent::s_Events.clear();
        m_Client = CreateObject<NetworkManager>(kMemBaseObject);
    }
    ~NetPeerProcessTest() override
    {
        m_Client->Disconnect(0, true);
        DestroyAllLiveObjects();
    }

    uint16_t StartServer(NetPeerProcess& server)
    {
        const std::string line = server.WaitForLine("port ");
        EXPECT_FALSE(line.empty()) << "the server did not start";
        return line.empty() ? 0 : uint16_t(std::stoi(line.substr(5)));
    }
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline)
        {
            m_Client->NetworkUpdate();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static size_t CountEvent(const std::string& name, int32_t value)
    {
        size_t count = 0;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            count += event.what == name && event.value == value;
        return count;
    }

    ObjectModelEnvironment m_Environment{&RegisterProcessTestClasses};
    LogCapture m_Log;
    NetworkManager* m_Client = nullptr;
};

TEST_F(NetPeerProcessTest, AClientJoinsTheServerOfAnotherProcessAndHearsItQuit)
{
    NetPeerProcess server({"server"});
    const uint16_t port = StartServer(server);
    ASSERT_EQ(m_Client->Connect("127.0.0.1", port, ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }, 5000));
    EXPECT_EQ(m_Client->GetPlayerID(), 1);
    EXPECT_EQ(CountEvent("OnConnectedToServer", 0), 1u);
    EXPECT_FALSE(server.WaitForLine("event OnPlayerConnected 1").empty());
    server.Send("players");
    EXPECT_EQ(server.WaitForLine("players "), "players 1");

    server.Send("burst 1000 64");
    EXPECT_EQ(server.WaitForLine("sent "), "sent 1000");
    int next = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The manager reports each 200 as unhandled: all of them arrive (their order is the
            // kit's, shown by its own tests).
            next = int(m_Log.CountMessage("Unhandled message 200 from 127.0.0.1|" + std::to_string(port)));
            return next == 1000;
        },
        5000))
        << next;

    server.Send("quit");
    EXPECT_EQ(server.WaitForLine("bye"), "bye");
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kDisconnected; }, 3000));
    EXPECT_EQ(CountEvent("OnDisconnectedFromServer", 19), 1u);
}

TEST_F(NetPeerProcessTest, AKilledServerIsLostWithinTheTimeOut)
{
    NetPeerProcess server({"server"});
    const uint16_t port = StartServer(server);
    m_Client->GetPeer().SetTimeoutTime(2000);
    ASSERT_EQ(m_Client->Connect("127.0.0.1", port, ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }, 5000));
    const auto killed = Clock::now();
    server.Kill();
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kDisconnected; }, 6000));
    EXPECT_LT(Clock::now() - killed, std::chrono::milliseconds(4000));
    EXPECT_EQ(CountEvent("OnDisconnectedFromServer", 20), 1u);
}

TEST_F(NetPeerProcessTest, APasswordOrAFullServerRefusesTheClient)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool fillFirst;
        std::string password;
        int32_t reason;
    };
    for (const Case& c : {Case{{"server", "4", "secret"}, false, "guess", 23}, Case{{"server", "1"}, true, "", 18}})
    {
        SCOPED_TRACE(c.reason);
        RecordingComponent::s_Events.clear();
        NetPeerProcess server(c.arguments);
        const uint16_t port = StartServer(server);
        NetworkManager* first = nullptr;
        if (c.fillFirst)
        {
            first = CreateObject<NetworkManager>(kMemBaseObject);
            ASSERT_EQ(first->Connect("127.0.0.1", port, ""), 0);
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (first->GetPeerType() != NetworkManager::kClient && Clock::now() < deadline)
            {
                first->NetworkUpdate();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(first->GetPeerType(), NetworkManager::kClient);
        }
        ASSERT_EQ(m_Client->Connect("127.0.0.1", port, c.password), 0);
        EXPECT_TRUE(PumpUntil([&] { return CountEvent("OnFailedToConnect", c.reason) == 1; }, 5000));
        EXPECT_EQ(m_Client->GetPeerType(), NetworkManager::kDisconnected);
        m_Client->Disconnect(0, true);
        if (first)
            first->Disconnect(0, true);
    }
}

} // namespace

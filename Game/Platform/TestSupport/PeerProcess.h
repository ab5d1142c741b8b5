#pragma once
// Test support: runs the scripted Python peer on an ephemeral loopback port with one JSON script
// and reads back every header it received, which connections the client ended and, for a
// listener that accepts nothing, the connection requests it saw. The peer ends when `Finish`
// closes its input. A script with named listeners (the hall's entry, hall and room servers) gives
// one port a name.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace GamePlatform
{
class PeerProcess
{
public:
    struct Header
    {
        int connection;
        std::array<int32_t, 5> fields; // Size, MainId, SubId, Param, ClientTag
        std::string payloadHex;        // "-" for a header-only message
        std::string listener = {};     // the listener's name; empty with a single listener

        bool operator==(const Header&) const = default;
    };
    // A connection the client ended.
    struct Closed
    {
        int connection;
        std::string listener = {};

        bool operator==(const Closed&) const = default;
    };
    // A connection request to a listener that accepts nothing.
    struct Attempt
    {
        int clientPort;
        bool closed; // its socket went away before the peer ended
    };

    // `program` is the test peer or a peer built on it that takes the same two arguments.
    explicit PeerProcess(const std::string& scriptJson, const std::string& program = KOLVI_TEST_PEER)
    {
        char scriptPath[] = "/tmp/kolvi-peer-XXXXXX.json";
        const int scriptFd = ::mkstemps(scriptPath, 5);
        EXPECT_GE(scriptFd, 0);
        ::close(scriptFd);
        m_ScriptPath = scriptPath;
        std::ofstream(m_ScriptPath) << scriptJson;

        int toPeer[2];
        int fromPeer[2];
        EXPECT_EQ(0, ::pipe2(toPeer, O_CLOEXEC));
        EXPECT_EQ(0, ::pipe2(fromPeer, O_CLOEXEC));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        std::vector<std::string> arguments{KOLVI_PYTHON, program, KOLVI_WIRE_CONSTANTS, m_ScriptPath};
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(0, ::posix_spawn(&m_Pid, KOLVI_PYTHON, &actions, nullptr, argv.data(), environ));
        posix_spawn_file_actions_destroy(&actions);
        ::close(toPeer[0]);
        ::close(fromPeer[1]);
        m_Input = toPeer[1];
        m_Output = ::fdopen(fromPeer[0], "r");
        int port = 0;
        char line[128] = {};
        char name[64] = {};
        while (m_Output && std::fgets(line, sizeof line, m_Output))
        {
            if (std::sscanf(line, "PORT %d", &port) == 1)
                break;
            if (std::sscanf(line, "PORT %63s %d", name, &port) == 2)
                m_Ports[name] = port;
            else
                break; // "READY" after the named ports
        }
        m_Port = m_Ports.empty() ? port : m_Ports.begin()->second;
        EXPECT_GT(m_Port, 0) << "the peer did not start";
    }

    ~PeerProcess()
    {
        Finish();
        std::remove(m_ScriptPath.c_str());
    }

    int Port() const { return m_Port; }
    int Port(const std::string& listener) const
    {
        const auto found = m_Ports.find(listener);
        return found == m_Ports.end() ? 0 : found->second;
    }
    // The record checks of the script that failed (after `Finish`).
    const std::vector<std::string>& Mismatches() const { return m_Mismatches; }
    // The connections the client ended, in the order their ends arrived (after `Finish`).
    const std::vector<Closed>& Closes() const { return m_Closes; }
    // The connection requests a listener that accepts nothing saw, first seen first (after `Finish`).
    const std::vector<Attempt>& Attempts() const { return m_Attempts; }

    // Ends the peer and returns the headers it received, in arrival order.
    const std::vector<Header>& Finish()
    {
        if (m_Input >= 0)
        {
            ::close(m_Input);
            m_Input = -1;
            char* line = nullptr;
            size_t capacity = 0;
            while (m_Output && ::getline(&line, &capacity, m_Output) > 0)
            {
                std::istringstream words(line);
                std::string kind;
                Header header{};
                words >> kind;
                if (kind == "HEADER")
                {
                    words >> header.connection;
                    for (auto& field : header.fields)
                        words >> field;
                    words >> header.payloadHex >> header.listener;
                    m_Headers.push_back(header);
                }
                else if (kind == "CLOSED")
                {
                    Closed closed{};
                    words >> closed.connection >> closed.listener;
                    m_Closes.push_back(closed);
                }
                else if (kind == "MISMATCH")
                {
                    std::string rest;
                    std::getline(words, rest);
                    m_Mismatches.push_back(rest);
                }
                else if (kind == "ATTEMPT")
                {
                    int index = 0;
                    Attempt attempt{};
                    std::string state;
                    words >> index >> attempt.clientPort >> state;
                    attempt.closed = state == "closed";
                    m_Attempts.push_back(attempt);
                }
                else if (kind == "END")
                {
                    m_Ended = true;
                }
            }
            std::free(line);
            if (m_Output)
                std::fclose(m_Output);
            m_Output = nullptr;
            int status = 0;
            ::waitpid(m_Pid, &status, 0);
            EXPECT_TRUE(m_Ended) << "the peer did not end its record";
        }
        return m_Headers;
    }

private:
    std::string m_ScriptPath;
    pid_t m_Pid = -1;
    int m_Input = -1;
    FILE* m_Output = nullptr;
    int m_Port = 0;
    std::map<std::string, int> m_Ports;
    std::vector<std::string> m_Mismatches;
    std::vector<Closed> m_Closes;
    std::vector<Attempt> m_Attempts;
    bool m_Ended = false;
    std::vector<Header> m_Headers;
};
} // namespace GamePlatform

#pragma once
// A kolvi-netpeer process for tests and benchmarks: started with posix_spawn, driven line by line
// on its standard input and output; every wait is bounded in time and the process is ended by its
// id.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

// The process's lines are kept in Lines() as they are read.
class NetPeerProcess
{
public:
    NetPeerProcess(const char* program, std::vector<std::string> arguments)
    {
        int toPeer[2];
        int fromPeer[2];
        if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_Pid, program, &actions, nullptr, argv.data(), environ) != 0)
            m_Pid = -1;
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
        if (m_Output >= 0)
            ::close(m_Output);
    }
    NetPeerProcess(const NetPeerProcess&) = delete;
    NetPeerProcess& operator=(const NetPeerProcess&) = delete;

    bool Send(const std::string& line)
    {
        const std::string text = line + "\n";
        return ::write(m_Input, text.data(), text.size()) == ssize_t(text.size());
    }
    // The next line that starts with the prefix (others are kept in Lines()); empty after the time.
    std::string WaitForLine(const std::string& prefix, int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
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


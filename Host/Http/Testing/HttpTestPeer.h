#pragma once
// Starts the scripted HTTP peer (http_peer.py, Python's standard library) on a free loopback
// port for one test and stops it afterwards. Nothing of the client is shared with it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class HttpTestPeer
{
public:
    // Extra arguments go to the peer (such as "--tls" with a certificate and key file).
    HttpTestPeer(const std::string& python, const std::string& script, const std::vector<std::string>& arguments = {})
    {
        // Built before the fork: the child of a threaded process only calls what is safe there.
        std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int toPeer[2];
        int fromPeer[2];
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(toPeer[0], 0);
            dup2(fromPeer[1], 1);
            close(toPeer[1]);
            close(fromPeer[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toPeer[0]);
        close(fromPeer[1]);
        m_Input = toPeer[1];
        FILE* output = fdopen(fromPeer[0], "r");
        char line[64] = {};
        if (output && fgets(line, sizeof line, output))
            std::sscanf(line, "port %d", &m_Port);
        if (output)
            fclose(output);
    }
    ~HttpTestPeer()
    {
        if (m_Input >= 0)
            close(m_Input);
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    HttpTestPeer(const HttpTestPeer&) = delete;
    HttpTestPeer& operator=(const HttpTestPeer&) = delete;

    // 0 when the peer did not start.
    int Port() const { return m_Port; }
    std::string Url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }

private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Port = 0;
};

#pragma once
// Tests only: the real kolvi-player as a child process, with standard output and error in one
// pipe that the test reads line by line.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PlayerProcess
{
public:
    // `environment` sets (or, without a value, removes) variables of the child's environment;
    // `addressSpaceBytes` limits the child's address space, as `ulimit -v` does.
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
    explicit PlayerProcess(const std::vector<std::string>& arguments, const Environment& environment = {},
                           std::optional<rlim_t> addressSpaceBytes = std::nullopt)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        std::vector<std::string> all{KOLVI_PLAYER_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            // Headless software rendering, as on the machines that run the tests.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            setenv("EGL_PLATFORM", "surfaceless", 0);
            for (const auto& [name, value] : environment)
                value ? (void)setenv(name.c_str(), value->c_str(), 1) : (void)unsetenv(name.c_str());
            const rlimit limit{addressSpaceBytes.value_or(RLIM_INFINITY), addressSpaceBytes.value_or(RLIM_INFINITY)};
            if (addressSpaceBytes && setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        m_Output = fdopen(pipeEnds[0], "r");
    }
    ~PlayerProcess()
    {
        if (m_Output)
            std::fclose(m_Output);
    }

    // Reads output lines until one holds `text` (an empty text: to the end); false at the end
    // of the output.
    bool ReadUntil(const std::string& text)
    {
        char line[4096];
        while (m_Output && std::fgets(line, sizeof(line), m_Output))
        {
            m_Text += line;
            if (!text.empty() && std::string(line).find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    void Signal(int signal) const { kill(m_Pid, signal); }

    // Reads the rest of the output and waits for the exit; the exit status, -1 when it did not exit.
    int Finish()
    {
        ReadUntil("");
        int status = 0;
        if (m_Pid <= 0 || waitpid(m_Pid, &status, 0) != m_Pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Output() const { return m_Text; }

private:
    pid_t m_Pid = -1;
    FILE* m_Output = nullptr;
    std::string m_Text;
};


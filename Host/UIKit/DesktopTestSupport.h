#pragma once
// Tests only: a virtual X display of the test's own (Xvfb on the first free display number,
// which this process names in DISPLAY while it runs), the X tools a test drives it with (xwd for
// screenshots, xdotool for the mouse and keys, a Python peer for the window manager's close
// request) and a reader of xwd's dumps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace desktoptest
{

// The program's path on PATH, or empty.
inline std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

struct ToolResult
{
    int status = -1; // the exit status, -1 when it could not run or did not exit
    std::string output;
};

// Runs a program (found on PATH) to its end with this process's environment; its standard
// output is collected, its error stream goes to the test's.
inline ToolResult RunTool(const std::vector<std::string>& arguments)
{
    ToolResult result;
    int pipeEnds[2];
    if (arguments.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0)
        return result;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned)
    {
        char buffer[65536];
        ssize_t count = 0;
        while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
            if (count > 0)
                result.output.append(buffer, size_t(count));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeEnds[0]);
    return result;
}

// Xvfb on a free display number (it picks the number and reports it), 24-bit colour; DISPLAY
// names it (and WAYLAND_DISPLAY is unset) until the display stops with the object.
class VirtualDisplay
{
public:
    static bool Installed() { return !FindProgram("Xvfb").empty(); }

    VirtualDisplay()
    {
        // Xvfb writes its display number to the pipe's write end, which it alone inherits.
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0 || fcntl(pipeEnds[1], F_SETFD, 0) != 0)
        {
            m_Error = "no pipe for Xvfb";
            return;
        }
        const std::string reportFd = std::to_string(pipeEnds[1]);
        const std::string program = FindProgram("Xvfb");
        const char* argv[] = {program.c_str(), "-displayfd", reportFd.c_str(), "-screen", "0", "1600x1200x24",
                              "-nolisten", "tcp", "-noreset", nullptr};
        const pid_t parent = getpid();
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // The display ends with the test process, even one that crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            // Its own output would only clutter the test's.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execv(argv[0], const_cast<char**>(argv));
            _exit(127);
        }
        const bool spawned = m_Pid > 0;
        close(pipeEnds[1]);
        if (!spawned)
        {
            m_Pid = 0;
            close(pipeEnds[0]);
            m_Error = "Xvfb did not start";
            return;
        }
        // The number comes once the display accepts connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0)
                continue;
            char buffer[32];
            const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            number.append(buffer, size_t(count));
        }
        close(pipeEnds[0]);
        if (number.find('\n') == std::string::npos)
        {
            m_Error = "Xvfb reported no display number";
            return;
        }
        m_Name = ":" + number.substr(0, number.find('\n'));
        if (const char* previous = std::getenv("DISPLAY"))
            m_PreviousDisplay = previous;
        if (const char* previous = std::getenv("WAYLAND_DISPLAY"))
            m_PreviousWayland = previous;
        setenv("DISPLAY", m_Name.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }

    ~VirtualDisplay()
    {
        if (!m_Name.empty())
        {
            m_PreviousDisplay ? (void)setenv("DISPLAY", m_PreviousDisplay->c_str(), 1) : (void)unsetenv("DISPLAY");
            if (m_PreviousWayland)
                setenv("WAYLAND_DISPLAY", m_PreviousWayland->c_str(), 1);
        }
        if (m_Pid > 0)
        {
            // A terminate that reaches the server while it blocks signals in start-up can leave it
            // asleep for minutes; after a grace period it is killed.
            kill(m_Pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            pid_t done = 0;
            while (((done = waitpid(m_Pid, &status, WNOHANG)) == 0 || (done < 0 && errno == EINTR)) &&
                   std::chrono::steady_clock::now() < deadline)
                poll(nullptr, 0, 20);
            if (done <= 0)
            {
                kill(m_Pid, SIGKILL);
                while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            }
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Started() const { return !m_Name.empty(); }
    const std::string& Name() const { return m_Name; }
    const std::string& Error() const { return m_Error; }

private:
    pid_t m_Pid = 0;
    std::string m_Name;
    std::string m_Error;
    std::optional<std::string> m_PreviousDisplay;
    std::optional<std::string> m_PreviousWayland;
};

// Starts the display in `display` (a std::optional<VirtualDisplay> that outlives every window
// on it); skips the test when Xvfb is not installed and fails it when Xvfb does not start.
#define KOLVI_START_VIRTUAL_DISPLAY(display)                                                                  \
    if (!desktoptest::VirtualDisplay::Installed())                                                             \
        GTEST_SKIP() << "Xvfb is not installed";                                                               \
    display.emplace();                                                                                         \
    ASSERT_TRUE(display->Started()) << display->Error()

// An xwd dump as RGB, rows top first.
struct ScreenImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Reads the 32-bit ZPixmap dumps of a true- or direct-colour visual (what xwd writes for a window
// of Xvfb): the header's numbers are big-endian, the pixels in the header's byte order. None, with the reason,
// for anything else or for a dump shorter than its header says.
inline std::optional<ScreenImage> ReadXwd(const std::string& bytes, std::string& error)
{
    auto field = [&](size_t index) -> uint32_t {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + index * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    if (bytes.size() < 100)
    {
        error = "a dump shorter than its header";
        return std::nullopt;
    }
    const uint32_t headerSize = field(0), version = field(1), format = field(2), width = field(4),
                   height = field(5), byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                   visualClass = field(13), masks[3] = {field(14), field(15), field(16)}, colours = field(19);
    constexpr uint32_t kTrueColor = 4, kDirectColor = 5;
    if (version != 7 || format != 2 || bitsPerPixel != 32 || (visualClass != kTrueColor && visualClass != kDirectColor) ||
        width == 0 || height == 0 ||
        width > 16384 || height > 16384 || bytesPerLine < width * 4 || headerSize < 100)
    {
        error = "not a 32-bit true-colour ZPixmap dump (version " + std::to_string(version) + ", format " +
                std::to_string(format) + ", " + std::to_string(bitsPerPixel) + " bits a pixel, visual class " +
                std::to_string(visualClass) + ", " + std::to_string(width) + "x" + std::to_string(height) + ")";
        return std::nullopt;
    }
    const size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
    if (colours > 65536 || bytes.size() < pixelsAt + size_t(bytesPerLine) * height)
    {
        error = "a dump shorter than its pixels";
        return std::nullopt;
    }
    // Each channel's value as shown: itself on a true-colour visual, through the dump's colour
    // map (entries of 12 bytes: pixel, red, green, blue in 16 bits, flags) on a direct-colour one.
    uint8_t shown[3][256];
    for (int channel = 0; channel < 3; ++channel)
        for (int value = 0; value < 256; ++value)
            shown[channel][value] = uint8_t(value);
    if (visualClass == kDirectColor)
        for (uint32_t entry = 0; entry < colours; ++entry)
        {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + headerSize + size_t(entry) * 12;
            const uint32_t pixel = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            for (int channel = 0; channel < 3; ++channel)
            {
                const uint32_t mask = masks[channel];
                const uint32_t index = mask ? (pixel & mask) >> __builtin_ctz(mask) : 256;
                if (index < 256)
                    shown[channel][index] = p[4 + channel * 2];
            }
        }
    ScreenImage image{int32_t(width), int32_t(height), std::vector<uint8_t>(size_t(width) * height * 3)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + pixelsAt + size_t(y) * bytesPerLine + x * 4;
            const uint32_t pixel = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                                  : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
            for (int channel = 0; channel < 3; ++channel)
            {
                const uint32_t mask = masks[channel];
                if (!mask)
                    continue;
                const int shift = __builtin_ctz(mask);
                const uint32_t value = ((pixel & mask) >> shift) * 255 / (mask >> shift);
                image.rgb[(size_t(y) * width + x) * 3 + channel] = shown[channel][value];
            }
        }
    return image;
}

// A screenshot of the window with that title.
inline std::optional<ScreenImage> CaptureWindow(const std::string& title, std::string& error)
{
    const ToolResult dump = RunTool({"xwd", "-silent", "-name", title});
    if (dump.status != 0)
    {
        error = "xwd failed";
        return std::nullopt;
    }
    return ReadXwd(dump.output, error);
}

// The X window with that title, waiting until it is there ("" when none turns up).
inline std::string FindWindow(const std::string& title)
{
    const ToolResult found = RunTool({"xdotool", "search", "--sync", "--name", "^" + title + "$"});
    return found.status == 0 ? found.output.substr(0, found.output.find('\n')) : std::string();
}

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
inline bool RequestWindowClose(const std::string& windowId)
{
    return RunTool({KOLVI_PYTHON, KOLVI_X11_CLOSE_PEER_PATH, windowId}).status == 0;
}

} // namespace desktoptest

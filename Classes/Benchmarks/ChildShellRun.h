#pragma once
// Benchmarks only: a written bundle run by the real shell in a child process with a fresh sandbox
// (the shell runs once per process), what it measured handed back to the parent.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"

// Called on every drawn frame with its number (from 1), the seconds since just before the shell
// started and the seconds the frame took to draw; appends what it measured to `measured` and
// returns true once the run is over.
using ChildFrameStep =
    std::function<bool(uint64_t frame, double sinceStart, double drawSeconds, std::vector<double>& measured)>;

// Runs the bundle in a child process on a 720 x 405 point screen at scale 2 after `prepare`, until
// `step` ends the run or `frameLimit` frames were drawn. Every frame is drawn (frame holding off,
// unlike the player as shipped) unless `prepare` switches holding on. What the step measured, or
// nothing when the frame limit ended the run.
inline std::vector<double> RunBundleInChild(const char* bundle, const std::function<void()>& prepare,
                                            const ChildFrameStep& step, uint64_t frameLimit)
{
    TemporaryFolder sandbox("shell-benchmark");
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        SetLibraryFolderPath(sandbox.Path() + "/Library");
        SetFrameHolding(false);
        prepare();
        uikit::Screen::SetMain({720, 405}, 2);
        const auto start = std::chrono::steady_clock::now();
        std::vector<double> measured;
        bool over = false;
        uint64_t frames = 0;
        SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
            if (!report.drawn || over)
                return;
            ++frames;
            over = step(frames, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                        report.seconds, measured);
            if (over || frames == frameLimit)
                uikit::RunLoop::Main().Stop();
        });
        RunBundleInProcess(bundle);
        const uint64_t count = over ? measured.size() : 0;
        (void)!write(pipeEnds[1], &count, sizeof count);
        if (count)
            (void)!write(pipeEnds[1], measured.data(), count * sizeof(double));
        std::_Exit(0);
    }
    close(pipeEnds[1]);
    std::vector<double> measured;
    uint64_t count = 0;
    if (read(pipeEnds[0], &count, sizeof count) == sizeof count && count > 0 && count < 100000)
    {
        measured.resize(count);
        const size_t wanted = count * sizeof(double);
        size_t got = 0;
        while (got < wanted)
        {
            const ssize_t n = read(pipeEnds[0], reinterpret_cast<char*>(measured.data()) + got, wanted - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        if (got != wanted)
            measured.clear();
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return measured;
}

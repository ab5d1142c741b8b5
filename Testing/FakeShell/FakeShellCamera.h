#pragma once
// The recording shell's camera: the shell's capture functions over the capture devices of
// Host/AVFoundation's double (its device list, and whether a device gives an input). A test opens
// nothing itself: it reads what the engine asked for and hands the running captures frames. Main
// thread, as the shell delivers frames there.
#include <cstdint>
#include <vector>

struct FakeShellCameraOpen
{
    int deviceIndex = 0;
    int width = 0;
    int height = 0;
    int fps = 0;
};

class FakeShellCamera
{
public:
    static FakeShellCamera& Get();

    // Forgets the requests and the frame; the answers go back to rotation 0, not flipped.
    void Reset();

    // One frame for every running capture: its native texture, its size and its pixels (packed
    // 32-bit, top row first; empty: none), announced through the engine's frame callback.
    void DeliverFrame(uintptr_t nativeTexture, int width, int height, std::vector<uint32_t> pixels);

    std::vector<FakeShellCameraOpen> opens;
    int starts = 0;
    int pauses = 0;
    int closes = 0;
    int openCaptures = 0;
    int rotationDegrees = 0;
    bool flipped = false;
};

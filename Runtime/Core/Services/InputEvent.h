#pragma once
// The input event record the GUI event queue carries. The input module fills it; the queue only
// relies on the type (the first field), the display index and the owned command text, and copies
// every other field as a plain value.
#include <cstdint>

constexpr int64_t kInputEventEmpty = 11;
// Types the GUI queue never takes: the empty event and type 16.
constexpr int64_t kInputEventNotQueued = 16;

struct InputEvent
{
    int64_t type = kInputEventEmpty;
    int32_t displayIndex = 0;
    float mousePosition[2] = {0, 0};
    float delta[2] = {0, 0};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0;
    int32_t clickCount = 0;
    uint16_t character = 0;
    int32_t keyCode = 0;
    // Owned, NUL-terminated, may be null; copies duplicate it.
    char* commandName = nullptr;

    InputEvent() = default;
    // An empty event of the given display.
    explicit InputEvent(int32_t display) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    void SetCommandName(const char* name);
};

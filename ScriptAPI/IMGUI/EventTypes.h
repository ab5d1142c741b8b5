#pragma once
// The GUI event types the script side reads, and the names an event's text form shows.
#include <cstdint>

namespace KolviEngine {

enum EventTypeValue : int32_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
};

struct EventTypeNameEntry
{
    int32_t type;
    const char* name;
};

inline constexpr EventTypeNameEntry kEventTypeNames[] = {
    {0, "MouseDown"},  {1, "MouseUp"},  {2, "MouseMove"},        {3, "MouseDrag"},       {4, "KeyDown"},
    {5, "KeyUp"},      {6, "ScrollWheel"}, {7, "Repaint"},       {8, "Layout"},          {11, "Ignore"},
    {12, "Used"},      {13, "ValidateCommand"}, {14, "ExecuteCommand"},
};

// Null for a type without a name (its number is shown instead).
const char* EventTypeName(int32_t type);

} // namespace KolviEngine

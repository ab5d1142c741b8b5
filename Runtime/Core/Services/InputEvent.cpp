#include "Runtime/Core/Services/InputEvent.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
char* DuplicateText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(KV_MALLOC(kMemInput, size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}
} // namespace

InputEvent::InputEvent(const InputEvent& other)
{
    *this = other;
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    KV_FREE(kMemInput, commandName);
    type = other.type;
    displayIndex = other.displayIndex;
    std::memcpy(mousePosition, other.mousePosition, sizeof(mousePosition));
    std::memcpy(delta, other.delta, sizeof(delta));
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = DuplicateText(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    KV_FREE(kMemInput, commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    char* copy = DuplicateText(name);
    KV_FREE(kMemInput, commandName);
    commandName = copy;
}

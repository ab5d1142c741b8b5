// KolviEngine.Event: the script face of one GUI input event. Every property is read from the
// engine's record afresh, so the master event always shows the event of the running pass.
//
// Event (ScriptTypes.h; every property read from the engine's record; one master event made current
// before each OnGUI pass; equality ignores modifier bit 5, key events compare key codes and mouse
// events positions, every other type is unequal; the hash is the low 16 bits of the key code or the
// position's hash, times 37, or the modifiers; the text forms and type names in
// IMGUI/EventTypes.h), GUIContent (ScriptTypes.h; the text, image and tooltip scratch contents Temp
// hands out and ClearStaticCache empties, the tooltip of the text-and-image one kept), GUIClip and
// GUISettings (IMGUI/GUIClip.h; a negative or not-a-number flash speed asks the engine).
#include <string>

#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Event, "KolviEngine", "Event", kEngineAssembly)
{
    KV_F(m_Native).Private();
    KV_M(Internal_MakeMasterEventCurrent);
}

sr::StaticRef<Event> Event::s_Current;
sr::StaticRef<Event> Event::s_MasterEvent;

namespace {

// Equality ignores this modifier bit.
constexpr uint32_t kModifiersIgnoredByEquality = 0x20;

bool IsKeyType(int32_t type)
{
    return (type >> 1) == 2;
}

bool IsMouseType(int32_t type)
{
    return uint32_t(type) < uint32_t(kEventMouseDown + 4);
}

std::string TypeText(int32_t type)
{
    if (const char* name = EventTypeName(type))
        return name;
    return std::to_string(type);
}

} // namespace

const char* EventTypeName(int32_t type)
{
    for (const EventTypeNameEntry& entry : kEventTypeNames)
        if (entry.type == type)
            return entry.name;
    return nullptr;
}

Event::Event(int32_t displayIndex)
{
    InternalCalls::Event_Init(this, displayIndex);
}

void Event::Finalize()
{
    FinalizeAfter([this] { InternalCalls::Event_Cleanup(this); }, [this] { sr::Object::Finalize(); });
}

sr::Ref<Event> Event::current()
{
    return s_Current;
}

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (!s_MasterEvent)
        s_MasterEvent = sr::New<Event>(displayIndex);
    InternalCalls::Event_set_displayIndex(s_MasterEvent.Get(), displayIndex);
    s_Current = s_MasterEvent.Get();
    InternalCalls::Event_Internal_SetNativeEvent(s_MasterEvent->m_Native);
}

bool Event::PopEvent(Event* outEvent)
{
    return InternalCalls::Event_PopEvent(outEvent);
}

int32_t Event::get_type()
{
    return InternalCalls::Event_get_type(this);
}

int32_t Event::get_rawType()
{
    return InternalCalls::Event_get_rawType(this);
}

int32_t Event::GetTypeForControl(int32_t controlId)
{
    return InternalCalls::Event_GetTypeForControl(this, controlId);
}

Vector2 Event::get_mousePosition()
{
    Vector2 position(0, 0);
    InternalCalls::Event_Internal_GetMousePosition(this, &position);
    return position;
}

int32_t Event::get_modifiers()
{
    return InternalCalls::Event_get_modifiers(this);
}

int32_t Event::get_keyCode()
{
    return InternalCalls::Event_get_keyCode(this);
}

char16_t Event::get_character()
{
    return InternalCalls::Event_get_character(this);
}

sr::Ref<sr::String> Event::get_commandName()
{
    return InternalCalls::Event_get_commandName(this);
}

bool Event::get_isKey()
{
    return IsKeyType(get_type());
}

bool Event::get_isMouse()
{
    return IsMouseType(get_type());
}

void Event::Use()
{
    InternalCalls::Event_Use(this);
}

bool Event::Equals(sr::Object* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other);
    const int32_t type = get_type();
    if (type != event->get_type())
        return false;
    if ((uint32_t(get_modifiers() ^ event->get_modifiers()) & ~kModifiersIgnoredByEquality) != 0)
        return false;
    if (IsKeyType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsMouseType(type))
        return get_mousePosition() == event->get_mousePosition();
    return false;
}

int32_t Event::GetHashCode()
{
    uint32_t hash = 1;
    const int32_t type = get_type();
    if (IsKeyType(type))
        hash = uint32_t(get_keyCode()) & 0xFFFF;
    else if (IsMouseType(type))
        hash = uint32_t(get_mousePosition().GetHashCode());
    return int32_t((hash * 37u) | uint32_t(get_modifiers()));
}

sr::String* Event::ToString()
{
    const int32_t type = get_type();
    std::string text;
    if (IsKeyType(type))
    {
        const char16_t character = get_character();
        if (character != 0)
            text = "Event:" + TypeText(type) + "   Character:" + sr::Utf16ToUtf8(std::u16string(1, character)) +
                   "   Modifiers:" + std::to_string(get_modifiers()) + "   KeyCode:" + std::to_string(get_keyCode());
        else
            text = "Event:" + TypeText(type) + "   Modifiers:" + std::to_string(get_modifiers()) +
                   "   KeyCode:" + std::to_string(get_keyCode());
    }
    else if (IsMouseType(type))
    {
        const Vector2 position = get_mousePosition();
        text = "Event:" + TypeText(type) + "   Mouse:(" + std::to_string(position.x) + ", " +
               std::to_string(position.y) + ")   Modifiers:" + std::to_string(get_modifiers());
    }
    else if (type == kEventValidateCommand || type == kEventExecuteCommand)
    {
        const sr::Ref<sr::String> command = get_commandName();
        text = "Event:" + TypeText(type) + "  \"" + (command ? command->ToUtf8() : std::string()) + "\"";
    }
    else
        text = TypeText(type);
    return sr::Autorelease(sr::String::FromUtf8(text));
}

} // namespace KolviEngine

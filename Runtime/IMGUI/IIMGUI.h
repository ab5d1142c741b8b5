#pragma once
// The immediate-mode GUI as the rest of the engine reaches it (through GetIIMGUI), and what a
// behaviour with an OnGUI method offers it. Header only, so the scripting layer below the module
// can implement the behaviour side without linking the module.
#include <cstdint>
#include <exception>

struct ControlIDList;

// A script behaviour whose class has an OnGUI method.
class IOnGUIBehaviour
{
public:
    // Bit d: the behaviour receives display d's events.
    virtual uint32_t GetGUITargetDisplays() const = 0;
    virtual bool UsesGUILayout() const = 0;
    // Kept by the behaviour for its whole life, so its control ids stay stable across frames.
    virtual ControlIDList& GetControlIDList() = 0;
    virtual int32_t GetInstanceID() const = 0;
    // The script side of one OnGUI call: begin, the OnGUI method itself (may throw), end.
    virtual void BeginGUI(int32_t display, int32_t skinMode, int32_t layout) = 0;
    virtual void InvokeOnGUI() = 0;
    virtual void EndGUI(int32_t layout) = 0;
    // True when the script side accepts the exception (a GUI exit): it is then not logged.
    virtual bool EndGUIFromException(const std::exception_ptr& exception) = 0;

protected:
    ~IOnGUIBehaviour() = default;
};

class IIMGUI
{
public:
    // One OnGUI call of the behaviour on the display; true when the event is used afterwards.
    virtual bool RunOnGUI(int32_t display, IOnGUIBehaviour& behaviour, int32_t layout, int32_t skinMode) = 0;
    // Links the behaviour at the end of the OnGUI list (unlinking it first when present).
    virtual void AddOnGUIBehaviour(IOnGUIBehaviour& behaviour) = 0;
    virtual void RemoveOnGUIBehaviour(IOnGUIBehaviour& behaviour) = 0;

protected:
    ~IIMGUI() = default;
};

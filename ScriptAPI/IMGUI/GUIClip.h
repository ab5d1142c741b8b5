#pragma once
// The clip-rectangle stack of the running GUI pass (kept by the engine) and the text-editing
// settings every skin holds.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

class GUIClip
{
public:
    // Pushes and pops pair within one GUI pass; an unpaired pop is refused and logged by the engine.
    static void Push(const Rect& rect, const Vector2& scrollOffset, const Vector2& renderOffset, bool resetOffset);
    static void Pop();
};

class GUISettings : public sr::Object
{
    KV_CLASS(GUISettings, sr::Object)
public:
    Color get_cursorColor() const { return m_CursorColor; }
    Color get_selectionColor() const { return m_SelectionColor; }
    // A negative (or not-a-number) speed asks the engine for the platform's.
    float get_cursorFlashSpeed();
    void set_cursorFlashSpeed(float speed) { m_CursorFlashSpeed = speed; }

    // No script code reads these two.
    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    Color m_CursorColor{1, 1, 1, 1};
    float m_CursorFlashSpeed = -1;
    Color m_SelectionColor{0.5f, 0.5f, 1, 1};
};

} // namespace KolviEngine

#pragma once
// Debug drawing and the render-plug-in event. The engine side of every Gizmos call does nothing
// on this platform, so calling them is harmless.
//
// Gizmos, whose engine sides do nothing here; DrawRay is the line to start plus direction;
// GL.IssuePluginEvent, which the player hands to every rendering plugin's render event.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

struct Gizmos
{
    static void DrawLine(const Vector3& from, const Vector3& to);
    // The line from `from` to `from` + `direction`.
    static void DrawRay(const Vector3& from, const Vector3& direction);
    static void DrawWireSphere(const Vector3& center, float radius);
    static void DrawSphere(const Vector3& center, float radius);
    static void DrawWireCube(const Vector3& center, const Vector3& size);
    static void DrawIcon(const Vector3& center, sr::String* name, bool allowScaling);
    // Scaling allowed.
    static void DrawIcon(const Vector3& center, sr::String* name);
    static void set_color(const Color& color);
    static void set_matrix(const Matrix4x4& matrix);
    static void DrawFrustum(const Vector3& center, float fieldOfView, float maxRange, float minRange, float aspect);
};

struct GL
{
    // Sends the event number to the render plug-ins.
    static void IssuePluginEvent(int32_t eventId);
};

} // namespace KolviEngine

#pragma once
// Small process-wide application state beside the command line: the copy buffer of the
// immediate-mode GUI (not connected to the system pasteboard) and the user-authorization record
// (granted authorisations, bit 1 being the microphone, and the authorization dialog). Main
// thread only.
#include <cstdint>
#include <string>

namespace Kolvi
{
class Component;
}

std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);

enum UserAuthorizationBits : uint32_t
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
};

struct UserAuthorization
{
    uint32_t granted = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    int32_t dialogRequested = 0;
    int32_t dialogInstanceID = 0;
};

UserAuthorization& GetUserAuthorization();

// While the dialog is requested: its game object "UserAuthorizationDialog" (created with a
// Transform and hide flags 1 when missing) and that object's script component, or null. While
// it is not: an existing dialog object is destroyed and the answer is null. The immediate-mode
// GUI delivers each event to the returned component alone.
Kolvi::Component* GetUserAuthorizationDialog(UserAuthorization& record);

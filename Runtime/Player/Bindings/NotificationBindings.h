#pragma once
// How a received remote notification reaches a script: a new script RemoteNotification that owns
// the record (autoreleased).
#include "Runtime/Player/iOS/Notifications.h"
#include "ScriptAPI/ScriptTypes.h"

KolviEngine::iOS::RemoteNotification* WrapRemoteNotification(RemoteNotificationRecord record);

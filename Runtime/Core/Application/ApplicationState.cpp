/*
 * Keeps a text buffer and an authorization record for the whole process, and makes a dialog object
 * follow the record's request flag. The record holds the dialog's instance ID and no pointer, so
 * each call looks the object up afresh.
 */
#include "Runtime/Core/Application/ApplicationState.h"

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/PPtr.h"

namespace
{
constexpr const char* kDialogName = "UserAuthorizationDialog";
constexpr uint32_t kDialogHideFlags = 1;

std::string g_SystemCopyBuffer;
UserAuthorization g_UserAuthorization;
} // namespace

std::string GetSystemCopyBuffer()
{
    return g_SystemCopyBuffer;
}

void SetSystemCopyBuffer(const std::string& text)
{
    g_SystemCopyBuffer = text;
}

UserAuthorization& GetUserAuthorization()
{
    return g_UserAuthorization;
}

Kolvi::Component* GetUserAuthorizationDialog(UserAuthorization& record)
{
    // An ID that does not lead to a game object counts as no dialog.
    auto* dialog = dynamic_cast<Kolvi::GameObject*>(DereferenceInstanceID(record.dialogInstanceID));
    if (!record.dialogRequested)
    {
        if (dialog)
            DestroyObjectChecked(dialog, true);
        // Cleared even if the object was already gone, so a later request starts without an old
        // ID.
        record.dialogInstanceID = 0;
        return nullptr;
    }
    if (!dialog)
    {
        dialog = &CreateGameObject(kDialogName, {"Transform"});
        record.dialogInstanceID = dialog->GetInstanceID();
        dialog->SetHideFlags(kDialogHideFlags);
    }
    // A dialog created just above has only its Transform, so the answer stays null until a script
    // component is added.
    return dialog->QueryComponentExact(kClassID_UserBehaviour);
}

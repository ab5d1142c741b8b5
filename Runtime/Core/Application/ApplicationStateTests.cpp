/*
 * Checks the copy buffer, the record's starting values, and the dialog object through a request, a
 * repeated request and a withdrawal.
 */
#include "Runtime/Core/Application/ApplicationState.h"

#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
TEST(ApplicationStateTest, CopyBufferKeepsItsTextAndAuthorizationStartsGranted)
{
    SetSystemCopyBuffer("table 7");
    EXPECT_EQ("table 7", GetSystemCopyBuffer());
    // The buffer belongs to the process and outlives the test, so it is emptied again.
    SetSystemCopyBuffer("");
    const UserAuthorization& record = GetUserAuthorization();
    EXPECT_EQ(3u, record.granted);
    EXPECT_EQ(0, record.dialogRequested);
    EXPECT_EQ(0, record.dialogInstanceID);
}

TEST(ApplicationStateTest, DialogObjectExistsExactlyWhileRequested)
{
    ObjectModelEnvironment environment;
    // A local record leaves the process-wide one at the starting values that the test above
    // expects.
    UserAuthorization record;
    record.dialogRequested = 1;
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog(record)) << "the object carries no script component";
    auto* dialog = dynamic_cast<Kolvi::GameObject*>(DereferenceInstanceID(record.dialogInstanceID));
    ASSERT_NE(nullptr, dialog);
    EXPECT_STREQ("UserAuthorizationDialog", dialog->GetName());
    EXPECT_EQ(1u, dialog->GetHideFlags());
    EXPECT_NE(nullptr, dialog->QueryTransform());
    // Saved because withdrawing the request sets the record's ID to 0, and the last check still
    // has to look the destroyed object up.
    const int32_t dialogID = record.dialogInstanceID;
    GetUserAuthorizationDialog(record);
    EXPECT_EQ(dialogID, record.dialogInstanceID) << "an existing dialog is kept";

    record.dialogRequested = 0;
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog(record));
    EXPECT_EQ(nullptr, InstanceIDToObject(dialogID, kInstanceIDLookupLocked));
}
} // namespace

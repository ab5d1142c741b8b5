/*
 * Links a motion with its users both ways, and clears those links before the base class cleans up.
 */
#include "Runtime/Animation/Clip/Motion.h"

void Motion::AddUser(DependentList& user)
{
    DependentList::LinkMutual(m_UserList, user);
}

void Motion::Cleanup()
{
    m_UserList.Clear();
    Super::Cleanup();
}

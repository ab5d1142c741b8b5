#include "Runtime/Animator/Animator.h"

#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"

void Animator::InitializeClass()
{
    pelvaro::animation::BuildHumanoidCurveTable();
    pelvaro::animation::RegisterAvatarConstantRenames(GetRenameRegistry());
}

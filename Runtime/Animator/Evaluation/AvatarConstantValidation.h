#pragma once
// Stored avatar constants come from downloads: this check runs after every read and before any
// kernel sees the constant (the kernels trust their inputs). A failing constant is dropped.
#include "Runtime/Animator/Evaluation/AvatarConstant.h"

namespace pelvaro::animation
{
// Null when the constant is sound, else the name of the first check it fails. The context is
// the one the constant was read with (its damage report comes first).
const char* ValidateAvatarConstant(const AvatarConstant& constant, const BlobTransferContext& context);
} // namespace pelvaro::animation

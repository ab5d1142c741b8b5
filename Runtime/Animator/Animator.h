#pragma once
// Animator (class 95): the component whose skeleton drives the bones of the skinned meshes below
// it. Least form: the object the renderers find in their parents and whose events they hear;
// its controller, avatar and evaluation come with the animator runtime.
#include "Runtime/Animator/Director/DirectorPlayer.h"

class Animator : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS(Animator, DirectorPlayer)
public:
    // Sent on the animator's object events when it tears down its bindings (clean-up, rebinding).
    static constexpr int32_t kEventBindingsTornDown = 3;

    Animator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The class's initialise callback: the humanoid curve table and the avatar constant's old
    // field names.
    static void InitializeClass();

protected:
    ~Animator() override = default;
};

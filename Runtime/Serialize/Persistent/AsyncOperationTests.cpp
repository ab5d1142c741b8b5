/*
 * Checks the two promises of AsyncOperation that its callers rely on: the object dies with its
 * last reference, and a waiting coroutine is cleaned up once whether or not it could be resumed. A
 * small concrete operation reports its destruction, and a recorder passed as user data notes the
 * calls.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "Runtime/Serialize/Transfer/SerializeTestObjects.h"

namespace
{
// Reports its destruction through a reference, so the flag must outlive the operation.
class CountingOperation : public AsyncOperation
{
public:
    explicit CountingOperation(bool& destroyed) : m_Destroyed(destroyed) {}
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }

protected:
    ~CountingOperation() override { m_Destroyed = true; }

private:
    bool& m_Destroyed;
};

struct WaitingCoroutine
{
    Object* resumedWith = nullptr;
    int cleanups = 0;

    static void Resume(Object* behaviour, void* data) { static_cast<WaitingCoroutine*>(data)->resumedWith = behaviour; }
    static void Cleanup(void* data) { ++static_cast<WaitingCoroutine*>(data)->cleanups; }
};

using AsyncOperationTest = SerializeObjectTest;
} // namespace

TEST_F(AsyncOperationTest, TheLastReleaseDeletesTheOperation)
{
    bool destroyed = false;
    AsyncOperation* operation = new CountingOperation(destroyed);
    // The count runs 1, 2, 1, 0 through this test; only the step to 0 deletes.
    operation->Retain();
    operation->Release();
    EXPECT_FALSE(destroyed);
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, TheWaitingCoroutineResumesOnlyWhileItsBehaviourLives)
{
    bool destroyed = false;
    AsyncOperation* operation = new CountingOperation(destroyed);
    SerializeTestObject* behaviour = Make();
    WaitingCoroutine alive;
    operation->SetCoroutineCallback(&WaitingCoroutine::Resume, behaviour, &alive, &WaitingCoroutine::Cleanup);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_EQ(alive.resumedWith, behaviour);
    EXPECT_EQ(alive.cleanups, 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());

    WaitingCoroutine gone;
    operation->SetCoroutineCallback(&WaitingCoroutine::Resume, behaviour, &gone, &WaitingCoroutine::Cleanup);
    // Destroying the behaviour makes the lookup by identifier fail, so Resume is not called and
    // resumedWith stays null.
    Object::DestroySingle(behaviour);
    operation->InvokeCoroutine();
    EXPECT_EQ(gone.resumedWith, nullptr);
    EXPECT_EQ(gone.cleanups, 1);
    // The first invoke cleared the callback, so this one returns early and the cleanup count stays
    // at 1.
    operation->InvokeCoroutine();
    EXPECT_EQ(gone.cleanups, 1);
    operation->Release();
}

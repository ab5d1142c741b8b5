// The four-slot attach table, driven from real threads one step at a time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "Runtime/Scripting/ScriptThreadAttach.h"

namespace {

// A thread that runs the steps it is handed, one at a time; Run returns when the step has run.
class SteppedThread
{
public:
    SteppedThread() : m_Thread([this] { Loop(); }) {}
    ~SteppedThread()
    {
        Run(nullptr);
        m_Thread.join();
    }
    void Run(std::function<void()> step)
    {
        std::unique_lock lock(m_Mutex);
        m_Step = std::move(step);
        m_Pending = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [&] { return !m_Pending; });
    }

private:
    void Loop()
    {
        for (;;)
        {
            std::unique_lock lock(m_Mutex);
            m_Changed.wait(lock, [&] { return m_Pending; });
            std::function<void()> step = std::move(m_Step);
            const bool last = !step;
            if (step)
                step();
            m_Pending = false;
            m_Changed.notify_all();
            if (last)
                return;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Step;
    bool m_Pending = false;
    std::thread m_Thread;
};

TEST(ScriptThreadAttachTable, AFifthThreadIsRefusedAndNestedAttachesNeedAsManyDetaches)
{
    ScriptThreadAttachTable table;
    sr::Domain* domain = sr::GetScriptingDomain();
    SteppedThread threads[5];
    for (int i = 0; i < 4; ++i)
        threads[i].Run([&] { EXPECT_NE(table.Attach(domain), nullptr); });
    threads[4].Run([&] {
        EXPECT_EQ(table.Attach(domain), nullptr);
        EXPECT_EQ(sr::GetCurrentScriptThread(), nullptr);
        EXPECT_FALSE(table.Detach());
    });

    threads[0].Run([&] {
        sr::ThreadRecord* first = sr::GetCurrentScriptThread();
        EXPECT_EQ(table.Attach(domain), first);
        EXPECT_EQ(table.GetAttachCount(), 2);
        EXPECT_TRUE(table.Detach());
        EXPECT_EQ(sr::GetCurrentScriptThread(), first) << "one attach is left";
        EXPECT_TRUE(table.Detach());
        EXPECT_EQ(sr::GetCurrentScriptThread(), nullptr);
        EXPECT_EQ(table.GetAttachCount(), 0);
    });
    threads[4].Run([&] { EXPECT_NE(table.Attach(domain), nullptr) << "the freed slot"; });
    for (SteppedThread& thread : threads)
        thread.Run([&] {
            while (table.Detach())
            {
            }
            EXPECT_EQ(sr::GetCurrentScriptThread(), nullptr);
        });
}

// An empty slot before a thread's own slot is not claimed again: the thread keeps one slot, and
// its attachment lasts until its last detach.
TEST(ScriptThreadAttachTable, AThreadAttachingAgainKeepsItsSlotBehindAnEmptyOne)
{
    ScriptThreadAttachTable table;
    sr::Domain* domain = sr::GetScriptingDomain();
    SteppedThread first, second;
    first.Run([&] { table.Attach(domain); });
    second.Run([&] { table.Attach(domain); });
    first.Run([&] { EXPECT_TRUE(table.Detach()); });
    second.Run([&] {
        table.Attach(domain);
        EXPECT_EQ(table.GetAttachCount(), 2);
        EXPECT_TRUE(table.Detach());
        EXPECT_NE(sr::GetCurrentScriptThread(), nullptr);
        EXPECT_TRUE(table.Detach());
        EXPECT_EQ(sr::GetCurrentScriptThread(), nullptr);
        EXPECT_FALSE(table.Detach());
    });
}

// The scope attaches a thread other than the main one through the process-wide table, and leaves
// the main thread alone.
TEST(ScriptThreadAttachTable, TheScopeAttachesOnlyThreadsOtherThanTheMainOne)
{
    {
        ScopedScriptThreadAttach scope;
        EXPECT_EQ(GetScriptThreadAttachTable().GetAttachCount(), 0);
    }
    SteppedThread worker;
    worker.Run([] {
        {
            ScopedScriptThreadAttach outer;
            ScopedScriptThreadAttach inner;
            EXPECT_EQ(GetScriptThreadAttachTable().GetAttachCount(), 2);
            EXPECT_NE(sr::GetCurrentScriptThread(), nullptr);
        }
        EXPECT_EQ(sr::GetCurrentScriptThread(), nullptr);
    });
}

// A thread the runtime had attached before keeps its attachment after the table's last detach.
TEST(ScriptThreadAttachTable, AnAttachmentTheTableDidNotMakeOutlivesItsSlot)
{
    ScriptThreadAttachTable table;
    SteppedThread worker;
    worker.Run([&] {
        sr::ThreadRecord* own = sr::AttachScriptThread(sr::GetScriptingDomain());
        EXPECT_EQ(table.Attach(sr::GetScriptingDomain()), own);
        EXPECT_TRUE(table.Detach());
        EXPECT_EQ(sr::GetCurrentScriptThread(), own);
        sr::DetachScriptThread(own);
    });
}

} // namespace

/*
 * Schedule inserts each call at its sorted place, so Update only has to look at the front and
 * stops at the first call not yet due. The three lists are parallel: one index means one call in
 * all of them, and every insertion or removal must touch all three. Nothing runs inside Schedule
 * itself; even a delay of zero or less waits for Update.
 */
#include "Game/Hall/UI/DelayedCallScheduler.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
sr::StaticRef<DelayedCallScheduler>& LiveScheduler()
{
    static sr::StaticRef<DelayedCallScheduler> instance;
    return instance;
}
} // namespace

KV_REFLECT(DelayedCallScheduler, kUiNamespace, "DelayedCallScheduler", GameCore::kGameAssembly)
{
    // Both lists hold script references and are registered for tracing; the due times are plain
    // values and need none.
    b.Trace(&DelayedCallScheduler::m_Callbacks);
    b.Trace(&DelayedCallScheduler::m_Arguments);
    KV_M(Update);
    KV_M(Clear);
}

sr::Ref<DelayedCallScheduler> DelayedCallScheduler::get_Instance()
{
    // A replacement component starts with empty lists, so calls queued on the former one do not
    // carry over.
    if (!KolviEngine::Object::IsTruthy(LiveScheduler().Get()))
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectName);
        const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name.Get());
        LiveScheduler() = object->AddComponent<DelayedCallScheduler>();
    }
    return sr::Ref<DelayedCallScheduler>(LiveScheduler().Get());
}

void DelayedCallScheduler::Schedule(sr::Ref<Callback> callback, sr::Ref<sr::Object> argument, float seconds)
{
    // Update's loop compares against this same field, so refreshing it here lets a call scheduled
    // from a running callback with no delay run in the same pass.
    m_LastCheck = HallClocks::Local();
    const TimePoint due = m_LastCheck + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                            std::chrono::duration<double>(seconds));
    // Before the first call not due earlier: equal due times run newest first.
    const size_t at = static_cast<size_t>(std::find_if(m_Due.begin(), m_Due.end(),
                                                       [due](TimePoint other) { return !(other < due); }) -
                                          m_Due.begin());
    // The index is found once, before any list changes. With due times 10, 20, 20 a new 20 goes to
    // index 1, ahead of both.
    m_Due.insert(m_Due.begin() + static_cast<std::ptrdiff_t>(at), due);
    m_Callbacks.insert(m_Callbacks.begin() + static_cast<std::ptrdiff_t>(at), std::move(callback));
    m_Arguments.insert(m_Arguments.begin() + static_cast<std::ptrdiff_t>(at), std::move(argument));
}

// Removes one entry at most, so a callback scheduled twice needs two calls. Null matches the first
// entry stored without a callback, and no match changes nothing.
void DelayedCallScheduler::Cancel(Callback* callback)
{
    for (size_t i = 0; i < m_Callbacks.size(); ++i)
        if (m_Callbacks[i].Get() == callback || (callback && m_Callbacks[i] && m_Callbacks[i]->Equals(callback)))
        {
            m_Due.erase(m_Due.begin() + static_cast<std::ptrdiff_t>(i));
            m_Callbacks.erase(m_Callbacks.begin() + static_cast<std::ptrdiff_t>(i));
            m_Arguments.erase(m_Arguments.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void DelayedCallScheduler::Clear()
{
    m_Due.clear();
    m_Callbacks.clear();
    m_Arguments.clear();
}

void DelayedCallScheduler::Update()
{
    if (m_Due.empty())
        return;
    m_LastCheck = HallClocks::Local();
    while (!m_Due.empty() && !(m_LastCheck < m_Due.front()))
    {
        // The entry is moved out and popped before the call, so the callback may itself use
        // Schedule, Cancel or Clear without disturbing the lists under the loop. An entry with a
        // null callback is simply used up.
        const sr::Ref<Callback> callback = std::move(m_Callbacks.front());
        const sr::Ref<sr::Object> argument = std::move(m_Arguments.front());
        m_Due.pop_front();
        m_Callbacks.pop_front();
        m_Arguments.pop_front();
        if (callback)
            callback->Invoke(argument.Get());
    }
}
} // namespace GameHall::UI

#pragma once
// Runs callbacks with an argument once their due time (local wall-clock time) has come, in due
// order; equal due times run newest first. A scene service: its object is an ordinary scene
// object, made again after a scene load destroyed it. Main thread only.
#include <chrono>
#include <deque>

#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class DelayedCallScheduler final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DelayedCallScheduler, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "DelayedCallScheduler";
    using Callback = KolviEngine::EngineAction<sr::Object*>;
    using TimePoint = std::chrono::system_clock::time_point;

    // Made on first use.
    static sr::Ref<DelayedCallScheduler> get_Instance();

    void Schedule(sr::Ref<Callback> callback, sr::Ref<sr::Object> argument, float seconds);
    // Drops the first call, in due order, whose callback equals the given one.
    void Cancel(Callback* callback);
    void Clear();
    // Runs every call that is due, a call scheduled meanwhile that is already due included.
    void Update();

    int32_t Count() const { return static_cast<int32_t>(m_Due.size()); }

private:
    template<class>
    friend class sr::ClassBuilder;
    // Parallel lists in due order: due time, callback, argument.
    std::deque<TimePoint> m_Due;
    sr::Deque<sr::Ref<Callback>> m_Callbacks;
    sr::Deque<sr::Ref<sr::Object>> m_Arguments;
    TimePoint m_LastCheck{};
};
} // namespace GameHall::UI

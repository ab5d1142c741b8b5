#pragma once
// The small finite state machine two table games drive their rounds with: a current, a previous
// and an optional global state for one owner. The owner's controller calls Update every frame and
// moves on with ChangeState. States are not owned by the machine (a game keeps one of each).
#include "Host/ScriptRuntime/Core/Object.h"

namespace GamePlatform {

template <class T>
class State
{
public:
    virtual ~State() = default;
    // When the machine switches to this state.
    virtual void Enter(T& /*owner*/) {}
    // Every Update while this state is current or global.
    virtual void Execute(T& /*owner*/) {}
    // When the machine leaves this state.
    virtual void Exit(T& /*owner*/) {}
};

// A state that runs for a given time (its one field, set by the constructor or by whoever hands
// over to it).
template <class T>
class TimedState : public State<T>
{
public:
    explicit TimedState(float duration) : m_Duration(duration) {}
    float GetDuration() const { return m_Duration; }
    void SetDuration(float duration) { m_Duration = duration; }

protected:
    float m_Duration;
};

template <class T>
class StateMachine
{
public:
    explicit StateMachine(T& owner) : m_Owner(owner) {}

    // Set-up: store the state without calling any of its operations.
    void SetCurrentState(State<T>* state) { m_Current = state; }
    void SetPreviousState(State<T>* state) { m_Previous = state; }
    void SetGlobalState(State<T>* state) { m_Global = state; }

    State<T>* GetCurrentState() const { return m_Current; }
    State<T>* GetPreviousState() const { return m_Previous; }
    State<T>* GetGlobalState() const { return m_Global; }

    // The global state's Execute, then the current state's.
    void Update()
    {
        if (m_Global)
            m_Global->Execute(m_Owner);
        if (m_Current)
            m_Current->Execute(m_Owner);
    }

    // Exit of the current state, then Enter of the new one, which becomes current; the old one
    // becomes previous. A null new state raises NullReferenceException once it is current.
    void ChangeState(State<T>* state)
    {
        m_Previous = m_Current;
        if (m_Current)
            m_Current->Exit(m_Owner);
        m_Current = state;
        if (!state)
            sr::ThrowNullReference();
        state->Enter(m_Owner);
    }

    void RevertToPreviousState() { ChangeState(m_Previous); }

private:
    T& m_Owner;
    State<T>* m_Current = nullptr;
    State<T>* m_Previous = nullptr;
    State<T>* m_Global = nullptr;
};

} // namespace GamePlatform

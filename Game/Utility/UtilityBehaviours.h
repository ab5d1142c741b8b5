#pragma once
// The small utility assembly placed on scene objects by hand: a test panel that sends named
// messages to a target from on-screen buttons, and a behaviour that destroys its own object after
// a delay. Nothing in the game refers to them.
#include "ScriptAPI/ScriptTypes.h"

namespace GameUtility
{
inline constexpr const char* kUtilityAssembly = "KolviUtility.dll";
inline constexpr const char* kUtilityNamespace = "Kolvi.Utility";

// Six buttons one under the other; each press sends messages by name to the current target.
class MessageRelayPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MessageRelayPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kButtonLabels[6] = {"Appear", "Hide", "Spin", "Scale half", "Switch target",
                                                     "Reset"};
    static constexpr const char* kAppearMessage = "Appear";
    static constexpr const char* kHideMessage = "Hide";
    static constexpr const char* kSpinMessage = "Spin";
    static constexpr const char* kScaleMessage = "ScaleTo";
    static constexpr const char* kResetMessage = "ResetState";
    static constexpr float kScaleArgument = 0.5f;

    void Start();
    void OnGUI();

    KolviEngine::GameObject* get_CurrentTarget() const { return m_CurrentTarget.Get(); }
    void SetTargets(KolviEngine::GameObject* first, KolviEngine::GameObject* second);

private:
    // The button (0 to 5) pressed in this pass.
    void Relay(int button);
    void Send(const char* message, sr::Object* argument = nullptr);

    sr::Ref<KolviEngine::GameObject> m_FirstTarget;  // stored
    sr::Ref<KolviEngine::GameObject> m_SecondTarget; // stored
    sr::Ref<KolviEngine::GameObject> m_CurrentTarget;
};

// Destroys its own object `Delay` seconds after it starts, detaching the children first when
// asked, so that they stay in the scene at the top level.
class TimedDestroy final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TimedDestroy, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kDestroyMethod = "DestroyNow";

    void Start();
    void DestroyNow();

    float Delay = 1.0f;
    bool DetachChildren = false;
};
} // namespace GameUtility

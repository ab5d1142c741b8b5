#pragma once
// The hall's modal question: a framed text with an OK button and an optional cancel button, each
// running the caller's action and then closing the box. The shared instance is the box woken
// last; the core's content environment asks its questions through it. A `LocalMessageBox` is
// reached only through its own reference. Main thread only.
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class MessageBox : public KolviEngine::UserBehaviour
{
    KV_CLASS(MessageBox, KolviEngine::UserBehaviour)
public:
    static constexpr float kPopSeconds = 1.0f;
    using Action = GamePlatform::ThreadAction;

    // The shared box, or null.
    static sr::Ref<MessageBox> get_instance();
    // Shows the question on the shared box; without one it is only logged.
    static void ShowShared(sr::String* text, Action okAction, Action cancelAction, bool hideCancel);

    // Replaces what is shown: text (each @ a line break), both actions, the cancel button.
    void Show(sr::String* text, Action okAction, Action cancelAction, bool hideCancel);
    void OnOk();
    void OnCancel();
    // Hides the box at once (scale zero); the object stays active.
    virtual void Close();

    virtual void Awake();
    void Start();
    void OnDestroy();

    bool IsShown() const { return isShown; }

    sr::Ref<KolviEngine::UI::Text> message;
    sr::Ref<KolviEngine::UI::Button> cancelButton;
    sr::Ref<KolviEngine::UI::Button> okButton;
    Action okAction;
    Action cancelAction;
    bool isShown = false;

protected:
    // Finds the text and the two buttons among the named children.
    void BindChildren();
};

// A box its user reaches through its own reference: never the shared instance, and its close
// deactivates its object.
class LocalMessageBox final : public MessageBox
{
    KV_CLASS(LocalMessageBox, MessageBox)
public:
    void Awake() override;
    void Close() override;
};
} // namespace GameHall::UI

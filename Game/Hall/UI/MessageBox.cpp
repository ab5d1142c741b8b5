/*
 * Runs the hall's modal question: Show fills in the text and stores two actions, a button click
 * runs the matching one, and Close hides the box by scale. Awake publishes the box as the shared
 * instance, routes the core's questions to it and looks up its widgets; Start then attaches the
 * click listeners. OnDestroy withdraws the shared instance, after which questions go to the
 * earlier handler or to the log. LocalMessageBox reuses this flow, but publishes nothing and
 * closes by deactivating its object.
 */
#include "Game/Hall/UI/MessageBox.h"

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Attributes.h"

namespace GameHall::UI
{
using namespace KolviEngine;

namespace
{
constexpr const char* kBoxTag = "MessageBox";

sr::StaticRef<MessageBox>& LiveBox()
{
    static sr::StaticRef<MessageBox> instance;
    return instance;
}

// The core's questions go to the shared box; without a live one, to what answered them before.
struct CoreQuestionRoute
{
    std::function<void(const std::string&, std::function<void()>, std::function<void()>)> previous;

    void operator()(const std::string& text, std::function<void()> ok, std::function<void()> cancel) const
    {
        // Looked up at each question, so the route follows whichever box is shared at that moment.
        if (const sr::Ref<MessageBox> box = MessageBox::get_instance())
        {
            // A null cancel gives single = true, which Show takes as hideCancel. It must be read
            // before cancel is moved into the call.
            const bool single = !cancel;
            const sr::Ref<sr::String> shown = sr::String::FromUtf8(text);
            box->Show(shown.Get(), std::move(ok), std::move(cancel), single);
        }
        else if (previous)
            previous(text, std::move(ok), std::move(cancel));
    }
};

void RouteCoreQuestions()
{
    GameCore::ContentEnvironment& environment = GameCore::ContentEnvironment::Current();
    // Every shared box that wakes comes here. Without the target check a second one would wrap the
    // route in another route, and the chain would grow with each box.
    if (!environment.showMessage.target<CoreQuestionRoute>())
        environment.showMessage = CoreQuestionRoute{std::move(environment.showMessage)};
}
} // namespace

KV_REFLECT(MessageBox, kUiNamespace, "MessageBox", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::UI::Text>());
    KV_F(message);
    KV_F(cancelButton).Attr<KolviEngine::SerializeField>();
    KV_F(okButton).Attr<KolviEngine::SerializeField>();
    KV_F(isShown);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnOk);
    KV_M(OnCancel);
    KV_M(Close);
}

KV_REFLECT(LocalMessageBox, kUiNamespace, "LocalMessageBox", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(Close);
}

sr::Ref<MessageBox> MessageBox::get_instance()
{
    MessageBox* box = LiveBox().Get();
    return Object::IsTruthy(box) ? sr::Ref<MessageBox>(box) : nullptr;
}

void MessageBox::ShowShared(sr::String* text, Action okAction, Action cancelAction, bool hideCancel)
{
    if (const sr::Ref<MessageBox> box = get_instance())
        box->Show(text, std::move(okAction), std::move(cancelAction), hideCancel);
    else
        GameCore::LogWithStack("No message box for: " + GameCore::Utf8(text), kBoxTag);
}

void MessageBox::Awake()
{
    LiveBox() = sr::Ref<MessageBox>(this);
    RouteCoreQuestions();
    BindChildren();
}

void MessageBox::OnDestroy()
{
    // An older box may be destroyed after a newer one woke; the comparison keeps it from clearing
    // the newer registration.
    if (LiveBox().Get() == this)
        LiveBox() = nullptr;
}

void MessageBox::BindChildren()
{
    // Each part is looked up on its own, so a missing child leaves just its own field unset and
    // the others still bind.
    Transform* own = get_transform().Get();
    if (const sr::Ref<Transform> text = TransformUtil::FindRequired(own, Names::kBoxMessage, kBoxTag))
        message = text->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<Transform> cancel = TransformUtil::FindRequired(own, Names::kBoxCancelButton, kBoxTag))
        cancelButton = cancel->GetComponent<KolviEngine::UI::Button>();
    if (const sr::Ref<Transform> ok = TransformUtil::FindRequired(own, Names::kBoxOkButton, kBoxTag))
        okButton = ok->GetComponent<KolviEngine::UI::Button>();
}

void MessageBox::Start()
{
    // A box written in a scene wakes before its children's widgets are bound to their scripts:
    // what Awake could not find is looked up again once every object of the scene is awake.
    if (!message || !okButton || !cancelButton)
        BindChildren();
    // The listeners are attached here, after the second lookup, so that buttons found late get
    // theirs too.
    if (okButton)
        okButton->get_onClick()->AddListener(EngineAction<>::Bind<&MessageBox::OnOk>(this));
    if (cancelButton)
        cancelButton->get_onClick()->AddListener(EngineAction<>::Bind<&MessageBox::OnCancel>(this));
}

void MessageBox::Show(sr::String* text, Action ok, Action cancel, bool hideCancel)
{
    GameCore::Log(GameCore::Utf8(text), kBoxTag);
    isShown = true;
    // A box shown again springs from where it stands (full scale: no visible spring).
    Transform* own = get_transform().Get();
    // A tween left from the previous Show would go on writing the same scale as the new one.
    Tweening::DOKill(own);
    Tweening::DOScale(own, 1, kPopSeconds)->SetEase(Tweening::Ease::OutElastic);
    // Empty actions are stored as well; otherwise a question without a cancel action would run the
    // one of the question before it.
    okAction = ok ? std::move(ok) : Action();
    cancelAction = cancel ? std::move(cancel) : Action();
    if (message)
    {
        // FormatText ends each part with a line break: "a@b" is shown as "a\nb\n".
        const sr::Ref<sr::String> shown = sr::String::FromUtf8(GamePlatform::MessageSerializer::FormatText(GameCore::Utf8(text)));
        message->set_text(shown.Get());
    }
    // Set both ways, so a cancel button hidden by the last question comes back for the next.
    if (cancelButton)
        cancelButton->get_gameObject()->SetActive(!hideCancel);
    // Brings back a LocalMessageBox, whose Close switched the object off.
    get_gameObject()->SetActive(true);
}

void MessageBox::OnOk()
{
    // Kept for the call: the action may show a new question, which replaces it.
    const Action action = okAction;
    if (action)
        action();
    // Runs after the action, so a question which the action shows on this same box is closed along
    // with it.
    Close();
}

void MessageBox::OnCancel()
{
    const Action action = cancelAction;
    if (action)
        action();
    Close();
}

void MessageBox::Close()
{
    Transform* own = get_transform().Get();
    // The pop tween would grow the box again.
    Tweening::DOKill(own);
    own->set_localScale(Vector3::get_zero());
    isShown = false;
}

void LocalMessageBox::Awake()
{
    // The base Awake is not called: it would make this box the shared instance.
    BindChildren();
}

void LocalMessageBox::Close()
{
    // OnOk and OnCancel reach this through the virtual call; the next Show activates the object
    // again.
    get_gameObject()->SetActive(false);
}
} // namespace GameHall::UI

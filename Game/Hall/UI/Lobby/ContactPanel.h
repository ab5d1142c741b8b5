#pragma once
// The lobby's customer-contact popup: three entries that dial the service number, write it a
// text message or mail the service address through the native bridge, with the contact texts of
// the remote settings. A tap on the panel outside the entries hides the whole panel; while its
// content shows, the lobby's popup flag is set, and it is cleared 0.1 s after the content hides
// (unless the panel shows again before).
// Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class ContactPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ContactPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "ContactPanel";
    static constexpr const char* kContent = "Content";
    // Under the content: mail, phone and text message.
    static constexpr const char* kEntryNames[3] = {"MailEntry", "PhoneEntry", "MessageEntry"};
    // A child of the panel's grandparent, kept for other hall code.
    static constexpr const char* kAnchor = "ContactAnchor";
    static constexpr float kFlagSeconds = 0.1f;
    static constexpr const char* kClearFlagMethod = "ClearPopupFlag";
    // The native bridge's contact kinds.
    static constexpr int32_t kPhone = 0;
    static constexpr int32_t kMessage = 1;
    static constexpr int32_t kMail = 2;

    void Awake();
    void Init();
    void Show();
    void Hide();
    void ClearPopupFlag();
    // The remote settings' contact text of the kind through the native bridge: the phone and the
    // message number as the first text, the mail address as the second, nothing for other kinds.
    static void Contact(int32_t kind);
    // The click relays' calls, with their own object.
    void OnClickMail(sr::Ref<KolviEngine::GameObject> clicked);
    void OnClickPhone(sr::Ref<KolviEngine::GameObject> clicked);
    void OnClickMessage(sr::Ref<KolviEngine::GameObject> clicked);
    void OnClickBackground(sr::Ref<KolviEngine::GameObject> clicked);

    KolviEngine::Vector3 get_PopupOffset() const { return m_PopupOffset; }
    sr::Ref<KolviEngine::Transform> get_Anchor() const { return m_Anchor; }

private:
    template<class>
    friend class sr::ClassBuilder;

    sr::Ref<KolviEngine::Transform> m_FirstEntry;
    sr::Ref<KolviEngine::Transform> m_SecondEntry;
    sr::Ref<KolviEngine::Transform> m_ThirdEntry;
    sr::Ref<KolviEngine::RectTransform> m_Content;
    sr::Ref<KolviEngine::Transform> m_Anchor;
    KolviEngine::Vector3 m_PopupOffset;
};
} // namespace GameHall::UI

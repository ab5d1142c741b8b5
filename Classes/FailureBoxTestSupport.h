#pragma once
// What the runs that end in a failure's box share: each frame they hand the box that shows (or
// none) to a presser, which tells the failure's box from another and presses its buttons.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "Game/Hall/UI/MessageBox.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

// The failure's box starts with `boxText` and offers cancel exactly when `cancelShown`. Where it
// offers cancel, OK is pressed first: a retry, which must end in the box again (where the retry
// hides the box, `retryHidesTheBox`, only a box shown again counts); then cancel, the button that
// must quit. Else OK must quit. Each press is said on stderr after `what`.
class FailureBoxPresser
{
public:
    FailureBoxPresser(const char* what, std::string boxText, bool cancelShown, bool retryHidesTheBox)
        : m_What(what), m_BoxText(std::move(boxText)), m_CancelShown(cancelShown), m_RetryBoxGone(!retryHidesTheBox)
    {
    }

    // One frame; `retried` runs right after OK's retry (it says what the retry does).
    void Frame(const sr::Ref<GameHall::UI::MessageBox>& box, const std::function<void()>& retried)
    {
        const bool showing = box && box->IsShown();
        if (m_Retried && !m_RetryBoxGone)
            m_RetryBoxGone = !showing;
        if (m_Pressed || !showing || (m_Retried && !m_RetryBoxGone))
            return;
        const std::string text = box->message->get_text()->ToUtf8();
        const bool cancelShown = box->cancelButton->get_gameObject()->get_activeSelf();
        m_Shown = text.rfind(m_BoxText, 0) == 0 && cancelShown == m_CancelShown ? "the failure's box" : "another box: " + text;
        if (m_CancelShown && !m_Retried)
        {
            m_Retried = true;
            box->okButton->get_onClick()->Invoke();
            retried();
            return;
        }
        std::fprintf(stderr, "%s: %s\n", m_What, m_Shown.c_str());
        m_Pressed = true;
        (m_CancelShown ? box->cancelButton : box->okButton)->get_onClick()->Invoke();
    }

    // Said when the run went on past the quitting button.
    void SayTheRunWentOn() const { std::fprintf(stderr, "%s: %s, the run went on\n", m_What, m_Shown.c_str()); }

private:
    const char* m_What;
    std::string m_BoxText;
    bool m_CancelShown;
    bool m_RetryBoxGone;
    std::string m_Shown = "no box";
    bool m_Pressed = false, m_Retried = false;
};

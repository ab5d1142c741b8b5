/*
 * Ties a controller to its view and to the controller it presents, owning both through shared
 * pointers and clearing their raw back pointers before it lets go.
 */
#include "Host/UIKit/ViewController.h"

#include "Host/UIKit/Application.h"
#include "Host/UIKit/Screen.h"

namespace uikit
{

void TransitionCoordinator::Complete()
{
    // Moved out first, so a task that registers another one doesn't alter the list being walked;
    // the new task waits for a further Complete.
    auto completions = std::move(m_Completions);
    m_Completions.clear();
    for (auto& task : completions)
        task();
}

ViewController::~ViewController()
{
    SetView(nullptr);
    DismissPresentedViewController();
}

const std::shared_ptr<View>& ViewController::GetView()
{
    if (!m_View)
        SetView(LoadView());
    return m_View;
}

void ViewController::SetView(std::shared_ptr<View> view)
{
    // The view may have gone to another controller since, whose claim must stay.
    if (m_View && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
    m_View = std::move(view);
    if (m_View)
        m_View->m_ViewController = this;
}

InterfaceOrientation ViewController::GetInterfaceOrientation() const
{
    if (m_InterfaceOrientation != InterfaceOrientation::Unknown)
        return m_InterfaceOrientation;
    const Application* application = Application::Shared();
    return application ? application->StatusBarOrientation() : InterfaceOrientation::Portrait;
}

std::shared_ptr<View> ViewController::LoadView()
{
    return std::make_shared<View>(Screen::Main().Bounds());
}

void ViewController::PresentViewController(std::shared_ptr<ViewController> controller)
{
    // Runs before the null check, so presenting null simply dismisses.
    DismissPresentedViewController();
    if (!controller)
        return;
    controller->m_Presenting = this;
    m_Presented = std::move(controller);
}

void ViewController::DismissPresentedViewController()
{
    if (m_Presented)
        m_Presented->m_Presenting = nullptr;
    m_Presented.reset();
}

} // namespace uikit

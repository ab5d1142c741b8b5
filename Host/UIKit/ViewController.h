#pragma once
// A controller of one view: the orientations it supports, the appearance and layout callbacks,
// the two rotation paths (will/did-rotate, and the size transition with its coordinator) and the
// controller it presents. The window calls the callbacks; subclasses override them.
#include <functional>
#include <memory>
#include <vector>

#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/View.h"

namespace uikit
{

// Handed to a size transition: the rotation it makes and the tasks to run once it is complete.
class TransitionCoordinator
{
public:
    explicit TransitionCoordinator(AffineTransform targetTransform) : m_TargetTransform(targetTransform) {}
    AffineTransform TargetTransform() const { return m_TargetTransform; }
    void OnCompletion(std::function<void()> task) { m_Completions.push_back(std::move(task)); }
    void Complete();

private:
    AffineTransform m_TargetTransform;
    std::vector<std::function<void()>> m_Completions;
};

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, made by LoadView on first use.
    const std::shared_ptr<View>& GetView();
    bool IsViewLoaded() const { return m_View != nullptr; }
    void SetView(std::shared_ptr<View> view);

    virtual InterfaceOrientationMask SupportedInterfaceOrientations() const { return kOrientationMaskAllButUpsideDown; }
    virtual bool ShouldAutorotate() const { return true; }
    virtual bool PrefersStatusBarHidden() const { return false; }
    virtual int32_t PreferredStatusBarStyle() const { return 0; }

    // The orientation its window shows it in; before a window has shown it, the application's
    // status-bar orientation (portrait without an application).
    InterfaceOrientation GetInterfaceOrientation() const;

    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}
    virtual void ViewDidLayoutSubviews() {}

    // The will/did-rotate path.
    virtual void WillRotateToInterfaceOrientation(InterfaceOrientation /*to*/, double /*duration*/) {}
    virtual void DidRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}
    // The size-transition path: `size` is the view's size after the rotation.
    virtual void ViewWillTransitionToSize(Size /*size*/, TransitionCoordinator& /*coordinator*/) {}

    // Presenting replaces an earlier presented controller.
    void PresentViewController(std::shared_ptr<ViewController> controller);
    void DismissPresentedViewController();
    ViewController* PresentedViewController() const { return m_Presented.get(); }
    ViewController* PresentingViewController() const { return m_Presenting; }

protected:
    // Makes the view when it is first asked for: by default a plain view of the main screen's bounds.
    virtual std::shared_ptr<View> LoadView();

private:
    friend class Window;
    std::shared_ptr<View> m_View;
    InterfaceOrientation m_InterfaceOrientation = InterfaceOrientation::Unknown;
    bool m_WantsFullScreenLayout = false;
    std::shared_ptr<ViewController> m_Presented;
    ViewController* m_Presenting = nullptr;
};

} // namespace uikit

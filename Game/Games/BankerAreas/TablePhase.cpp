/*
 * Turns a table status into one visible label. `SetStatus` stores the status, picks the label
 * index and has the view, if there is one, show it. The index lives in `TablePhase`, so it
 * survives without a view and a later `Refresh` can show it. `ShowOnly` works on the transforms
 * that `PhaseView::Start` found, so `Start` has to run first.
 */
#include "Game/Games/BankerAreas/TablePhase.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/BankerAreas/TableData.h"

namespace BankerAreas
{
namespace
{
constexpr const char* kPhaseTag = "BankerAreas";
} // namespace

void TablePhase::SetStatus(int32_t status)
{
    TableData::get_Instance().phase = status;
    switch (status)
    {
    case 0:
    case 1: m_LabelIndex = 0; break;
    case 20:
    case 24: m_LabelIndex = 1; break;
    case 21: m_LabelIndex = 2; break;
    case 22: m_LabelIndex = 3; break;
    case 23: m_LabelIndex = 4; break;
    default: break; // the label stays
    }
    Refresh();
}

void TablePhase::Refresh()
{
    if (PhaseView* view = PhaseView::get_Instance())
        view->ShowOnly(m_LabelIndex);
    else
        GameCore::LogWithStack("No phase view: label " + std::to_string(m_LabelIndex) + " not shown", kPhaseTag);
}

KV_REFLECT(PhaseView, "Kolvi.Game.BankerAreas", "PhaseView", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    b.Trace(&PhaseView::m_Labels);
}

void PhaseView::OnDestroy()
{
    // Only the registered view clears the pointer: if a newer view's `Awake` has already taken
    // over, destroying the older one leaves it registered.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void PhaseView::Start()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    for (size_t index = 0; index < m_Labels.size(); ++index)
    {
        const std::string name = kLabelPrefix + std::to_string(index);
        m_Labels[index] = own->Find(sr::String::FromUtf8(name).Get());
        if (!m_Labels[index])
            GameCore::LogWithStack("Phase view: no label " + name, kPhaseTag);
    }
}

void PhaseView::ShowOnly(int32_t index)
{
    // The wanted label is hidden too if active: going from status 24 to 20 switches label 1 off
    // and on again.
    for (const sr::Ref<KolviEngine::Transform>& label : m_Labels)
        if (label && label->get_gameObject()->get_activeSelf())
            label->get_gameObject()->SetActive(false);
    // An index out of range or a label not found leaves every label hidden.
    if (index >= 0 && size_t(index) < m_Labels.size() && m_Labels[size_t(index)])
        m_Labels[size_t(index)]->get_gameObject()->SetActive(true);
}
} // namespace BankerAreas

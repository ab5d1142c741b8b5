/*
 * Converts a touch's stored window locations to a view's coordinates, or returns them unchanged
 * for a null view.
 */
#include "Host/UIKit/Touch.h"

#include "Host/UIKit/View.h"

namespace uikit
{

Point Touch::LocationInView(const View* view) const
{
    return view ? view->ConvertFromWindow(m_Location) : m_Location;
}

Point Touch::PreviousLocationInView(const View* view) const
{
    return view ? view->ConvertFromWindow(m_PreviousLocation) : m_PreviousLocation;
}

} // namespace uikit

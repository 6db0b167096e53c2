// Running an update once, after the events of the moment.
#include "app/deferred_update.h"

#include <wx/event.h>

DeferredUpdate::DeferredUpdate(wxEvtHandler& handler, std::function<void()> update)
    : m_handler(handler), m_update(std::move(update))
{
}

void DeferredUpdate::Request()
{
    if (m_pending)
        return;
    m_pending = true;
    m_handler.CallAfter([this] {
        m_pending = false;
        m_update();
    });
}

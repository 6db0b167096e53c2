// An update that waits until the change under way is complete: a sort, for one, clears the rows
// first and selects the file again afterwards. Many requests in one go make one update.
#pragma once

#include <functional>

class wxEvtHandler;

class DeferredUpdate {
public:
    // `update` runs from `handler`'s queue, which must outlive this object's requests.
    DeferredUpdate(wxEvtHandler& handler, std::function<void()> update);

    void Request();

private:
    wxEvtHandler& m_handler;
    std::function<void()> m_update;
    bool m_pending = false;
};

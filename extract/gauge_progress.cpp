// Gauge, status text and event-loop yields for a directory extraction in the dialog.
#include "extract/gauge_progress.h"

#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/utils.h>

GaugeProgress::GaugeProgress(wxWindow* window, wxGauge* gauge, wxStaticText* status,
                             const bool* stop)
    : m_window(window), m_gauge(gauge), m_status(status), m_stop(stop)
{
}

void GaugeProgress::range(int total) { m_gauge->SetRange(total); }

void GaugeProgress::value(int done) { m_gauge->SetValue(done); }

// Names are shown as they are: an '&' in a file name is not a mnemonic.
void GaugeProgress::status(const std::wstring& text) { m_status->SetLabelText(wxString(text)); }

void GaugeProgress::yield() { wxSafeYield(m_window, false); }

bool GaugeProgress::stop_requested() { return m_stop && *m_stop; }

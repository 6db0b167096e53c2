// Shows an extraction run's progress in a dialog's gauge and status text.
#pragma once

#include "extract/extract_progress.h"

class wxGauge;
class wxStaticText;
class wxWindow;

class GaugeProgress final : public extract_progress {
public:
    // `window` stays usable during the yields; every other top-level window is disabled.
    // The run stops before its next item once `*stop` (when given) turns true during a yield.
    GaugeProgress(wxWindow* window, wxGauge* gauge, wxStaticText* status,
                  const bool* stop = nullptr);

    void range(int total) override;
    void value(int done) override;
    void status(const std::wstring& text) override;
    void yield() override;
    bool stop_requested() override;

private:
    wxWindow* m_window;
    wxGauge* m_gauge;
    wxStaticText* m_status;
    const bool* m_stop;
};

// Hearing that a data view model replaced its rows (a new directory, a new archive, a new
// order), for as long as the listener lives.
#pragma once

#include <functional>

#include <wx/dataview.h>

class RowsReplacedListener {
public:
    // `model` must outlive the listener; `replaced` is called on every Cleared().
    RowsReplacedListener(wxDataViewModel& model, std::function<void()> replaced);
    ~RowsReplacedListener();
    RowsReplacedListener(const RowsReplacedListener&) = delete;
    RowsReplacedListener& operator=(const RowsReplacedListener&) = delete;

private:
    wxDataViewModel& m_model;
    wxDataViewModelNotifier* m_notifier;
};

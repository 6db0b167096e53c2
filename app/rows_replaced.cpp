// A model notifier that hears Cleared() only, removed again with its listener.
#include "app/rows_replaced.h"

namespace {

class RowsReplacedNotifier : public wxDataViewModelNotifier {
public:
    explicit RowsReplacedNotifier(std::function<void()> replaced)
        : m_replaced(std::move(replaced))
    {
    }

    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override { return true; }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override
    {
        m_replaced();
        return true;
    }
    void Resort() override {}

private:
    std::function<void()> m_replaced;
};

} // namespace

RowsReplacedListener::RowsReplacedListener(wxDataViewModel& model, std::function<void()> replaced)
    : m_model(model), m_notifier(new RowsReplacedNotifier(std::move(replaced)))
{
    m_model.AddNotifier(m_notifier);
}

RowsReplacedListener::~RowsReplacedListener()
{
    // The views hold the model too and may keep it a moment longer: nothing may reach a
    // listener that is gone.
    m_model.RemoveNotifier(m_notifier);
}

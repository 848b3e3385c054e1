// The bulk-add panel: a minimum fit score with the number of filtered investors reaching it,
// and the button that adds all of them to the research queue, with the reason when an add
// queued nobody.
#pragma once

#include "features/search/AddBulkViewModel.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QSlider;
class Spinner;

class AddBulkPopover : public QFrame
{
    Q_OBJECT
public:
    explicit AddBulkPopover(ExploreInvestorsViewModel *model, QWidget *parent = nullptr);
    AddBulkViewModel *viewModel() const { return m_viewModel; }

Q_SIGNALS:
    // The close button was used or a bulk add ended.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showFailure(const QString &failure);

    AddBulkViewModel *m_viewModel;
    Spinner *m_countSpinner;
    QLabel *m_count;
    QLabel *m_threshold;
    QSlider *m_slider;
    QLabel *m_failure;
    QPushButton *m_add;
};

// The first-run onboarding card: 1000 by 800 (less in a smaller window, its page then scrolling)
// over the grid-and-glow background with the drag strip, the close button, the progress bar, the
// page of the current step (welcome, questions, terms) and the Back and Next buttons. It shows the model it is given (which its
// giver keeps, with the answers and the chosen deck, across sheets) or makes its own, and asks its
// presenter to close it through dismissRequested; Escape does not close it.
#pragma once

#include "features/onboarding/OnboardingViewModel.h"
#include "ui/SheetPresenter.h"

#include <QPointer>
#include <QWidget>

class OnboardingProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

class OnboardingView : public QWidget, public SheetCloseGuard
{
    Q_OBJECT
public:
    static constexpr QSize cardSize{1000, 800};
    static constexpr QSize minimumCardSize{760, 560};

    explicit OnboardingView(OnboardingViewModel *model = nullptr, QWidget *parent = nullptr);
    ~OnboardingView() override;

    OnboardingViewModel *viewModel() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool sheetCloseRequested() override { return false; }
    void sheetClosingFromOutside() override {}

Q_SIGNALS:
    void dismissRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildNavigationBar();
    void refresh();
    void finishCompleted();

    // A model of its own lives on after the window while a completion still runs.
    QPointer<OnboardingViewModel> m_model;
    bool m_ownsModel;
    QWidget *m_content;
    QPushButton *m_closeButton = nullptr;
    OnboardingProgressBar *m_progressBar;
    QScrollArea *m_scroll;
    QStackedWidget *m_pages;
    QWidget *m_navigation = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_nextButton = nullptr;
};

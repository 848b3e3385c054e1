// The investor search screen ("Investor Database"): the header card with the Match button and
// the search field, the investor table (or its error panel), the bulk-add panel over it, and
// the quick detail and questionnaire sheets. It draws its screen model and forwards input.
#pragma once

#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "ui/NavigationPresence.h"

#include <QPointer>
#include <QWidget>

class AngelInvestorDetailView;
class FilterRequirementWarningView;
class InvestorTableSection;
class PulseEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SheetPresenter;
class Spinner;

class ExploreInvestorsView : public QWidget
{
    Q_OBJECT
public:
    explicit ExploreInvestorsView(QWidget *parent = nullptr);
    // A screen over its own screen model (tests, the gallery); it owns it.
    explicit ExploreInvestorsView(ExploreInvestorsScreenViewModel *screen, QWidget *parent = nullptr);

    ExploreInvestorsScreenViewModel *screenModel() const { return m_screen; }
    InvestorTableSection *tableSection() const { return m_table; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeaderCard();
    QWidget *buildErrorPanel();
    void bindSheets();
    void refresh();
    void refreshBulkAdd();
    void refreshMatchCaption();
    // A line under the header card on what the founder's next press does; empty hides it.
    void showMatchNote(const QString &note);
    void refreshDetailSheet();
    void placeBulkAddPanel();

    ExploreInvestorsScreenViewModel *m_screen;
    QPushButton *m_matchButton = nullptr;
    PulseEffect *m_matchPulse = nullptr;
    QLabel *m_matchCaption = nullptr;
    QLabel *m_matchIcon = nullptr;
    Spinner *m_matchSpinner = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_clearSearch = nullptr;
    QStackedWidget *m_tableArea = nullptr;
    InvestorTableSection *m_table = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_matchNote = nullptr;
    QPushButton *m_stopMatch = nullptr;
    QWidget *m_bulkAddLayer = nullptr;
    QWidget *m_bulkAddPanel = nullptr;
    QPointer<AngelInvestorDetailView> m_detailSheet;
    SheetPresenter *m_questionsSheet = nullptr;
    FilterRequirementWarningView *m_filterWarning = nullptr;
    NavigationPresence m_presence;
};

// The investor table of the search screen: the pinned header row with the column filters and
// the bulk-add button, and under it either ten placeholder rows, the empty state or the rows
// themselves (model and delegate), then the loading-more spinner and the count footer. The
// header scrolls sideways with the rows.
#pragma once

#include <QPointer>
#include <QWidget>

class AngelInvestorRowDelegate;
class ExploreInvestorsScreenViewModel;
class InvestorTableModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class Spinner;

class InvestorTableSection : public QWidget
{
    Q_OBJECT
public:
    explicit InvestorTableSection(ExploreInvestorsScreenViewModel *screen, QWidget *parent = nullptr);
    ~InvestorTableSection() override;

    QTableView *table() const { return m_table; }
    InvestorTableModel *tableModel() const { return m_tableModel; }
    AngelInvestorRowDelegate *delegate() const { return m_delegate; }
    QPushButton *addBulkButton() const { return m_addBulkButton; }
    // Checks whether the last row shows and asks for the next page if so.
    void checkLastRowVisible();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeaderRow();
    QWidget *buildSkeletonList();
    QWidget *buildEmptyState();
    QWidget *buildFooter();
    void buildTable();
    void refresh();
    void followHorizontalScroll(int offset);
    void resizeRowOf(const QUuid &investorId);
    void restoreExpandedRows();
    void followAnimation();
    void repaintMovingParts();
    // The matching cards of the rows in view: their moving parts, or whole.
    void updateAnimatedParts(bool wholeCards);

    ExploreInvestorsScreenViewModel *m_screen;
    InvestorTableModel *m_tableModel = nullptr;
    AngelInvestorRowDelegate *m_delegate = nullptr;
    QWidget *m_headerViewport = nullptr;
    QWidget *m_headerRow = nullptr;
    QWidget *m_headerShadow = nullptr;
    QWidget *m_bulkAddCell = nullptr;
    QLabel *m_reasoningHeader = nullptr;
    QPushButton *m_addBulkButton = nullptr;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_skeletons = nullptr;
    QWidget *m_emptyState = nullptr;
    QTableView *m_table = nullptr;
    Spinner *m_loadingMore = nullptr;
    QStackedWidget *m_footer = nullptr;
    QLabel *m_footerText = nullptr;
    QLabel *m_loadingFooterText = nullptr;
    bool m_showedTable = false;
    bool m_followsClock = false;
    // The aspect advanced since the last clock tick: the next one repaints the cards whole.
    bool m_wholeCardsDue = false;
};

// The card in which the founder picks which column of a CSV file holds the LinkedIn links or,
// in the four-step form, the link, name and two message columns; a file with letters that cannot
// be read is said so. It reads no file, stores nothing and never closes itself: its presenter
// closes it in the callbacks.
#pragma once

#include "models/ColumnSelection.h"

#include <QWidget>

#include <functional>

class ColumnSelectorButton;
class ColumnSelectorRow;
class ColumnSelectorSkipToggle;
class ColumnSelectorStepDots;
class QLabel;
class QVBoxLayout;

class ColumnSelectorPopupView : public QWidget
{
    Q_OBJECT
public:
    using SelectAction = std::function<void(int linkColumn)>;
    using SkipResearchAction = std::function<void(int linkColumn, int nameColumn, int connectionMessageColumn, int coldMessageColumn)>;

    // The one-column form: confirm hands back the link column.
    ColumnSelectorPopupView(QStringList headers, SelectAction onSelect, std::function<void()> onCancel, QWidget *parent = nullptr);
    // The four-step form: with "Skip the research" ticked, confirm walks through four columns.
    ColumnSelectorPopupView(QStringList headers, SelectAction onSelect, SkipResearchAction onSelectWithSkipResearch,
                            std::function<void()> onCancel, QWidget *parent = nullptr);

    const ColumnSelection &selection() const { return m_selection; }

    // The file holds letters that cannot be read: the notice shows above the columns, the rows
    // whose names hold one carry a warning mark, and the skip box is disabled with its reason
    // under it (the skip is untouched).
    void showUnreadableLetters(const QString &notice, const QString &skipRefusal);

    // Taller with the notice of unreadable letters, so the columns keep their room.
    QSize sizeHint() const override { return {650, m_showsUnreadableLetters ? 650 : 550}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSkipToggle();
    QLabel *buildUnreadableNotice();
    QWidget *buildColumnList();
    QWidget *buildActionButtons();
    void confirmSelection();
    void refresh();

    ColumnSelection m_selection;
    SelectAction m_onSelect;
    SkipResearchAction m_onSelectWithSkipResearch;
    std::function<void()> m_onCancel;
    bool m_appearanceLogged = false;
    bool m_showsUnreadableLetters = false;

    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_unreadableNotice = nullptr;
    QLabel *m_skipRefusal = nullptr;
    ColumnSelectorStepDots *m_stepDots = nullptr;
    QWidget *m_skipToggleRow = nullptr;
    ColumnSelectorSkipToggle *m_skipToggle = nullptr;
    QList<ColumnSelectorRow *> m_rows;
    ColumnSelectorButton *m_backButton = nullptr;
    ColumnSelectorButton *m_confirmButton = nullptr;
};

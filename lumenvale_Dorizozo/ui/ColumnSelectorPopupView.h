// The card in which the founder picks which column of a CSV file holds the LinkedIn links or,
// in the four-step form, the link, name and two message columns; how the file's bytes were read
// is said where they were not all UTF-8. It reads no file, stores nothing and never closes itself: its presenter
// closes it in the callbacks.
#pragma once

#include "models/ColumnSelection.h"
#include "services/research/CsvFileNotice.h"

#include <QWidget>

#include <functional>

class ColumnSelectorButton;
class ColumnSelectorRow;
class ColumnSelectorSkipToggle;
class ColumnSelectorStepDots;
class QComboBox;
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

    // Shows how the file's bytes were read above the columns. Of a file with lines in a code
    // page, the founder picks the code page in a list that starts at the guess, and the columns
    // and a few names show as read in the one picked.
    void showFileNotice(const CsvFileNotice &notice);
    // Called with the code page picked, and with the guess as the notice is shown.
    void setOnCodePageChosen(std::function<void(const QString &codePage)> onCodePageChosen) { m_onCodePageChosen = std::move(onCodePageChosen); }

    // Taller with a notice, so the columns keep their room.
    QSize sizeHint() const override { return {650, m_showsFileNotice ? 650 : 550}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSkipToggle();
    QWidget *buildFileNotices();
    void showCodePage(const QString &codePage);
    QWidget *buildColumnList();
    QWidget *buildActionButtons();
    void confirmSelection();
    void refresh();

    ColumnSelection m_selection;
    SelectAction m_onSelect;
    SkipResearchAction m_onSelectWithSkipResearch;
    std::function<void()> m_onCancel;
    std::function<void(const QString &)> m_onCodePageChosen;
    CsvFileNotice m_fileNotice;
    bool m_appearanceLogged = false;
    bool m_showsFileNotice = false;

    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_fileNotices = nullptr;
    QLabel *m_codePageNotice = nullptr;
    QComboBox *m_codePageChoice = nullptr;
    QLabel *m_codePageNames = nullptr;
    QLabel *m_readingNote = nullptr;
    ColumnSelectorStepDots *m_stepDots = nullptr;
    QWidget *m_skipToggleRow = nullptr;
    ColumnSelectorSkipToggle *m_skipToggle = nullptr;
    QList<ColumnSelectorRow *> m_rows;
    ColumnSelectorButton *m_backButton = nullptr;
    ColumnSelectorButton *m_confirmButton = nullptr;
};

/*
 * Lets the user pick columns of a CSV file, either one link column or, with research skipped, four
 * columns in steps. The selection object holds the state: clicks change it, and refresh() then
 * copies it into the widgets, so no widget decides anything by itself. Confirming asks the
 * selection for a choice and passes it to the matching callback. A separate path shows notices
 * about how the file was read, and picking another code page there renames the rows without
 * touching the selection.
 */
#include "ui/ColumnSelectorPopupView.h"

#include "models/Palette.h"
#include "platform/ConsoleOutput.h"
#include "services/research/CsvCodePage.h"
#include "services/research/CsvCodePagePreview.h"
#include "ui/ButtonText.h"
#include "ui/ColumnSelectorButtons.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>

namespace {

constexpr int columnSelectorInset = 16;
constexpr int columnSelectorRowHeight = 44;

} // namespace

// One header of the file: its name, and a check mark and accent tint while highlighted.
class ColumnSelectorRow : public QAbstractButton
{
public:
    ColumnSelectorRow(const QString &header, QWidget *parent)
        : QAbstractButton(parent)
    {
        setHeader(header);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::font(14, QFont::Medium));
        setFixedHeight(columnSelectorRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setHighlighted(bool highlighted)
    {
        // Refreshing visits all the rows, so those whose state stays the same skip the repaint.
        if (highlighted == m_highlighted)
            return;
        m_highlighted = highlighted;
        update();
    }
    bool isHighlighted() const { return m_highlighted; }

    // The header as read; one holding a letter that cannot be read has a warning mark beside it.
    void setHeader(const QString &header)
    {
        setText(header);
        // The mark is worked out anew for each name, because a change of code page can make a name
        // readable or unreadable.
        m_unreadableMarked = CsvFileText::hasUnreadableLetters(header);
        setToolTip(m_unreadableMarked ? header + QStringLiteral("\nSome letters of this name can’t be read.") : header);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 1.5 wide pen, so that the outline is not cut off at the widget's edge.
        const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(m_highlighted ? Palette::accentOrange() : Palette::coolGray(), 1.5));
        painter.setBrush(m_highlighted ? Palette::withOpacity(Palette::accentOrange(), 0.2) : Palette::withOpacity(Palette::lightGray(), 0.05));
        painter.drawRoundedRect(shape, 10, 10);

        const int checkSize = 18;
        // textRight is the right limit for the name and moves left with each symbol drawn. In a
        // row 500 wide it starts at 484; the check mark takes 466 to 484 and leaves 458, and the
        // warning mark then leaves 434.
        int textRight = width() - columnSelectorInset;
        if (m_highlighted) {
            const QRect check(width() - columnSelectorInset - checkSize, (height() - checkSize) / 2, checkSize, checkSize);
            painter.drawPixmap(check, Icons::pixmap(QStringLiteral("checkmark.circle.fill"), check.size(), Palette::accentOrange(), devicePixelRatioF()));
            textRight = check.left() - 8;
        }
        if (m_unreadableMarked) {
            const int markSize = 16;
            const QRect mark(textRight - markSize, (height() - markSize) / 2, markSize, markSize);
            painter.drawPixmap(mark, Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), mark.size(), Palette::systemRed(), devicePixelRatioF()));
            textRight = mark.left() - 8;
        }
        // A very narrow row could make the width negative, so it stops at 0 and the name is elided
        // away.
        const QRect textRect(columnSelectorInset, 0, std::max(0, textRight - columnSelectorInset), height());
        painter.setPen(m_highlighted ? Palette::inkBlack() : Palette::steelGray());
        painter.setFont(font());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    bool m_highlighted = false;
    bool m_unreadableMarked = false;
};

// "Skip the research - I have messages ready" with its tick box symbol.
class ColumnSelectorSkipToggle : public QAbstractButton
{
public:
    explicit ColumnSelectorSkipToggle(QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Skip the research - I have messages ready"));
        // Being checkable, the button flips itself on a click; the popup's refresh() then sets it
        // from the selection, which has the last word.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::font(12, QFont::Light));
    }

    // The box of 14 and the gap of 6 make up the 20 by which paintEvent shifts the text, so these
    // numbers must change together. The height leaves room for the box even with a small font.
    QSize sizeHint() const override { return {14 + 6 + fontMetrics().horizontalAdvance(text()) + 2, std::max(16, fontMetrics().height())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled, the box and its words fade like any disabled control.
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        const QRect box(0, (height() - 14) / 2, 14, 14);
        const bool ticked = isChecked();
        painter.drawPixmap(box, Icons::pixmap(ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), box.size(),
                                              ticked ? Palette::accentOrange() : Palette::coolGray(), devicePixelRatioF()));
        painter.setPen(Palette::steelGray());
        painter.setFont(font());
        painter.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Four dots, lit up to the current step.
class ColumnSelectorStepDots : public QWidget
{
public:
    explicit ColumnSelectorStepDots(QWidget *parent)
        : QWidget(parent)
    {
        // Four dots of 8 with three gaps of 8 make 56. paintEvent places them 16 apart, at 0, 16,
        // 32 and 48, so the last one ends exactly at 56.
        setFixedSize(4 * 8 + 3 * 8, 8);
    }

    void setCurrentStep(int step)
    {
        m_step = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int step = 1; step <= 4; ++step) {
            // Steps count from 1: at step 2 the first two dots are lit and the other two stay
            // grey.
            painter.setBrush(step <= m_step ? Palette::accentOrange() : Palette::withOpacity(Palette::coolGray(), 0.3));
            painter.drawEllipse(QRectF((step - 1) * 16, 0, 8, 8));
        }
    }

private:
    int m_step = 1;
};

// Passing an empty skip action tells the selection that skipping the research is not on offer,
// which leaves the single link column.
ColumnSelectorPopupView::ColumnSelectorPopupView(QStringList headers, SelectAction onSelect, std::function<void()> onCancel, QWidget *parent)
    : ColumnSelectorPopupView(std::move(headers), std::move(onSelect), SkipResearchAction(), std::move(onCancel), parent)
{
}

// The selection is told whether a skip action exists by testing the parameter, so m_selection must
// be initialised before that parameter is moved into its member.
ColumnSelectorPopupView::ColumnSelectorPopupView(QStringList headers, SelectAction onSelect, SkipResearchAction onSelectWithSkipResearch,
                                                 std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_selection(std::move(headers), bool(onSelectWithSkipResearch))
    , m_onSelect(std::move(onSelect))
    , m_onSelectWithSkipResearch(std::move(onSelectWithSkipResearch))
    , m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("columnSelectorPopup"));
    setMinimumSize(500, 400);
    setMaximumSize(750, 650);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(24);
    stack->addWidget(buildHeader());
    m_skipToggleRow = buildSkipToggle();
    stack->addWidget(m_skipToggleRow);
    stack->addWidget(buildFileNotices());
    // The list alone has a stretch factor, so it takes up spare height before the other parts do.
    stack->addWidget(buildColumnList(), 1);
    stack->addWidget(buildActionButtons());
    // refresh() touches the title, dots, toggle, rows and buttons, so it can run only after all
    // the build functions.
    refresh();
}

QWidget *ColumnSelectorPopupView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The title and description start empty; refresh() fills them with the texts of the current
    // step.
    m_title = TextStyle::label(QString(), 17, QFont::DemiBold, Palette::inkBlack(), header);
    m_title->setObjectName(QStringLiteral("columnSelectorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_description = TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), header);
    m_description->setObjectName(QStringLiteral("columnSelectorDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setContentsMargins(columnSelectorInset, 0, columnSelectorInset, 0);
    m_stepDots = new ColumnSelectorStepDots(header);
    m_stepDots->setObjectName(QStringLiteral("columnSelectorStepDots"));
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addSpacing(8);
    layout->addWidget(m_stepDots, 0, Qt::AlignHCenter);
    return header;
}

QWidget *ColumnSelectorPopupView::buildSkipToggle()
{
    // The toggle sits in a row widget of its own, so that refresh() can hide it together with its
    // margins.
    auto *row = new QWidget(this);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(columnSelectorInset, 0, columnSelectorInset, 12);
    column->setSpacing(6);
    auto *layout = new QHBoxLayout;
    m_skipToggle = new ColumnSelectorSkipToggle(row);
    m_skipToggle->setObjectName(QStringLiteral("skipResearchToggle"));
    layout->addStretch();
    layout->addWidget(m_skipToggle);
    layout->addStretch();
    column->addLayout(layout);
    // This listens to clicked and not toggled, because refresh() calls setChecked, which emits
    // toggled and would flip the selection again.
    connect(m_skipToggle, &QAbstractButton::clicked, this, [this] {
        m_selection.toggleSkipResearch();
        refresh();
    });
    return row;
}

// Builds the notice labels and the code page box, all hidden; showFileNotice reveals those that
// have something to say.
QWidget *ColumnSelectorPopupView::buildFileNotices()
{
    auto *notices = new QWidget(this);
    auto *layout = new QVBoxLayout(notices);
    layout->setContentsMargins(columnSelectorInset, 0, columnSelectorInset, 0);
    layout->setSpacing(8);
    const auto notice = [notices, layout](const QString &name, const QColor &color) {
        QLabel *label = TextStyle::label(QString(), 12, QFont::Medium, color, notices);
        label->setObjectName(name);
        label->setWordWrap(true);
        // These labels show text taken from the file, and as plain text a name containing tags is
        // shown as written and not read as markup.
        label->setTextFormat(Qt::PlainText);
        label->hide();
        layout->addWidget(label);
        return label;
    };
    m_codePageNotice = notice(QStringLiteral("codePageNotice"), Palette::steelGray());
    m_codePageChoice = new QComboBox(notices);
    m_codePageChoice->setObjectName(QStringLiteral("codePageChoice"));
    m_codePageChoice->setAccessibleName(QStringLiteral("Code page"));
    m_codePageChoice->setFont(TextStyle::font(12, QFont::Normal));
    m_codePageChoice->hide();
    layout->addWidget(m_codePageChoice, 0, Qt::AlignLeft);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so filling the
    // box from code does not come through here.
    connect(m_codePageChoice, &QComboBox::activated, this, [this](int index) { showCodePage(m_codePageChoice->itemData(index).toString()); });
    m_codePageNames = notice(QStringLiteral("codePageNames"), Palette::inkBlack());
    m_readingNote = notice(QStringLiteral("fileReadingNote"), Palette::steelGray());
    // Hidden, it takes no spacing of the card's.
    notices->hide();
    m_fileNotices = notices;
    return notices;
}

// Fills in the notices for the file. The code page part and the reading note are independent:
// either, both or neither may be there, and with neither the whole block stays hidden.
void ColumnSelectorPopupView::showFileNotice(const CsvFileNotice &notice)
{
    // Stored first, because showCodePage reads the file's head and the notice text from this
    // member, now and at each later choice.
    m_fileNotice = notice;
    if (notice.codePage) {
        for (const CsvCodePage &page : CsvCodePage::available())
            m_codePageChoice->addItem(page.label, page.name);
        // findData gives -1 for a code page that is not in the list, which leaves the box without
        // a selected entry.
        m_codePageChoice->setCurrentIndex(m_codePageChoice->findData(notice.codePage->codePage));
        m_codePageNotice->show();
        m_codePageChoice->show();
        m_codePageNames->show();
        // Setting the index does not emit activated, so the first preview is asked for directly.
        // This also reports the initial code page to m_onCodePageChosen if that is set by now.
        showCodePage(notice.codePage->codePage);
    }
    if (!notice.note.isEmpty()) {
        m_readingNote->setText(notice.note);
        m_readingNote->show();
    }
    m_showsFileNotice = notice.codePage || !notice.note.isEmpty();
    m_fileNotices->setVisible(m_showsFileNotice);
    // The block may have appeared or gone, so a surrounding layout has to ask for the size again.
    updateGeometry();
}

// Redecodes the start of the file with the given code page and updates the notice, the row names
// and the sample names from it. The listener is told last, when the popup already shows the new
// reading.
void ColumnSelectorPopupView::showCodePage(const QString &codePage)
{
    m_codePageNotice->setText(m_fileNotice.codePageText(codePage));
    const CsvCodePagePreview preview = CsvCodePagePreview::of(m_fileNotice.head, codePage);
    // Rows are matched to headers by position, so names change only when the counts agree. With 5
    // rows and 4 headers in the preview, all rows keep their names, as a partial update would put
    // names on the wrong columns.
    if (preview.headers.size() == m_rows.size()) {
        for (qsizetype index = 0; index < m_rows.size(); ++index)
            m_rows.at(index)->setHeader(preview.headers.at(index));
    }
    QStringList names;
    // Each name is cut to 180 pixels on its own, so one long name cannot push the others out of
    // the notice.
    for (const QString &name : preview.names)
        names.append(QStringLiteral("“%1”").arg(fontMetrics().elidedText(name, Qt::ElideRight, 180)));
    // Two names, Ana and Bo, give: As they will be stored: “Ana”, “Bo”. Without names the label is
    // emptied and hidden.
    m_codePageNames->setText(names.isEmpty() ? QString() : QStringLiteral("As they will be stored: ") + names.join(QStringLiteral(", ")));
    m_codePageNames->setVisible(!names.isEmpty());
    if (m_onCodePageChosen)
        m_onCodePageChosen(codePage);
}

// Makes one row for each header inside a scroll area. A row's place in m_rows equals its header's
// index, and refresh() and showCodePage both rely on this.
QWidget *ColumnSelectorPopupView::buildColumnList()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("columnSelectorList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row takes 44 and a gap 12, so five rows need 5 * 44 + 4 * 12 = 268 and fit, while six need
    // 324 and scroll.
    scroll->setMaximumHeight(300);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(columnSelectorInset, 0, columnSelectorInset, 0);
    rows->setSpacing(12);
    const QStringList &headers = m_selection.headers();
    for (int index = 0; index < headers.size(); ++index) {
        auto *row = new ColumnSelectorRow(headers.at(index), content);
        row->setObjectName(QStringLiteral("columnRow_%1").arg(index));
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, index] {
            m_selection.select(index);
            refresh();
        });
        rows->addWidget(row);
        m_rows << row;
    }
    // Takes the spare height when there are few rows, so they stay together at the top.
    rows->addStretch();
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget *ColumnSelectorPopupView::buildActionButtons()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *cancel = new ColumnSelectorButton(QStringLiteral("Cancel"), ColumnSelectorButton::Look::secondary, bar);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_backButton = new ColumnSelectorButton(QStringLiteral("Back"), ColumnSelectorButton::Look::secondary, bar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    // Created without a text, because its title depends on the step and comes from refresh().
    m_confirmButton = new ColumnSelectorButton(QString(), ColumnSelectorButton::Look::primary, bar);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    layout->addStretch();
    layout->addWidget(cancel);
    layout->addWidget(m_backButton);
    layout->addWidget(m_confirmButton);
    layout->addStretch();
    // Cancelling only runs the callback; the popup does not hide itself here, so that is up to the
    // owner.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        m_selection.goBack();
        refresh();
    });
    connect(m_confirmButton, &QPushButton::clicked, this, &ColumnSelectorPopupView::confirmSelection);
    return bar;
}

// Asks the selection what the confirmation amounts to and passes a finished choice on. The columns
// are handed over as held in the local choice, so the refresh in between cannot change them.
void ColumnSelectorPopupView::confirmSelection()
{
    const ColumnSelection::Choice choice = m_selection.confirmSelection();
    // Refreshing comes before the callbacks, so the widgets match the selection when the owner
    // takes over, and nothing in this method touches the popup after a callback that may dispose
    // of it.
    refresh();
    switch (choice.kind) {
    case ColumnSelection::Choice::Kind::nothing:
        break;
    case ColumnSelection::Choice::Kind::linkColumn:
        if (m_onSelect)
            m_onSelect(choice.columns[0]);
        break;
    case ColumnSelection::Choice::Kind::fourColumns:
        // The selection must give this kind only if a skip action was passed in, as calling an
        // empty std::function throws. The four columns go out in the order the choice holds them.
        m_onSelectWithSkipResearch(choice.columns[0], choice.columns[1], choice.columns[2], choice.columns[3]);
        break;
    }
}

// Brings all widgets in line with the selection. It has to be called after each change to the
// selection, because the widgets are not told of changes in any other way.
void ColumnSelectorPopupView::refresh()
{
    m_title->setText(m_selection.stepTitle());
    m_description->setText(m_selection.stepDescription());
    m_stepDots->setCurrentStep(m_selection.currentStep());
    m_stepDots->setVisible(m_selection.inSkipFlow());
    m_skipToggleRow->setVisible(m_selection.showsSkipToggle());
    m_skipToggle->setChecked(m_selection.skipResearch());
    // Comparing with one selected index highlights at most one row and clears the previous one in
    // the same pass.
    for (int index = 0; index < m_rows.size(); ++index)
        m_rows.at(index)->setHighlighted(m_selection.selectedIndex() == index);
    m_backButton->setVisible(m_selection.showsBack());
    // The button reads a lone ampersand as a mnemonic mark, so a title such as A & B is passed as
    // A && B, and the button's painting turns it back.
    m_confirmButton->setText(ButtonText::literal(m_selection.confirmButtonTitle()));
    m_confirmButton->setEnabled(m_selection.canConfirm());
    // The button's width is computed from its title, so the layout is told to measure it again.
    m_confirmButton->updateGeometry();
}

void ColumnSelectorPopupView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::pureWhite());
}

void ColumnSelectorPopupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Those and later showings are left out, so the line is printed once for each popup.
    if (event->spontaneous() || m_appearanceLogged)
        return;
    m_appearanceLogged = true;
    ConsoleOutput::printLine(m_selection.appearanceLogLine());
}

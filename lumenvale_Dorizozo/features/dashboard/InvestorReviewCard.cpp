/*
 * Builds the card on which one investor is approved or declined: photo with score ring, identity
 * and reasons on the left, tabbed messages with an in-place editor on the right, the two decision
 * buttons below. The left side is filled once from the view model's investor, so showing another
 * investor there takes a new card. The message side is live: tab clicks, typing and the pencil go
 * to the view model, and its changed signal runs refreshMessages, which redraws from the view
 * model's state. Decisions leave through the two callbacks; the card itself stores none.
 */
#include "features/dashboard/InvestorReviewCard.h"

#include "features/dashboard/InvestorReviewCardViewModel.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "ui/AsyncImage.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"
#include "ui/ThinScrollBarStyle.h"
#include "ui/WebLinks.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The score ring around the photo: a faint track and the band-coloured arc from the top.
class ReviewScoreRing : public QWidget
{
public:
    ReviewScoreRing(std::optional<int> percent, QWidget *parent)
        : QWidget(parent)
        , m_percent(percent)
    {
        setObjectName(QStringLiteral("reviewScoreRing"));
        setFixedSize(80, 80);
        // The ring covers the whole photo square, so without this it would take the mouse events
        // meant for the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With no score neither the track nor the arc is drawn, so the photo stands alone instead
        // of looking like a score of zero.
        if (!m_percent)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 4-pixel pen falls outside the ellipse it follows; the 2-pixel inset keeps
        // that half inside the widget, where it would otherwise be clipped.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Palette::coolGray(), 4));
        painter.drawEllipse(ring);
        painter.setPen(QPen(InvestorReviewCardViewModel::scoreColor(*m_percent), 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and
        // counter-clockwise. 90 * 16 therefore starts at the top and the minus sign runs the arc
        // clockwise: 75 percent gives -4320, which is 270 degrees and ends at nine o'clock.
        painter.drawArc(ring, 90 * 16, -static_cast<int>(*m_percent / 100.0 * 360 * 16));
    }

private:
    std::optional<int> m_percent;
};

// Decline and Approve share everything but the fill, so their size and type stay equal when
// changed here.
PillButton::Style cardButtonStyle(const QColor &fill)
{
    PillButton::Style style;
    style.fill = fill;
    style.text = Palette::inkBlack();
    style.cornerRadius = -1;
    style.fontPixelSize = 16;
    style.weight = QFont::DemiBold;
    style.height = 40;
    return style;
}

// The tint goes into the icon when it is made, so a button that changes its look later needs a new
// icon set, as refreshMessages does for the pencil.
QPushButton *iconButton(const QString &icon, int size, const QColor &tint, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::named(icon, tint));
    button->setIconSize(QSize(size, size));
    return button;
}

} // namespace

// Takes over the view model by becoming its parent, so it is destroyed with the card and must not
// be shared with another owner. Both callbacks have to be callable, since the buttons invoke them
// without a check.
InvestorReviewCard::InvestorReviewCard(InvestorReviewCardViewModel *viewModel, std::function<void()> onApprove, std::function<void()> onReject,
                                       QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onApprove(std::move(onApprove))
    , m_onReject(std::move(onReject))
{
    setObjectName(QStringLiteral("investorReviewCard"));
    m_viewModel->setParent(this);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    // The object name selector keeps the background and border on the card; without it the rule
    // would cascade to the child widgets. The border colour is written as HexArgb because the
    // default name() drops the alpha value.
    setStyleSheet(QStringLiteral("#investorReviewCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(Palette::lightGray().name(), Palette::withOpacity(Palette::coolGray(), 0.6).name(QColor::HexArgb)));
    setMinimumSize(1000, minimumCardHeight);
    setMaximumWidth(1400);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Palette::withOpacity(Palette::coolGray(), 0.5));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 10);
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *content = new QHBoxLayout;
    content->setSpacing(0);
    // Both columns get stretch 1, so they share the width left beside the one-pixel divider.
    content->addWidget(buildLeftColumn(), 1);
    auto *divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::withOpacity(Palette::coolGray(), 0.6).name(QColor::HexArgb)));
    content->addWidget(divider);
    content->addWidget(buildRightColumn(), 1);
    column->addLayout(content, 1);
    column->addWidget(buildButtons());
    // Connected only after buildRightColumn has created the tabs, label, editor and pencil,
    // because refreshMessages uses them without null checks. The direct call that follows fills
    // them for the first time, without waiting for a change.
    connect(m_viewModel, &InvestorReviewCardViewModel::changed, this, &InvestorReviewCard::refreshMessages);
    refreshMessages();
}

QWidget *InvestorReviewCard::buildPhoto()
{
    auto *holder = new QWidget(this);
    holder->setFixedSize(80, 80);
    auto *photo = new AsyncImage(holder, 64, true);
    photo->setObjectName(QStringLiteral("reviewPhoto"));
    photo->setPlaceholderIcon(QStringLiteral("person.circle.fill"));
    photo->setFixedSize(64, 64);
    // Centres the 64-pixel photo in the 80-pixel holder: (80 - 64) / 2 = 8 on each side, which
    // leaves room for the ring.
    photo->move(8, 8);
    if (const std::optional<QUrl> url = m_viewModel->photoUrl())
        photo->setUrl(*url);
    // Created after the photo, so it is stacked above it. The holder owns it as its parent, which
    // is why no pointer is kept.
    new ReviewScoreRing(InvestorReviewCardViewModel::ringPercent(m_viewModel->investor().finalSimilarityScore()), holder);
    return holder;
}

// Lays out one wrapped row for each part the view model splits the short reason into.
// buildLeftColumn calls this only when there is at least one part.
QWidget *InvestorReviewCard::buildReasons()
{
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("reviewReasons"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setMaximumHeight(320);
    // Only the bar is hidden: reasons taller than the 320-pixel limit can still be scrolled with
    // the wheel.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());
    auto *list = new QWidget(area);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const QString reason = m_viewModel->investor().shortReason;
    const bool bullets = InvestorReviewCardViewModel::hasBullets(reason);
    for (const QString &part : InvestorReviewCardViewModel::reasons(reason)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (bullets) {
            auto *dot = new QLabel(list);
            dot->setFixedSize(4, 4);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(Palette::accentOrange().name()));
            row->addWidget(dot, 0, Qt::AlignTop);
            row->setAlignment(dot, Qt::AlignTop);
            dot->setContentsMargins(0, 6, 0, 0);
        }
        QLabel *text = TextStyle::label(part, 13, QFont::Normal, Palette::inkBlack(), list);
        text->setObjectName(QStringLiteral("reviewReason"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        rows->addLayout(row);
    }
    // The list is stretched to the height of the scroll area, so this takes up the spare space and
    // keeps a few short rows together at the top.
    rows->addStretch();
    area->setWidget(list);
    return area;
}

QWidget *InvestorReviewCard::buildLeftColumn()
{
    // A reference into the view model, not a copy; it is used only while the column is built.
    const Investor &investor = m_viewModel->investor();
    auto *left = new QWidget(this);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *header = new QVBoxLayout;
    header->setSpacing(16);
    header->addWidget(buildPhoto(), 0, Qt::AlignHCenter);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(6);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addStretch();
    QLabel *name = TextStyle::label(PersonName::shown(investor.name, investor.linkedInUrl), 18, QFont::DemiBold,
                                    Palette::inkBlack(), left);
    name->setObjectName(QStringLiteral("reviewName"));
    nameRow->addWidget(name);
    const std::optional<QUrl> link = WebLinks::linkFor(investor.linkedInUrl);
    // The button appears only when the address is not empty and also yields a usable link, so a
    // click has somewhere to go.
    if (!investor.linkedInUrl.isEmpty() && link) {
        QPushButton *linkButton = iconButton(QStringLiteral("linkedin-icon"), 14, Palette::accentOrange(), left);
        linkButton->setObjectName(QStringLiteral("reviewLinkedIn"));
        // The address is copied into the lambda because the local optional is gone by the time of
        // a click.
        connect(linkButton, &QPushButton::clicked, this, [url = *link] { WebLinks::open(url); });
        nameRow->addWidget(linkButton);
    }
    nameRow->addStretch();
    identity->addLayout(nameRow);
    QLabel *subtitle = TextStyle::label(InvestorReviewCardViewModel::subtitle(investor), 14, QFont::Normal, Palette::steelGray(), left);
    subtitle->setObjectName(QStringLiteral("reviewSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignHCenter);
    identity->addWidget(subtitle);
    if (!investor.location.isEmpty()) {
        QLabel *location = TextStyle::label(investor.location, 12, QFont::Normal, Palette::steelGray(), left);
        location->setObjectName(QStringLiteral("reviewLocation"));
        location->setAlignment(Qt::AlignHCenter);
        identity->addWidget(location);
    }
    header->addLayout(identity);
    column->addLayout(header);
    if (!InvestorReviewCardViewModel::reasons(investor.shortReason).isEmpty())
        column->addWidget(buildReasons());
    column->addStretch();
    return left;
}

// Creates the widgets that refreshMessages updates later and leaves the text, tab colours and
// visible page to it.
QWidget *InvestorReviewCard::buildRightColumn()
{
    auto *right = new QWidget(this);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    // The top margin of 24 plus these 36 pixels starts the heading 60 pixels below the column's
    // top.
    column->addSpacing(60 - 24);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel(right);
    icon->setPixmap(Icons::pixmap(QStringLiteral("message"), QSize(14, 14), Palette::accentOrange(), devicePixelRatioF()));
    header->addWidget(icon);
    header->addWidget(TextStyle::label(QStringLiteral("Personalized Messages"), 16, QFont::DemiBold, Palette::inkBlack(), right));
    header->addStretch();
    column->addLayout(header);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    for (int tab = 0; tab < InvestorReviewCardViewModel::tabTitles().size(); ++tab) {
        auto *button = new QPushButton(InvestorReviewCardViewModel::tabTitles()[tab], right);
        button->setObjectName(QStringLiteral("messageTab%1").arg(tab));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(TextStyle::font(13, QFont::Medium));
        // The loop index is cast straight to Tab, so the order of tabTitles() has to match the
        // values of that enum. refreshMessages relies on the same numbering when it compares
        // positions in m_tabs with selectedTab().
        connect(button, &QPushButton::clicked, this, [this, tab] { m_viewModel->selectTab(static_cast<InvestorReviewCardViewModel::Tab>(tab)); });
        tabs->addWidget(button, 1);
        m_tabs.append(button);
    }
    column->addLayout(tabs);

    auto *box = new QWidget(right);
    box->setMaximumHeight(320);
    auto *boxLayout = new QGridLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_messageBox = new QStackedWidget(box);
    auto *scroll = new QScrollArea(m_messageBox);
    scroll->setFrameShape(QFrame::NoFrame);
    // Ties the label's width to the visible area, so long messages wrap and scroll downwards
    // instead of running off sideways.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());
    m_message = TextStyle::label(QString(), 13, QFont::Normal, Palette::inkBlack(), scroll);
    m_message->setObjectName(QStringLiteral("reviewMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(m_message);
    m_editor = new QPlainTextEdit(m_messageBox);
    m_editor->setObjectName(QStringLiteral("reviewMessageEditor"));
    m_editor->setFont(TextStyle::font(13));
    // Every edit is passed on at once, so the view model already holds the current text when the
    // pencil button asks it to save.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_viewModel->setEditableMessage(m_editor->toPlainText()); });
    // The order matters: the scroll area becomes page 0, which refreshMessages fetches by that
    // index to show the read-only text.
    m_messageBox->addWidget(scroll);
    m_messageBox->addWidget(m_editor);
    boxLayout->addWidget(m_messageBox, 0, 0);
    m_editButton = iconButton(QStringLiteral("pencil"), 12, Palette::pureWhite(), box);
    m_editButton->setObjectName(QStringLiteral("reviewEditMessage"));
    m_editButton->setFixedSize(28, 28);
    m_editButton->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 102); border-radius: 14px; }"));
    // The click only tells the view model; the page and the icon change when its changed signal
    // reaches refreshMessages.
    connect(m_editButton, &QPushButton::clicked, m_viewModel, &InvestorReviewCardViewModel::toggleEditOrSave);
    // Shares grid cell 0, 0 with the message box so that it floats over the lower right corner. It
    // was created after the box, which puts it on top and keeps it clickable.
    boxLayout->addWidget(m_editButton, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    boxLayout->setAlignment(m_editButton, Qt::AlignRight | Qt::AlignBottom);
    column->addWidget(box);
    column->addStretch();
    return right;
}

QWidget *InvestorReviewCard::buildButtons()
{
    auto *row = new QWidget(this);
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(40, 0, 40, 20);
    buttons->setSpacing(20);
    buttons->addStretch();
    auto *decline = new PillButton(QStringLiteral("Decline"), cardButtonStyle(Palette::withOpacity(Palette::coolGray(), 0.8)), row);
    decline->setObjectName(QStringLiteral("reviewDecline"));
    decline->setFixedWidth(160);
    // The callback runs while the button is still emitting its click, so one that removes the card
    // should use deleteLater rather than delete it on the spot. The same holds for Approve.
    connect(decline, &QPushButton::clicked, this, [this] { m_onReject(); });
    auto *approve = new PillButton(QStringLiteral("Approve"), cardButtonStyle(Palette::accentOrange()), row);
    approve->setObjectName(QStringLiteral("reviewApprove"));
    approve->setFixedWidth(160);
    connect(approve, &QPushButton::clicked, this, [this] { m_onApprove(); });
    buttons->addWidget(decline);
    buttons->addWidget(approve);
    buttons->addStretch();
    return row;
}

// Shown only in the read-only label. The editor is filled from editableMessage() instead, so this
// hint does not turn into message text when editing starts.
QString InvestorReviewCard::noMessageText()
{
    return QStringLiteral("No message for this investor yet. Click the pencil to write one.");
}

// Brings the tabs, text, page and pencil in line with the view model. It can run at any time and
// any number of times, because it derives everything from the current state and leaves text being
// edited alone.
void InvestorReviewCard::refreshMessages()
{
    const int selected = m_viewModel->selectedTab();
    for (int tab = 0; tab < m_tabs.size(); ++tab) {
        const QColor colour = tab == selected ? Palette::accentOrange() : Palette::steelGray();
        // Unselected tabs keep a transparent underline of the same 2 pixels, so the tab labels do
        // not shift when the selection moves.
        m_tabs[tab]->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; border-bottom: 2px solid %2; padding: 8px; }")
                                       .arg(colour.name(), tab == selected ? Palette::accentOrange().name() : QStringLiteral("transparent")));
    }
    const bool editing = m_viewModel->isEditingMessage();
    const QString message = m_viewModel->messageShown();
    m_message->setText(message.isEmpty() ? noMessageText() : message);
    TextStyle::apply(m_message, 13, QFont::Normal, message.isEmpty() ? Palette::steelGray() : Palette::inkBlack());
    // The text is loaded only on the way into editing, while the editor is not yet the visible
    // page. Reloading it on later changes would throw the cursor back to the start and clear the
    // undo history in the middle of typing.
    if (editing && m_messageBox->currentWidget() != m_editor) {
        // Without the blocker, setPlainText would emit textChanged and send the text just read
        // straight back to the view model as if the user had typed it.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_viewModel->editableMessage());
    }
    // Has to come after the check above, which takes the page still showing as the sign of whether
    // editing has just begun.
    m_messageBox->setCurrentWidget(editing ? static_cast<QWidget *>(m_editor) : m_messageBox->widget(0));
    m_editButton->setIcon(Icons::named(editing ? QStringLiteral("checkmark") : QStringLiteral("pencil"), Palette::pureWhite()));
}

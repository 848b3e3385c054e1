#include "features/shortlist/ManualLinkedInEntryPopupView.h"

#include "models/Palette.h"
#include "services/session/HeldTyping.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFrame *manualEntryDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::paleGray().name()));
    return divider;
}

PillButton::Style manualEntryButtonStyle(bool enabled)
{
    PillButton::Style style = PillButton::primary();
    style.fill = enabled ? Palette::withOpacity(Palette::accentOrange(), 0.9) : Palette::coolGray();
    style.text = Palette::inkBlack();
    style.cornerRadius = 10;
    style.fontPixelSize = 15;
    style.height = 44;
    return style;
}

} // namespace

ManualLinkedInEntryPopupView::ManualLinkedInEntryPopupView(QWidget *host, InvestorsAdded onInvestorsAdded)
    : OverlayHost(host, Palette::scrim())
    , m_onInvestorsAdded(std::move(onInvestorsAdded))
{
    setObjectName(QStringLiteral("manualLinkedInEntryPopup"));
    auto *card = new CardFrame(nullptr, Palette::lightGray(), Palette::silverGray(), 16);
    card->setFixedSize(650, 550);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(32, 24, 32, 20);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(TextStyle::label(QStringLiteral("Add LinkedIn Links"), 20, QFont::DemiBold, Palette::inkBlack(), card));
    titles->addWidget(TextStyle::label(QStringLiteral("Add individual LinkedIn profile URLs to your processing queue"), 13, QFont::Normal,
                                       Palette::steelGray(), card));
    header->addLayout(titles);
    header->addStretch(1);
    auto *close = new QPushButton(card);
    close->setObjectName(QStringLiteral("manualEntryClose"));
    close->setFlat(true);
    close->setIcon(Icons::named(QStringLiteral("xmark.circle.fill"), Palette::steelGray()));
    close->setIconSize(QSize(20, 20));
    connect(close, &QPushButton::clicked, this, [this] { setPresented(false); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(manualEntryDivider(card));
    column->addWidget(inputBlock());
    column->addWidget(listBlock());
    column->addStretch(1);
    column->addWidget(manualEntryDivider(card));
    column->addWidget(footer());
    setCard(card);
    m_typing = new HeldTyping({.key = QStringLiteral("shortlist/linkedin-links"),
                               .caption = QStringLiteral("your LinkedIn links in “Add LinkedIn Links”, not added to the queue yet")},
                              [this](const QJsonValue &typed) { restoreTyping(typed.toObject()); }, [this] { clearTyping(); }, this);
    m_typing->bringBack();
    connect(m_field, &QLineEdit::textChanged, this, &ManualLinkedInEntryPopupView::holdTyping);
    refresh();
}

void ManualLinkedInEntryPopupView::holdTyping()
{
    QJsonObject typed;
    if (!m_field->text().trimmed().isEmpty())
        typed.insert(QStringLiteral("typed"), m_field->text());
    if (!m_entry.addedUrls().isEmpty())
        typed.insert(QStringLiteral("added"), QJsonArray::fromStringList(m_entry.addedUrls()));
    m_typing->hold(typed);
}

void ManualLinkedInEntryPopupView::restoreTyping(const QJsonObject &typed)
{
    m_entry.clearAll();
    for (const QJsonValue &link : typed.value(QStringLiteral("added")).toArray())
        m_entry.addUrl(link.toString());
    m_field->setText(typed.value(QStringLiteral("typed")).toString());
    refresh();
}

void ManualLinkedInEntryPopupView::clearTyping()
{
    m_entry.clearAll();
    m_urlValidationError.clear();
    m_field->clear();
    refresh();
}

QWidget *ManualLinkedInEntryPopupView::inputBlock()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(16);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *field = new QVBoxLayout;
    field->setSpacing(8);
    m_field = new QLineEdit(block);
    m_field->setObjectName(QStringLiteral("linkedInUrlField"));
    m_field->setPlaceholderText(QStringLiteral("Enter LinkedIn profile URL..."));
    m_field->setFixedHeight(44);
    connect(m_field, &QLineEdit::returnPressed, this, &ManualLinkedInEntryPopupView::addUrl);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_add->setEnabled(!m_field->text().trimmed().isEmpty());
        m_add->setStyle(manualEntryButtonStyle(m_add->isEnabled()));
    });
    field->addWidget(m_field);
    m_error = TextStyle::label(QString(), 11, QFont::Normal, Palette::systemRed(), block);
    m_error->setObjectName(QStringLiteral("linkedInUrlError"));
    m_error->setTextFormat(Qt::PlainText);
    // A refusal that says what to do instead runs longer than the field is wide.
    m_error->setWordWrap(true);
    m_error->setContentsMargins(4, 0, 4, 0);
    field->addWidget(m_error);
    row->addLayout(field, 1);
    m_add = new PillButton(QStringLiteral("Add"), manualEntryButtonStyle(false), block);
    m_add->setObjectName(QStringLiteral("addUrlButton"));
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &ManualLinkedInEntryPopupView::addUrl);
    row->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(row);
    auto *example = TextStyle::label(QStringLiteral("Example: https://www.linkedin.com/in/jane-doe or linkedin.com/in/john-smith"), 11, QFont::Normal,
                                     Palette::steelGray(), block);
    example->setTextFormat(Qt::PlainText);
    column->addWidget(example);
    return block;
}

QWidget *ManualLinkedInEntryPopupView::listBlock()
{
    m_listBlock = new QWidget;
    auto *outer = new QVBoxLayout(m_listBlock);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(manualEntryDivider(m_listBlock));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(32, 20, 32, 20);
    column->setSpacing(16);
    m_listHeading = TextStyle::label(QString(), 16, QFont::DemiBold, Palette::inkBlack(), m_listBlock);
    m_listHeading->setObjectName(QStringLiteral("addedLinksHeading"));
    column->addWidget(m_listHeading);
    m_listScroll = new QScrollArea(m_listBlock);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setWidgetResizable(true);
    auto *rows = new QWidget(m_listScroll);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(10);
    m_listScroll->setWidget(rows);
    column->addWidget(m_listScroll);
    outer->addLayout(column);
    return m_listBlock;
}

QWidget *ManualLinkedInEntryPopupView::footer()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(32, 20, 32, 20);
    row->setSpacing(16);
    PillButton::Style quiet = PillButton::secondary();
    quiet.cornerRadius = 10;
    quiet.fontPixelSize = 15;
    auto *cancel = new PillButton(QStringLiteral("Cancel"), quiet, footer);
    cancel->setObjectName(QStringLiteral("manualEntryCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { setPresented(false); });
    row->addWidget(cancel);
    row->addStretch(1);
    PillButton::Style destructive = quiet;
    destructive.fill = Palette::withOpacity(Palette::systemRed(), 0.08);
    destructive.text = Palette::withOpacity(Palette::systemRed(), 0.8);
    m_clearAll = new PillButton(QStringLiteral("Clear All"), destructive, footer);
    m_clearAll->setObjectName(QStringLiteral("clearAllButton"));
    connect(m_clearAll, &QPushButton::clicked, this, &ManualLinkedInEntryPopupView::clearAll);
    row->addWidget(m_clearAll);
    m_addToQueue = new PillButton(QString(), manualEntryButtonStyle(false), footer);
    m_addToQueue->setObjectName(QStringLiteral("addToQueueButton"));
    connect(m_addToQueue, &QPushButton::clicked, this, &ManualLinkedInEntryPopupView::addToQueue);
    row->addWidget(m_addToQueue);
    return footer;
}

void ManualLinkedInEntryPopupView::addUrl()
{
    m_urlValidationError = m_entry.addUrl(m_field->text());
    if (m_urlValidationError.isEmpty())
        m_field->clear();
    holdTyping();
    refresh();
}

void ManualLinkedInEntryPopupView::removeUrl(qsizetype index)
{
    m_entry.removeUrl(index);
    holdTyping();
    refresh();
}

void ManualLinkedInEntryPopupView::clearAll()
{
    m_entry.clearAll();
    holdTyping();
    refresh();
}

void ManualLinkedInEntryPopupView::addToQueue()
{
    if (m_entry.addedUrls().isEmpty())
        return;
    const QList<InvestorData> records = m_entry.records();
    if (m_onInvestorsAdded)
        m_onInvestorsAdded(records);
    m_typing->release();
    setPresented(false);
}

void ManualLinkedInEntryPopupView::refresh()
{
    m_error->setText(m_urlValidationError);
    m_error->setVisible(!m_urlValidationError.isEmpty());
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 16px; color: %3; }")
                               .arg(Palette::paleGray().name(),
                                    m_urlValidationError.isEmpty() ? Palette::paleGray().name()
                                                                   : Palette::withOpacity(Palette::systemRed(), 0.5).name(QColor::HexArgb),
                                    Palette::inkBlack().name()));
    const qsizetype count = m_entry.addedUrls().size();
    m_listBlock->setVisible(count > 0);
    m_clearAll->setVisible(count > 0);
    m_listHeading->setText(QStringLiteral("Added LinkedIn Profiles (%1)").arg(count));
    m_addToQueue->setText(QStringLiteral("Add to Queue (%1)").arg(count));
    m_addToQueue->setEnabled(count > 0);
    m_addToQueue->setStyle(manualEntryButtonStyle(count > 0));
    // A row's own remove button may be what called this: rows go once control returns.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    for (qsizetype index = 0; index < count; ++index) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("addedLinkRow"));
        row->setStyleSheet(QStringLiteral("QWidget#addedLinkRow { background: %1; border-radius: 8px; }").arg(Palette::lightGray().name()));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(12);
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(QStringLiteral("linkedin-icon"), QSize(16, 16), Palette::accentOrange()));
        line->addWidget(icon);
        auto *text = TextStyle::label(m_entry.addedUrls().at(index), 14, QFont::Normal, Palette::inkBlack(), row);
        text->setTextFormat(Qt::PlainText);
        line->addWidget(text, 1);
        auto *remove = new QPushButton(row);
        remove->setObjectName(QStringLiteral("removeLinkButton"));
        remove->setFlat(true);
        remove->setIcon(Icons::named(QStringLiteral("trash"), Palette::withOpacity(Palette::systemRed(), 0.7)));
        remove->setIconSize(QSize(12, 12));
        connect(remove, &QPushButton::clicked, this, [this, index] { removeUrl(index); });
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
    // As tall as the rows, up to 180 points; more rows scroll.
    m_listScroll->setFixedHeight(std::min<int>(180, static_cast<int>(count) * 48 + 8));
}

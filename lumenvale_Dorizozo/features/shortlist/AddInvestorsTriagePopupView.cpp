/*
 * Builds a card with two large option buttons and a Cancel button and hands it to OverlayHost.
 * Clicking an option runs the callback given to the constructor and does nothing else to the
 * popup, while Cancel calls setPresented(false). The upload option can later be switched off and
 * on, for which the constructor keeps pointers to that button and to its description label.
 */
#include "features/shortlist/AddInvestorsTriagePopupView.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One option: the whole grey card is the button.
QPushButton *triageOption(const QString &name, const QString &symbol, const QString &title, const QString &description, QWidget *parent)
{
    auto *option = new QPushButton(parent);
    option->setObjectName(name);
    option->setFlat(true);
    option->setCursor(Qt::PointingHandCursor);
    // The selector carries the object name, as in QPushButton#uploadCsvOption, so the rule applies
    // to this button and not to the labels inside it.
    option->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                              .arg(name, Palette::paleGray().name(), Palette::silverGray().name()));
    auto *row = new QHBoxLayout(option);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    auto *icon = new QLabel(option);
    icon->setPixmap(Icons::pixmap(symbol, QSize(24, 24), Palette::accentOrange()));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(TextStyle::label(title, 16, QFont::DemiBold, Palette::inkBlack(), option));
    QLabel *explanation = TextStyle::label(description, 14, QFont::Normal, Palette::steelGray(), option);
    // The constructor looks the upload label up again by this derived name: "uploadCsvOption"
    // becomes "uploadCsvOptionDescription". The suffix must stay the same in both places, or the
    // lookup yields null and setUploadAvailable() dereferences it.
    explanation->setObjectName(name + QStringLiteral("Description"));
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    // The stretch of 1 gives the texts all spare width, which pushes the chevron to the right
    // edge.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(option);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), QSize(14, 14), Palette::steelGray()));
    row->addWidget(chevron);
    // The labels cover much of the button and would otherwise be the widgets under the mouse; with
    // this attribute the press reaches the button behind them.
    for (QLabel *label : option->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton takes its size hint from its own text and icon, both unset here, and not from
    // a layout placed inside it, so the height the row needs is set by hand.
    option->setMinimumHeight(row->sizeHint().height());
    return option;
}

} // namespace

AddInvestorsTriagePopupView::AddInvestorsTriagePopupView(QWidget *host, std::function<void()> onUploadCSV, std::function<void()> onAddLinkedInLinks)
    : OverlayHost(host, Palette::scrim())
{
    setObjectName(QStringLiteral("addInvestorsTriagePopup"));
    auto *card = new CardFrame(nullptr, Palette::lightGray(), Palette::silverGray(), 16);
    card->setFixedWidth(500);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(TextStyle::label(QStringLiteral("Add Investors"), 20, QFont::DemiBold, Palette::inkBlack(), card), 0, Qt::AlignHCenter);
    auto *subtitle = TextStyle::label(QStringLiteral("Choose how you'd like to add investors to your list"), 13, QFont::Normal, Palette::steelGray(), card);
    subtitle->setAlignment(Qt::AlignCenter);
    titles->addWidget(subtitle);
    column->addLayout(titles);
    auto *options = new QVBoxLayout;
    options->setSpacing(16);
    QPushButton *upload = triageOption(QStringLiteral("uploadCsvOption"), QStringLiteral("doc.text.fill"), QStringLiteral("Upload CSV File"),
                                       uploadDescription, card);
    m_upload = upload;
    m_uploadDescription = upload->findChild<QLabel *>(QStringLiteral("uploadCsvOptionDescription"));
    QPushButton *links = triageOption(QStringLiteral("addLinkedInLinksOption"), QStringLiteral("link.circle.fill"), QStringLiteral("Add LinkedIn Links"),
                                      QStringLiteral("Manually add individual LinkedIn profile URLs"), card);
    options->addWidget(upload);
    options->addWidget(links);
    column->addLayout(options);
    PillButton::Style quiet = PillButton::secondary();
    quiet.text = Palette::steelGray();
    quiet.fontPixelSize = 14;
    quiet.height = 36;
    auto *cancel = new PillButton(QStringLiteral("Cancel"), quiet, card);
    cancel->setObjectName(QStringLiteral("triageCancel"));
    cancel->setMinimumWidth(120);
    column->addSpacing(8);
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    setCard(card);
    // Both callbacks are invoked unchecked, and calling an empty std::function throws
    // std::bad_function_call, so the caller has to pass two that are set.
    connect(upload, &QPushButton::clicked, this, [onUploadCSV] { onUploadCSV(); });
    connect(links, &QPushButton::clicked, this, [onAddLinkedInLinks] { onAddLinkedInLinks(); });
    connect(cancel, &QPushButton::clicked, this, [this] { setPresented(false); });
}

void AddInvestorsTriagePopupView::setUploadAvailable(bool available)
{
    // A disabled button emits no clicked signal, so onUploadCSV cannot run from here until the
    // option is enabled again.
    m_upload->setEnabled(available);
    m_upload->setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_uploadDescription->setText(available ? uploadDescription : importUnderWayDescription);
}

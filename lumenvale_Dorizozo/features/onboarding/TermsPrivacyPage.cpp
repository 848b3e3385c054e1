/*
 * Lays out two read-only documents with an acceptance row each, and shows the model's completion
 * error beneath them. A click on a row calls a toggle of the model, and the model's changed signal
 * leads to refresh(), which copies both flags and the error text back into the widgets. The
 * model's flags are the ones that count; a row's checked state is a copy of them. Both columns
 * must be built before the connections are made, because documentColumn() fills the row pointers.
 */
#include "features/onboarding/TermsPrivacyPage.h"

#include "features/onboarding/OnboardingDocuments.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// A whole acceptance row: the box and its sentence, one click target.
class AcceptanceRow : public QAbstractButton
{
public:
    AcceptanceRow(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::font(14));
    }

    // Box, gap, text and 2 spare pixels: a text 250 wide gives 24 + 12 + 250 + 2 = 288. The spare
    // pixels cover the box's start at 1 and leave one at the right end.
    QSize sizeHint() const override { return {24 + 12 + fontMetrics().horizontalAdvance(text()) + 2, 28}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred in height: a row of 28 puts the box at 2, a row of 40 puts it at 8.
        const QRectF box(1, (height() - 24) / 2.0, 24, 24);
        painter.setBrush(Palette::lightGray());
        painter.setPen(QPen(isChecked() ? Palette::accentOrange() : Palette::steelGray(), 2));
        // Drawn 1 pixel in, so the 2-pixel pen stays within the 24-pixel box. The tick below is
        // inset by 5 and gets 14 by 14 pixels.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
        if (isChecked())
            Icons::named(QStringLiteral("checkmark"), Palette::accentOrange()).paint(&painter, box.adjusted(5, 5, -5, -5).toRect());
        painter.setPen(Palette::inkBlack());
        painter.drawText(QRectF(box.right() + 12, 0, width() - box.right() - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

TermsPrivacyPage::TermsPrivacyPage(OnboardingViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_error(TextStyle::label(QString(), 14, QFont::Medium, Palette::systemRed(), this))
{
    setObjectName(QStringLiteral("termsPrivacyPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 40);
    column->setSpacing(24);
    QLabel *title = TextStyle::label(QStringLiteral("Terms & Privacy"), 28, QFont::Bold, Palette::inkBlack(), this);
    title->setAlignment(Qt::AlignCenter);
    QLabel *subtitle = TextStyle::label(QStringLiteral("Please review our terms and privacy policy before proceeding"), 16, QFont::Normal, Palette::steelGray(), this);
    subtitle->setAlignment(Qt::AlignCenter);
    auto *header = new QVBoxLayout;
    header->setSpacing(16);
    header->addWidget(title);
    header->addWidget(subtitle);
    column->addLayout(header);

    auto *documents = new QHBoxLayout;
    documents->setContentsMargins(40, 0, 40, 0);
    documents->setSpacing(24);
    // Equal stretch factors share the width between the two documents.
    documents->addWidget(documentColumn(QStringLiteral("Terms of Service"), OnboardingDocuments::termsOfService(),
                                        QStringLiteral("I have read and agree to the Terms of Service"), QStringLiteral("terms")), 1);
    documents->addWidget(documentColumn(QStringLiteral("Privacy Policy"), OnboardingDocuments::privacyPolicy(OnboardingDocuments::privacyContactFromSettings()),
                                        QStringLiteral("I have read and agree to the Privacy Policy"), QStringLiteral("privacy")), 1);
    column->addLayout(documents);

    m_error->setObjectName(QStringLiteral("completionError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch(1);

    // Connected to clicked and not to toggled: setChecked() in refresh() emits toggled but not
    // clicked, so copying the model's flags into the rows does not call the toggles again.
    connect(m_termsBox, &QAbstractButton::clicked, model, &OnboardingViewModel::toggleTermsAccepted);
    connect(m_privacyBox, &QAbstractButton::clicked, model, &OnboardingViewModel::togglePrivacyAccepted);
    connect(model, &OnboardingViewModel::changed, this, &TermsPrivacyPage::refresh);
    refresh();
}

// The name does two jobs: it begins the object names ("terms" gives "termsDocument" and
// "termsAcceptanceRow") and it picks the member that keeps the row. "terms" goes to m_termsBox,
// any other name to m_privacyBox.
QWidget *TermsPrivacyPage::documentColumn(const QString &heading, const QString &text, const QString &acceptance, const QString &name)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QLabel *headingLabel = TextStyle::label(heading, 18, QFont::DemiBold, Palette::inkBlack(), box);
    headingLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(headingLabel);
    auto *document = new QPlainTextEdit(text, box);
    document->setObjectName(name + QStringLiteral("Document"));
    document->setReadOnly(true);
    document->setFixedHeight(340);
    document->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 12px; font-size: 14px; }")
                                .arg(Palette::lightGray().name(), Palette::steelGray().name(), Palette::silverGray().name()));
    layout->addWidget(document);
    auto *row = new AcceptanceRow(acceptance, box);
    row->setObjectName(name + QStringLiteral("AcceptanceRow"));
    layout->addWidget(row, 0, Qt::AlignHCenter);
    (name == QStringLiteral("terms") ? m_termsBox : m_privacyBox) = row;
    return box;
}

void TermsPrivacyPage::refresh()
{
    // A checkable button has already flipped itself when clicked is emitted. Setting it from the
    // model makes the row agree with the model again, and does nothing when they agree already.
    m_termsBox->setChecked(m_model->termsAccepted());
    m_privacyBox->setChecked(m_model->privacyAccepted());
    m_error->setText(m_model->completionError());
    // A hidden label takes no room in the column, so an empty error leaves no gap.
    m_error->setVisible(!m_model->completionError().isEmpty());
}

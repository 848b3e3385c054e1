/*
 * Builds the feedback form and keeps it in step with its view model. Input travels one way:
 * buttons, stars and the text box call the model's setters, the model emits changed, and refresh
 * redraws the controls from the model's values. Submitting awaits the model; a stored row leads to
 * a delayed request to close, while a failure comes back through changed as an alert. The
 * constructor must create the controls before its first refresh, which uses them without null
 * checks.
 */
#include "features/settings/FeedbackView.h"

#include "features/settings/FeedbackViewModel.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// These strings are the values stored in the row as well as the source of the button captions.
// Their order matters too: refresh matches button and type by index.
const QStringList &FeedbackView::feedbackTypes()
{
    static const QStringList types{QStringLiteral("feature"), QStringLiteral("bug"), QStringLiteral("general")};
    return types;
}

// The callback must not be empty, since the close button calls it unchecked.
FeedbackView::FeedbackView(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , TypingSheetGuard(this, FeedbackViewModel::typingPlace())
    , m_viewModel(new FeedbackViewModel(this))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("feedbackView"));
    setFixedSize(500, 700);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(this, Palette::pureWhite(), colorFromHex(QStringLiteral("D1D5DB")), 20);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // buildBody also creates the type buttons, the stars and the text box that refresh works on.
    scroll->setWidget(buildBody());
    column->addWidget(scroll, 1);
    column->addSpacing(1);
    m_submit = new QPushButton(card);
    m_submit->setObjectName(QStringLiteral("submitFeedbackButton"));
    m_submit->setFixedHeight(50);
    m_submit->setFont(TextStyle::font(16, QFont::Medium));
    // In a dialog, push buttons are auto-default and Enter could trigger one; switching this off
    // here and on the type buttons leaves sending to a deliberate press.
    m_submit->setAutoDefault(false);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; border-radius: 20px;"
                                           " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E4865E, stop:1 #D97550); }"));
    connect(m_submit, &QPushButton::clicked, this, &FeedbackView::submit);
    column->addWidget(m_submit);

    // The thank-you card sits centred on a veil over the whole form, so that it reads as the
    // form's answer and not as a card dropped over its fields.
    m_thanks = new QWidget(this);
    m_thanks->setObjectName(QStringLiteral("feedbackThanks"));
    // A plain QWidget used as a named panel needs this attribute to paint the background from its
    // style sheet.
    m_thanks->setAttribute(Qt::WA_StyledBackground);
    m_thanks->setStyleSheet(QStringLiteral("#feedbackThanks { background: rgba(255, 255, 255, 0.85); }"));
    auto *veil = new QVBoxLayout(m_thanks);
    auto *thanksCard = new CardFrame(m_thanks, colorFromHex(QStringLiteral("F4F4F4")), Qt::transparent, 20);
    auto *thanksColumn = new QVBoxLayout(thanksCard);
    thanksColumn->setContentsMargins(32, 32, 32, 32);
    thanksColumn->setSpacing(16);
    auto *check = new QLabel(thanksCard);
    check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), {48, 48}, Palette::accentOrange(), devicePixelRatioF()));
    thanksColumn->addWidget(check, 0, Qt::AlignHCenter);
    thanksColumn->addWidget(TextStyle::label(QStringLiteral("Thank you for your feedback"), 16, QFont::Medium, colorFromHex(QStringLiteral("111827")), thanksCard));
    veil->addWidget(thanksCard, 0, Qt::AlignCenter);
    m_thanks->setGeometry(rect());

    // Connected before the first refresh, which then brings in what the model already holds, such
    // as text kept from an earlier form.
    connect(m_viewModel, &FeedbackViewModel::changed, this, &FeedbackView::refresh);
    refresh();
}

QWidget *FeedbackView::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("feedbackHeader"));
    header->setStyleSheet(QStringLiteral("#feedbackHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(228,134,94,0.15), stop:1 #F4F4F4);"
                                         " border-top-left-radius: 20px; border-top-right-radius: 20px; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(32, 32, 32, 32);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(TextStyle::label(QStringLiteral("Share Your Feedback"), 32, QFont::Light, colorFromHex(QStringLiteral("111827")), header));
    titles->addWidget(TextStyle::label(QStringLiteral("Help us improve your experience"), 16, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), header));
    row->addLayout(titles, 1);
    row->addSpacing(40);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("feedbackCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(Icons::named(QStringLiteral("xmark"), colorFromHex(QStringLiteral("6B7280"))));
    close->setIconSize({16, 16});
    // Calls the owner's callback and not dismissRequested, which is kept for the close after a
    // stored submission.
    connect(close, &QToolButton::clicked, this, [this] { m_onClose(); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Puts an upper-case heading above the control and takes the control over through the layout. The
// returned section has no parent until the caller adds it.
QWidget *FeedbackView::sectionColumn(const QString &heading, QWidget *control)
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(TextStyle::label(heading.toUpper(), 14, QFont::Medium, colorFromHex(QStringLiteral("6B7280")), section));
    layout->addWidget(control);
    return section;
}

QWidget *FeedbackView::buildBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(40);

    auto *types = new QWidget;
    auto *typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(16);
    for (const QString &type : feedbackTypes()) {
        // Only the first letter is raised for the caption, "bug" giving "Bug"; the lambda below
        // sends the unchanged type to the model.
        auto *button = new QPushButton(type.left(1).toUpper() + type.mid(1), types);
        button->setObjectName(QStringLiteral("feedbackType_%1").arg(type));
        button->setFixedHeight(36);
        button->setFont(TextStyle::font(14, QFont::Medium));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, m_viewModel, [this, type] { m_viewModel->setFeedbackType(type); });
        typeRow->addWidget(button, 1);
        m_typeButtons.append(button);
    }
    layout->addWidget(sectionColumn(QStringLiteral("Type"), types));

    auto *stars = new QWidget;
    auto *starRow = new QHBoxLayout(stars);
    starRow->setContentsMargins(0, 0, 0, 0);
    starRow->setSpacing(24);
    starRow->addStretch(1);
    // Stars count from 1 to 5 while the list counts from 0, so the star for rating 4 sits at index
    // 3.
    for (int star = 1; star <= 5; ++star) {
        auto *button = new QToolButton(stars);
        button->setObjectName(QStringLiteral("feedbackStar_%1").arg(star));
        button->setAutoRaise(true);
        button->setIconSize({24, 24});
        connect(button, &QToolButton::clicked, m_viewModel, [this, star] { m_viewModel->setRating(star); });
        starRow->addWidget(button);
        m_stars.append(button);
    }
    starRow->addStretch(1);
    layout->addWidget(sectionColumn(QStringLiteral("Rating"), stars));

    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("feedbackText"));
    m_text->setFixedHeight(120);
    m_text->setFont(TextStyle::font(16));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #111827; background: #F4F4F4; border: 1px solid #D1D5DB; border-radius: 12px; padding: 16px; }"));
    // Each edit goes straight to the model, whose changed signal runs refresh while the editor is
    // still reporting the edit.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_viewModel->setFeedbackText(m_text->toPlainText()); });
    layout->addWidget(sectionColumn(QStringLiteral("Your thoughts"), m_text));
    layout->addStretch(1);
    return body;
}

// Redraws every control from the model and is run on each change, so it must be harmless to
// repeat. It makes no decision of its own beyond opening the alert.
void FeedbackView::refresh()
{
    for (int index = 0; index < m_typeButtons.size(); ++index) {
        const bool selected = feedbackTypes().at(index) == m_viewModel->feedbackType();
        m_typeButtons[index]->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid #D1D5DB; border-radius: 18px; }")
                                                .arg(selected ? QStringLiteral("#111827") : QStringLiteral("#6B7280"),
                                                     selected ? QStringLiteral("rgba(228,134,94,0.1)") : QStringLiteral("transparent")));
    }
    for (int index = 0; index < m_stars.size(); ++index) {
        // With a rating of 3, indexes 0, 1 and 2 give 1, 2 and 3 and are filled; indexes 3 and 4
        // stay outlined.
        const bool filled = index + 1 <= m_viewModel->rating();
        m_stars[index]->setIcon(Icons::named(filled ? QStringLiteral("star.fill") : QStringLiteral("star"),
                                             filled ? Palette::accentOrange() : colorFromHex(QStringLiteral("D1D5DB"))));
    }
    // Writing only a differing text matters: setPlainText resets the cursor and the undo history,
    // which would disturb typing on every keystroke. When the model clears or restores the text,
    // the resulting textChanged hands back the same text and the setter stops there.
    if (m_text->toPlainText() != m_viewModel->feedbackText())
        m_text->setPlainText(m_viewModel->feedbackText());
    m_submit->setEnabled(!m_viewModel->isLoading());
    m_submit->setText(m_viewModel->isLoading() ? QStringLiteral("Submitting...") : QStringLiteral("Submit Feedback"));
    m_thanks->setVisible(m_viewModel->showSuccess());
    // Keeps the veil above the card, its sibling, so that it covers the fields while visible.
    m_thanks->raise();
    // The flag stays up while the alert is open and other changes may refresh the form meanwhile;
    // the pointer test prevents a second alert.
    if (m_viewModel->showError() && !m_errorAlert) {
        m_errorAlert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Error"), m_viewModel->errorMessage(), QMessageBox::NoButton, this);
        m_errorAlert->setObjectName(QStringLiteral("feedbackErrorAlert"));
        m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
        m_errorAlert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
        // The box deletes itself on close, so the pointer is cleared here for the next failure to
        // open a new one. Lowering the flag in the model is as necessary, or the next refresh
        // would show the old message again.
        connect(m_errorAlert, &QMessageBox::finished, this, [this] {
            m_errorAlert = nullptr;
            m_viewModel->setShowError(false);
        });
        // open returns at once, unlike exec, so refresh does not block inside the model's signal.
        m_errorAlert->open();
    }
}

QCoro::Task<> FeedbackView::submit()
{
    // The button is disabled while loading, but this method is public and can be called without
    // it; a second call during a request ends here and sends no second row.
    if (m_viewModel->isLoading())
        co_return;
    // The form may be destroyed while the request is pending. The guarded pointer is a local of
    // the coroutine, so it can be tested after the wait without touching the form.
    QPointer<FeedbackView> self(this);
    const bool stored = co_await m_viewModel->submitFeedback();
    if (!self || !stored)
        co_return;
    // Both this delay and the model's thank-you time pass through DelayScale. Unscaled, 1500 ms is
    // shorter than the model's 2000 ms, so the close is requested while the card still shows. With
    // the form as context, nothing fires if it is gone by then.
    QTimer::singleShot(DelayScale::scaledMs(closeDelayMs), this, &FeedbackView::dismissRequested);
}

void FeedbackView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_thanks->setGeometry(rect());
}

/*
 * Builds the deck column and the card of questions, and keeps both in step with the onboarding
 * model. question() records each input with its box, its hint and a function that reads the answer
 * from the model. refresh() walks these records to copy texts, show hints and colour outlines;
 * showFirstUnanswered() walks them after a failed validation to scroll to the first gap. Typing
 * goes the other way, from a field's text signal to a setter of the model. Both columns must exist
 * before the first refresh(), which uses their widgets.
 */
#include "features/onboarding/VentureQuestionsPage.h"

#include "features/onboarding/IndustryCategoryButton.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/onboarding/PitchDeckUploaderView.h"
#include "models/Palette.h"
#include "ui/TextStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A hint that goes when its answer is given leaves its room, so that nothing below it moves up
// under the pointer on its way to the next field.
void keepRoomWhenHidden(QWidget *hint)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
    QSizePolicy policy = hint->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    hint->setSizePolicy(policy);
}

// The selector both opens the rule and picks the padding: "QLineEdit" gets 11px, anything else
// 4px, since the text inside a QPlainTextEdit has a document margin of its own. An error changes
// only the border colour.
QString questionInputStyle(const QString &selector, bool isError)
{
    return QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 8px; padding: %5; font-size: 14px; }")
        .arg(selector, Palette::lightGray().name(), Palette::inkBlack().name(),
             isError ? Palette::systemRed().name() : Palette::silverGray().name(), selector.startsWith(QLatin1String("QLineEdit")) ? QStringLiteral("11px") : QStringLiteral("4px"));
}

} // namespace

VentureQuestionsPage::VentureQuestionsPage(OnboardingViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ventureQuestionsPage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 24, 40, 24);
    row->setSpacing(0);
    row->addWidget(buildDeckColumn());
    // The deck column has a fixed width, so the card takes all the width that is left.
    row->addWidget(buildFormCard(), 1);
    connect(model, &OnboardingViewModel::changed, this, &VentureQuestionsPage::refresh);
    connect(model, &OnboardingViewModel::validationFailed, this, &VentureQuestionsPage::showFirstUnanswered);
    // Shows the answers the model holds already and gives the inputs their first outline, as none
    // of them has the "isError" property yet.
    refresh();
}

QWidget *VentureQuestionsPage::buildDeckColumn()
{
    auto *column = new QWidget(this);
    // 400 for the content and a margin of 40 on each side, 480 in all. The margins set below must
    // match this sum.
    column->setFixedWidth(400 + 2 * 40);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(40);
    layout->addStretch(1);
    QLabel *heading = TextStyle::label(QStringLiteral("Tell us about your venture."), 21, QFont::Bold, Palette::inkBlack(), column);
    layout->addWidget(heading);
    auto *block = new QVBoxLayout;
    block->setSpacing(20);
    block->addWidget(TextStyle::label(QStringLiteral("Upload your Pitch Deck"), 16, QFont::DemiBold, Palette::inkBlack(), column));
    QLabel *subtitle = TextStyle::label(QStringLiteral("This helps our AI to find the best investor matches for you."), 13, QFont::Normal, Palette::steelGray(), column);
    subtitle->setWordWrap(true);
    block->addWidget(subtitle);
    block->addWidget(new PitchDeckUploaderView(m_model, column));
    m_deckHint = TextStyle::label(QStringLiteral("Pitch deck is required"), 12, QFont::Normal, Palette::systemRed(), column);
    m_deckHint->setObjectName(QStringLiteral("pitchDeckHint"));
    keepRoomWhenHidden(m_deckHint);
    block->addWidget(m_deckHint);
    layout->addLayout(block);
    layout->addStretch(1);
    return column;
}

QLineEdit *VentureQuestionsPage::textField(const QString &objectName, const QString &placeholder, const QString &text,
                                           void (OnboardingViewModel::*setter)(const QString &))
{
    auto *field = new QLineEdit(text, this);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    // Connected after the constructor has put in the starting text, so filling the field does not
    // call the setter. A later setText() from refresh() does call it, with the text the model just
    // gave.
    connect(field, &QLineEdit::textChanged, m_model, setter);
    return field;
}

// The input needs its object name before it comes here, because the hint's name is made from it:
// "firstNameField" gives "firstNameFieldHint". The function must read from the model and not from
// the input, since refresh() compares the two.
QWidget *VentureQuestionsPage::question(const QString &label, QWidget *input, const QString &hint, std::function<QString()> value)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(TextStyle::label(label, 14, QFont::Normal, Palette::inkBlack(), box));
    layout->addWidget(input);
    QLabel *hintLabel = TextStyle::label(hint, 12, QFont::Normal, Palette::systemRed(), box);
    hintLabel->setObjectName(input->objectName() + QStringLiteral("Hint"));
    keepRoomWhenHidden(hintLabel);
    layout->addWidget(hintLabel);
    // The order of these records is the order in which showFirstUnanswered() searches, so the
    // questions must be created from top to bottom.
    m_questions.append({box, input, hintLabel, std::move(value)});
    return box;
}

QWidget *VentureQuestionsPage::buildFormCard()
{
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("ventureFormCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the outline off the widgets inside the card. HexArgb carries the 0.6
    // opacity into the style sheet; the plain name() would drop it.
    card->setStyleSheet(QStringLiteral("#ventureFormCard { background: %1; border: 1px solid %2; border-radius: 24px; }")
                            .arg(Palette::withOpacity(Palette::lightGray(), 0.6).name(QColor::HexArgb), Palette::silverGray().name()));
    auto *cardLayout = new QVBoxLayout(card);
    // Inside the outline and clear of the rounded corners, so the scrolling questions never cross them.
    cardLayout->setContentsMargins(1, 16, 1, 16);
    m_formScroll = new QScrollArea(card);
    m_formScroll->setObjectName(QStringLiteral("ventureFormScroll"));
    m_formScroll->setFrameShape(QFrame::NoFrame);
    // The questions take the width of the viewport, so only their height can call for scrolling.
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the scroll area and its content would paint their own background over the
    // card's.
    m_formScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#ventureFormQuestions { background: transparent; }"));
    // Made without a parent, as setWidget() below hands it to the scroll area, which then owns it.
    auto *questions = new QWidget;
    questions->setObjectName(QStringLiteral("ventureFormQuestions"));
    auto *layout = new QVBoxLayout(questions);
    // Together with the card's own margins this makes 40 on every side: 1 + 39 across and 16 + 24
    // down.
    layout->setContentsMargins(39, 24, 39, 24);
    layout->setSpacing(24);
    OnboardingViewModel *model = m_model;

    auto *names = new QHBoxLayout;
    names->setSpacing(16);
    names->addWidget(question(QStringLiteral("First name"), textField(QStringLiteral("firstNameField"), QStringLiteral("John"), model->firstName(), &OnboardingViewModel::setFirstName),
                              QStringLiteral("First name is required"), [model] { return model->firstName(); }), 1);
    names->addWidget(question(QStringLiteral("Last name"), textField(QStringLiteral("lastNameField"), QStringLiteral("Doe"), model->lastName(), &OnboardingViewModel::setLastName),
                              QStringLiteral("Last name is required"), [model] { return model->lastName(); }), 1);
    layout->addLayout(names);
    layout->addWidget(question(QStringLiteral("What is your company name?"),
                               textField(QStringLiteral("companyNameField"), QStringLiteral("Short company name"), model->companyName(), &OnboardingViewModel::setCompanyName),
                               QStringLiteral("Company name is required"), [model] { return model->companyName(); }));
    layout->addWidget(question(QStringLiteral("What industry are you in?"), new IndustryCategoryButton(QStringLiteral("Industry"), model, this),
                               QStringLiteral("Industry is required"), [model] { return model->profile().industry; }));
    layout->addWidget(question(QStringLiteral("Where is your company located?"),
                               textField(QStringLiteral("companyLocationField"), QStringLiteral("City, Country"), model->companyLocation(), &OnboardingViewModel::setCompanyLocation),
                               QStringLiteral("Company location is required"), [model] { return model->companyLocation(); }));

    m_description = new QPlainTextEdit(model->companyDescription(), this);
    m_description->setObjectName(QStringLiteral("companyDescriptionField"));
    m_description->setFixedHeight(72);
    // This signal carries no text, unlike that of QLineEdit, so textField() cannot serve here and
    // the lambda reads the text itself.
    connect(m_description, &QPlainTextEdit::textChanged, model, [this] { m_model->setCompanyDescription(m_description->toPlainText()); });
    // The hint text is a label lying on the editor. It lets the mouse through, so a click on it
    // still lands in the editor, and refresh() shows it only while the model's description is
    // empty.
    m_descriptionPlaceholder = TextStyle::label(QStringLiteral("Enter description"), 14, QFont::Normal, Palette::steelGray(), m_description);
    m_descriptionPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_descriptionPlaceholder->move(10, 8);
    layout->addWidget(question(QStringLiteral("Describe your company briefly"), m_description, QStringLiteral("Company description is required"),
                               [model] { return model->companyDescription(); }));
    layout->addStretch(1);
    m_formScroll->setWidget(questions);
    cardLayout->addWidget(m_formScroll);
    return card;
}

void VentureQuestionsPage::refresh()
{
    for (const Question &entry : std::as_const(m_questions)) {
        // Answers the model holds already (going back and forth) show in their fields.
        if (auto *field = qobject_cast<QLineEdit *>(entry.input); field && field->text() != entry.value())
            field->setText(entry.value());
        // The model decides from the answer whether an error is due, so the hint and the outline
        // come from the same result and cannot disagree.
        const bool showError = m_model->shouldShowError(entry.value());
        entry.hint->setVisible(showError);
        // Restyled only when the outline changes, not on every keystroke.
        if (entry.input->property("isError") == QVariant(showError))
            continue;
        // The property remembers the outline last applied. It must change together with the style,
        // or the comparison above would skip a needed restyle.
        entry.input->setProperty("isError", showError);
        if (qobject_cast<QLineEdit *>(entry.input))
            entry.input->setStyleSheet(questionInputStyle(QStringLiteral("QLineEdit"), showError));
        else if (qobject_cast<QPlainTextEdit *>(entry.input))
            entry.input->setStyleSheet(questionInputStyle(QStringLiteral("QPlainTextEdit"), showError));
        else if (auto *industry = qobject_cast<IndustryCategoryButton *>(entry.input))
            industry->setError(showError);
    }
    // The loop above copies text into QLineEdit inputs only, so the description is handled here.
    // The comparison matters: setPlainText() resets the cursor and the undo history and emits
    // textChanged again, which would disturb typing.
    if (m_description->toPlainText() != m_model->companyDescription())
        m_description->setPlainText(m_model->companyDescription());
    m_deckHint->setVisible(m_model->shouldShowPitchDeckError());
    m_descriptionPlaceholder->setVisible(m_model->companyDescription().isEmpty());
    // The label was placed with move() and belongs to no layout, so nothing else fits its size to
    // its text.
    m_descriptionPlaceholder->adjustSize();
}

void VentureQuestionsPage::showFirstUnanswered()
{
    for (const Question &entry : std::as_const(m_questions)) {
        if (!m_model->shouldShowError(entry.value()))
            continue;
        // The hints have just appeared: their questions grow, and the scrolled column with them,
        // before the place of the question is known.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The box and not the input is asked for, so that the question's label and hint come into
        // view with the field.
        m_formScroll->ensureWidgetVisible(entry.box, 0, 0);
        // Only the first gap is scrolled to. When every question is answered and just the deck is
        // missing, the loop ends without scrolling.
        return;
    }
}

#include "features/profile/store/ChangedElsewhereQuestion.h"

#include "ui/QuestionBox.h"

#include <algorithm>

namespace {

QCoro::Task<ProfileDocument::ConflictChoice> askAboutParts(QPointer<QWidget> parent, QStringList parts)
{
    QuestionBox::Question question;
    question.objectName = QStringLiteral("changedElsewhereQuestion");
    question.title = QStringLiteral("Changed Elsewhere Too");
    question.text = QStringLiteral("%1 %2 changed and saved elsewhere while you were editing here. Which version do you want to keep?")
                        .arg(ChangedElsewhereQuestion::listed(parts), parts.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    question.buttons = {{QStringLiteral("Keep My Changes"), QMessageBox::AcceptRole, QStringLiteral("keepMyChangesButton")},
                        {QStringLiteral("Keep the Saved Version"), QMessageBox::DestructiveRole, QStringLiteral("keepSavedVersionButton")},
                        {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("changedElsewhereCancelButton")}};
    // Closed unanswered, nothing is saved.
    const std::optional<int> answer = co_await QuestionBox::ask(parent, question);
    if (answer == 0)
        co_return ProfileDocument::ConflictChoice::KeepMine;
    co_return answer == 1 ? ProfileDocument::ConflictChoice::KeepSaved : ProfileDocument::ConflictChoice::Cancel;
}

} // namespace

namespace {

// A field's caption as words of a sentence: "Company Description" reads "the company
// description"; a word with capitals inside ("LinkedIn", "AI") keeps them, and a part already
// written as words ("the step “…”") stays as it is.
QString inSentence(const QString &part)
{
    if (part.startsWith(QStringLiteral("the ")))
        return part;
    QStringList words = part.split(QLatin1Char(' '));
    for (QString &word : words) {
        const bool capitalsInside = std::any_of(word.cbegin() + std::min<qsizetype>(1, word.size()), word.cend(), [](QChar c) { return c.isUpper(); });
        if (!capitalsInside)
            word = word.toLower();
    }
    return QStringLiteral("the ") + words.join(QLatin1Char(' '));
}

} // namespace

namespace ChangedElsewhereQuestion {

ProfileDocument::ConflictQuestion over(QWidget *parent)
{
    return [parent = QPointer<QWidget>(parent)](QStringList parts) { return askAboutParts(parent, std::move(parts)); };
}

QString listed(const QStringList &parts)
{
    QString text = parts.isEmpty() ? QString() : inSentence(parts.first());
    for (qsizetype index = 1; index < parts.size(); ++index)
        text += (index == parts.size() - 1 ? QStringLiteral(" and ") : QStringLiteral(", ")) + inSentence(parts.at(index));
    // A sentence begins with a capital, also when it begins with a step.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace ChangedElsewhereQuestion

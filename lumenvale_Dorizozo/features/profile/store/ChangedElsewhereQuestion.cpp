#include "features/profile/store/ChangedElsewhereQuestion.h"

#include "ui/QuestionBox.h"

#include <algorithm>

namespace {

QCoro::Task<ProfileDocument::ConflictChoice> askAboutParts(QPointer<QWidget> parent, ProfileDocument::Conflicts conflicts)
{
    QuestionBox::Question question;
    question.objectName = QStringLiteral("changedElsewhereQuestion");
    question.title = QStringLiteral("Changed Elsewhere Too");
    QStringList sentences;
    if (!conflicts.changed.isEmpty()) {
        sentences.append(QStringLiteral("%1 %2 changed and saved elsewhere while you were editing here.")
                             .arg(ChangedElsewhereQuestion::listed(conflicts.changed),
                                  conflicts.changed.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    }
    if (!conflicts.deleted.isEmpty()) {
        const bool one = conflicts.deleted.size() == 1;
        sentences.append(QStringLiteral("%1 %2 deleted elsewhere while you were editing %3 here: Keep My Changes keeps %3 with your edits, "
                                        "Keep the Saved Version leaves %3 deleted.")
                             .arg(ChangedElsewhereQuestion::listed(conflicts.deleted), one ? QStringLiteral("was") : QStringLiteral("were"),
                                  one ? QStringLiteral("it") : QStringLiteral("them")));
    }
    sentences.append(QStringLiteral("Which version do you want to keep?"));
    question.text = sentences.join(QLatin1Char(' '));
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
    return [parent = QPointer<QWidget>(parent)](ProfileDocument::Conflicts conflicts) { return askAboutParts(parent, std::move(conflicts)); };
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

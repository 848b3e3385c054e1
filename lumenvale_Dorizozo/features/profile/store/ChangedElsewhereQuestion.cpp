#include "features/profile/store/ChangedElsewhereQuestion.h"

#include "platform/SignalWait.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QCoro::Task<ProfileDocument::ConflictChoice> ask(QPointer<QWidget> parent, QStringList parts)
{
    if (!parent)
        co_return ProfileDocument::ConflictChoice::Cancel;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("Changed Elsewhere Too"),
                                                QStringLiteral("%1 %2 changed and saved elsewhere while you were editing here. "
                                                               "Which version do you want to keep?")
                                                    .arg(ChangedElsewhereQuestion::listed(parts), parts.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")),
                                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("changedElsewhereQuestion"));
    QPushButton *mine = box->addButton(QStringLiteral("Keep My Changes"), QMessageBox::AcceptRole);
    mine->setObjectName(QStringLiteral("keepMyChangesButton"));
    QPushButton *saved = box->addButton(QStringLiteral("Keep the Saved Version"), QMessageBox::DestructiveRole);
    saved->setObjectName(QStringLiteral("keepSavedVersionButton"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("changedElsewhereCancelButton"));
    box->setDefaultButton(mine);
    box->open();
    // A box destroyed unanswered (its window closing) saves nothing. The answer is read before
    // the box goes.
    const bool answered = co_await SignalWait(static_cast<QDialog *>(box.data()), &QDialog::finished);
    if (!answered || !box)
        co_return ProfileDocument::ConflictChoice::Cancel;
    const QAbstractButton *clicked = box->clickedButton();
    box->deleteLater();
    if (clicked == mine)
        co_return ProfileDocument::ConflictChoice::KeepMine;
    co_return clicked == saved ? ProfileDocument::ConflictChoice::KeepSaved : ProfileDocument::ConflictChoice::Cancel;
}

} // namespace

namespace ChangedElsewhereQuestion {

ProfileDocument::ConflictQuestion over(QWidget *parent)
{
    return [parent = QPointer<QWidget>(parent)](QStringList parts) { return ask(parent, std::move(parts)); };
}

QString listed(const QStringList &parts)
{
    QString text = parts.value(0);
    for (qsizetype index = 1; index < parts.size(); ++index)
        text += (index == parts.size() - 1 ? QStringLiteral(" and ") : QStringLiteral(", ")) + parts.at(index);
    // A sentence begins with a capital, also when it begins with a step.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace ChangedElsewhereQuestion

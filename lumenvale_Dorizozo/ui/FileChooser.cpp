#include "ui/FileChooser.h"

#include "platform/Defaults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace FileChooser {

namespace {

QFileDialog *makeDialog(QWidget *parent, const QString &title, const QString &nameFilter, std::function<void(const QString &path)> onChosen)
{
    auto *dialog = new QFileDialog(parent, title, startFolder(), nameFilter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [onChosen = std::move(onChosen)](const QString &path) {
        if (path.isEmpty())
            return;
        rememberFolderOf(path);
        onChosen(path);
    });
    return dialog;
}

} // namespace

QFileDialog *open(QWidget *parent, const QString &title, const QString &nameFilter, std::function<void(const QString &path)> onChosen)
{
    QFileDialog *dialog = makeDialog(parent, title, nameFilter, std::move(onChosen));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

std::optional<QString> choose(QWidget *parent, const QString &title, const QString &nameFilter, const QString &objectName)
{
    std::optional<QString> chosen;
    const std::unique_ptr<QFileDialog> dialog(makeDialog(parent, title, nameFilter, [&chosen](const QString &path) { chosen = path; }));
    dialog->setObjectName(objectName);
    dialog->exec();
    return chosen;
}

QString startFolder()
{
    const QString last = Defaults::standard().text(lastFolderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void rememberFolderOf(const QString &path)
{
    Defaults::standard().setText(lastFolderKey, QFileInfo(path).absolutePath());
}

} // namespace FileChooser

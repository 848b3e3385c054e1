#include "services/infra/PitchDeckFile.h"

#include "services/failure/FailureWords.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QByteArray pdfSignature = QByteArrayLiteral("%PDF-");
const QString pdfSuffix = QStringLiteral(".pdf");

bool keepsCharacter(char32_t character)
{
    return (character >= U'a' && character <= U'z') || (character >= U'A' && character <= U'Z') || (character >= U'0' && character <= U'9')
        || character == U'.' || character == U'-' || character == U'_';
}

// The target of the path with every link resolved; empty when nothing is there.
QString resolvedPath(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString regularFileProblem(const QString &resolved, qint64 &size)
{
    struct stat status {};
    if (::stat(QFile::encodeName(resolved).constData(), &status) != 0)
        return QStringLiteral("Selected file does not exist");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("Please choose a PDF file, not a folder or another kind of item");
    size = status.st_size;
    if (size > PitchDeckFile::maximumBytes)
        return QStringLiteral("The pitch deck is larger than 50 MB");
    return {};
}

// Why a deck could not be opened, in the words of the file's cause and without a closing stop,
// as the other problems read; Qt's words go to the log.
QString unreadableFileProblem(const QFile &file)
{
    return FailureWords::say({.failed = {}, .retry = QStringLiteral("choose it again")}, Failure::fromFile(file)).text().chopped(1);
}

} // namespace

namespace PitchDeckFile {

QString problem(const QString &path)
{
    return read(path).error;
}

Contents read(const QString &path)
{
    if (!QFileInfo(path).fileName().endsWith(pdfSuffix, Qt::CaseInsensitive))
        return {{}, QStringLiteral("Only PDF files are supported")};
    const QString resolved = resolvedPath(path);
    if (resolved.isEmpty())
        return {{}, QStringLiteral("Selected file does not exist")};
    qint64 size = 0;
    if (const QString problem = regularFileProblem(resolved, size); !problem.isEmpty())
        return {{}, problem};
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, unreadableFileProblem(file)};
    // Read at most one byte past the cap, in case the file grew since it was looked at.
    QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        return {{}, QStringLiteral("The pitch deck is larger than 50 MB")};
    if (!bytes.startsWith(pdfSignature))
        return {{}, QStringLiteral("The file is not a PDF document")};
    return {std::move(bytes), {}};
}

QString sanitizedFileName(const QString &fileName)
{
    QString cleaned;
    for (char32_t character : fileName.toUcs4())
        cleaned += keepsCharacter(character) ? QChar(char16_t(character)) : QLatin1Char('_');
    if (cleaned.endsWith(pdfSuffix, Qt::CaseInsensitive))
        cleaned.chop(pdfSuffix.size());
    while (cleaned.startsWith(QLatin1Char('.')))
        cleaned.remove(0, 1);
    cleaned.truncate(maximumNameLength - pdfSuffix.size());
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("pitch_deck");
    return cleaned + pdfSuffix;
}

QString storagePath(const QString &userId, const QString &fileName)
{
    return userId.toLower() + QLatin1Char('/') + sanitizedFileName(fileName);
}

UploadOptions uploadOptions()
{
    UploadOptions options;
    options.contentType = QStringLiteral("application/pdf");
    options.cacheControl = QStringLiteral("3600");
    options.upsert = true;
    return options;
}

} // namespace PitchDeckFile

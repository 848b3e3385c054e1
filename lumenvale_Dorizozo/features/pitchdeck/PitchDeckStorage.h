// The founder's objects in the storage bucket "pitch-decks": the user folder (the id in lower
// case), the newest deck in it, the "slides_" folders of rendered slides and the names of the
// slide images, and the uploads with their content types.
#pragma once

#include "platform/backend/BackendError.h"
#include "services/failure/FixedWords.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class BackendClient;

class PitchDeckStorage
{
public:
    static inline const QString bucket = QStringLiteral("pitch-decks");
    static inline const QString slidesFolderPrefix = QStringLiteral("slides_");

    // The deck of a user folder, with every entry name the listing held.
    struct DeckLookup
    {
        std::optional<QString> deckName;
        QStringList entryNames;
    };

    explicit PitchDeckStorage(QPointer<BackendClient> client);
    // Over the signed-in session's client.
    static PitchDeckStorage ofSignedInUser();

    static QString userFolder(const QUuid &userId);
    // What a founder reads when the session's connection to the backend has ended (signing out,
    // quitting) before a deck step could reach it.
    static constexpr FixedWords connectionEnded{"Dorizozo is no longer connected to your account. Sign in again, then try once more."};
    static QString connectionEndedText();
    // "slides_" and the local time as yyyy-MM-dd_HH-mm-ss, so folder names sort by time.
    static QString slidesFolderName(const QDateTime &localTime);
    // "slide_007.png"; four digits and more from slide 1000 on.
    static QString slideFileName(int slideNumber);
    // The number in a slide image's name ("slide_007.png" -> 7); nothing for other names.
    static std::optional<int> slideNumberOfFileName(const QString &name);
    // The most recently written object whose name ends in ".pdf" in any case, so a deck
    // uploaded under a new name is the one reviewed.
    static DeckLookup newestDeck(const QJsonArray &entries);
    // The greatest "slides_" folder name, which is the newest save.
    static std::optional<QString> newestSlidesFolder(const QJsonArray &entries);
    // The "slide_NNN.png" names of a slides folder, in slide order.
    static QStringList slideImageNames(const QJsonArray &entries);

    QCoro::Task<BackendResult<QJsonArray>> list(QString folder) const;
    QCoro::Task<BackendResult<DeckLookup>> findDeck(QUuid userId) const;
    QCoro::Task<BackendResult<QByteArray>> download(QString path) const;
    // The deck under the user folder and the file's own name, replacing an object of that name.
    QCoro::Task<BackendResult<QString>> uploadDeck(QUuid userId, QString fileName, QByteArray pdf) const;
    QCoro::Task<BackendResult<QString>> uploadSlide(QString slidesFolderPath, int slideNumber, QByteArray png) const;

private:
    QPointer<BackendClient> m_client;
};

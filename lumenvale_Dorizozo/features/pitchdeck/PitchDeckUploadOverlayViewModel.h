// The logic of the upload panel: checks the picked file, uploads it into the founder's folder
// of "pitch-decks", sets the earlier deck's slide labels and review aside, and says how it went.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class PitchDeckUploadOverlayViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxDeckBytes = 50 * 1024 * 1024;

    explicit PitchDeckUploadOverlayViewModel(QObject *parent = nullptr);

    bool isUploading() const { return m_isUploading; }
    QString uploadProgress() const { return m_uploadProgress; }
    QString uploadError() const { return m_uploadError; }

    // Sends nothing unless the file is a regular PDF file of at most 50 MB.
    QCoro::Task<> uploadPitchDeck(QString filePath);

    // The bytes of a deck file, or why it cannot be sent. Reads on the calling thread.
    struct DeckFile
    {
        QByteArray bytes;
        QString problem; // empty when the bytes may be sent
    };
    static DeckFile readDeckFile(const QString &filePath);

Q_SIGNALS:
    void changed();
    // The deck is stored; the panel hides and announces it.
    void uploaded();

private:
    void fail(const QString &description);

    bool m_isUploading = false;
    QString m_uploadProgress;
    QString m_uploadError;
};

// Reviews the founder's pitch deck slide by slide: downloads the newest deck, draws its pages,
// reads the founder's slide labels, asks the slide expert of each label's type (or a general
// review) for strengths and areas to improve, and stores the whole review on the founder's
// onboarding_profiles row as pitch_deck_analysis.
#pragma once

#include "features/pitchdeck/PitchDeckRunResult.h"
#include "services/ai/AgentRecords.h"
#include "services/ai/BaseSlideExpert.h"
#include "services/ai/OpenAIService.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;

class InitialPitchDeckScore : public QObject
{
    Q_OBJECT
public:
    // Slide number (from 1), slide type, and "analyzing", "completed" or "error".
    using ProgressCallback = std::function<void(qint64 slideNumber, const QString &slideType, const QString &status)>;
    // Set by the caller to stop a run before its next slide; nothing is stored then.
    using StopFlag = std::shared_ptr<bool>;

    static inline const QString errorDomain = QStringLiteral("InitialPitchDeckScore");

    static InitialPitchDeckScore &shared();

    // Asks the AI service that the factory makes (empty: the settings' one); reaches the backend
    // through the signed-in session's client.
    explicit InitialPitchDeckScore(OpenAIService::Factory serviceFactory = {}, QObject *parent = nullptr);

    // One run at a time per founder: a second start while one runs is refused. A stopped run
    // stores nothing more, so it no longer holds the founder's turn while it winds down.
    QCoro::Task<PitchDeckRunResult> analyzePitchDeck(QUuid userId, ProgressCallback progressCallback = {}, StopFlag stop = {});
    // A run for the founder is under way, stopped ones that have not ended included.
    bool isRunning(const QUuid &userId) const { return m_running.contains(userId); }

    const QHash<QString, std::shared_ptr<BaseSlideExpert>> &slideExperts() const { return m_slideExperts; }

    // Lower case, trimmed, and the synonyms of the business-model and go-to-market types.
    static QString normalizeSlideType(const QString &label);
    // The texts of a JSON list that holds only texts; nothing for anything else.
    static std::optional<QStringList> textList(const QJsonValue &value);
    // The {"positives", "negatives"} object of an answer, also when the JSON sits in a code
    // fence or among words; "Analysis completed" and the whole answer otherwise.
    static QJsonObject feedbackFromAnswer(const QString &content);
    // The slide labels of a slide_labels text by slide number; nothing when it is not an
    // object of objects of texts.
    static QHash<qint64, QString> labelsFromText(const QString &slideLabels);
    static QString specializedPrompt(const QString &slideTypeKey);
    static QString generalPrompt(const QString &label);

private:
    struct SlideLabels
    {
        std::optional<Failure> failure; // why the labels could not be read
        QHash<qint64, QString> byNumber;
    };

    void setupSlideExperts();
    QCoro::Task<PitchDeckRunResult> runAnalysis(QUuid userId, ProgressCallback progressCallback, StopFlag stop);
    QCoro::Task<std::optional<PitchDeckRunFailure>> downloadPitchDeck(QUuid userId, QByteArray *deck);
    QCoro::Task<SlideLabels> readSlideLabels(QUuid userId);
    QCoro::Task<OpenAIResult<AgentResponse>> getSlideAnalysis(QString slideType, QByteArray png, qint64 slideNumber);
    QCoro::Task<std::optional<PitchDeckRunFailure>> storeFeedback(QUuid userId, QJsonObject results);
    static QPointer<BackendClient> client();
    // A run for the founder is under way and was not stopped.
    bool hasUnstoppedRun(const QUuid &userId) const;

    OpenAIService::Factory m_serviceFactory;
    QHash<QString, std::shared_ptr<BaseSlideExpert>> m_slideExperts;
    QMultiHash<QUuid, StopFlag> m_running; // the runs under way and the stop flag of each
};

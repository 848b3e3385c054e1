/*
 * Runs a deck review as a chain of coroutines. analyzePitchDeck claims the founder's turn, then
 * runAnalysis fetches the PDF, renders its pages, reads the labels, reviews the slides one after
 * the other and stores the collected results. A slide that fails becomes an error entry and the
 * loop goes on, while a failed download, rendering or store, or a stop, ends the run with a
 * PitchDeckRunFailure. The object can be destroyed while a coroutine waits, so a QPointer to it is
 * tested before its members are used again.
 */
#include "features/pitchdeck/InitialPitchDeckScore.h"

#include "features/pitchdeck/PitchDeckStorage.h"
#include "models/UuidText.h"
#include "platform/PdfPageRenderer.h"
#include "platform/backend/BackendClient.h"
#include "services/ai/AiConsole.h"
#include "services/ai/SlideType.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureLog.h"
#include "services/failure/FailureWords.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/session/SessionServices.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

// The JSON shape both prompts ask the answer to take, with the blank line after it.
QString scoreFeedbackFormat()
{
    // The two member names have to match the ones scoreFeedbackObject reads. If they drift apart,
    // answers that follow this shape end up in the fallback of feedbackFromAnswer.
    return QStringLiteral("\n"
                          "{\n"
                          "  \"positives\": [\n"
                          "    \"List specific strengths and good elements of this slide\",\n"
                          "    \"What works well in terms of design, content, and messaging\"\n"
                          "  ],\n"
                          "  \"negatives\": [\n"
                          "    \"List specific areas that need improvement\",\n"
                          "    \"What could be enhanced or fixed on this slide\"\n"
                          "  ]\n"
                          "}\n"
                          "\n");
}

void printScoreLine(const QString &marker, const QString &words)
{
    AiConsole::printLine(marker + QStringLiteral(" InitialPitchDeckScore: ") + words);
}

// The slide as base64 JPEG, the type the AI client names every image it sends.
QString slideJpegBase64(const QByteArray &png)
{
    // Runs on a pool thread by way of getSlideAnalysis, so it works on its argument alone. A PNG
    // that can't be decoded or a JPEG that can't be written gives an empty text, which the caller
    // turns into an error.
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85))
        return {};
    return QString::fromLatin1(jpeg.toBase64());
}

// Accepts an answer only when both lists are there and hold nothing but texts; empty lists pass.
// The object is built anew from the two lists, so other members the AI adds are dropped.
std::optional<QJsonObject> scoreFeedbackObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const auto positives = InitialPitchDeckScore::textList(document.object().value(QStringLiteral("positives")));
    const auto negatives = InitialPitchDeckScore::textList(document.object().value(QStringLiteral("negatives")));
    if (!positives || !negatives)
        return std::nullopt;
    return QJsonObject{{QStringLiteral("positives"), QJsonArray::fromStringList(*positives)},
                       {QStringLiteral("negatives"), QJsonArray::fromStringList(*negatives)}};
}

// A slide whose analysis failed; why says it in the founder's words.
QJsonObject scoreErrorEntry(const QString &why)
{
    // Here feedback is a plain text, while a reviewed slide carries an object with two lists.
    // Readers of the stored review can tell them apart by the error member, which a reviewed slide
    // doesn't have.
    return QJsonObject{{QStringLiteral("slide_type"), QStringLiteral("unknown")},
                       {QStringLiteral("feedback"), QStringLiteral("Error analyzing slide: ") + why},
                       {QStringLiteral("confidence"), 0.0},
                       {QStringLiteral("processing_time"), 0.0},
                       {QStringLiteral("error"), true}};
}

PitchDeckRunFailure scoreFailure(int code, const QString &description)
{
    return {PitchDeckRunFailure::Kind::Failed, InitialPitchDeckScore::errorDomain, code, description, std::nullopt};
}

// Why a slide could not be analysed, after its feedback's "Error analyzing slide: ".
QString slideFailureWords(const Failure &failure)
{
    return FailureWords::reason({.failed = QStringLiteral("Error analyzing slide"), .retry = QStringLiteral("review your deck again")}, failure);
}

// The backend's words go to the log; the founder reads its cause.
PitchDeckRunFailure scoreFailure(int code, const BackendError &error)
{
    const Failure failure = Failure::fromBackend(error);
    FailureLog::print(QStringLiteral("❌ InitialPitchDeckScore: the review could not be kept: "), failure);
    return {PitchDeckRunFailure::Kind::Failed, InitialPitchDeckScore::errorDomain, code, QStringLiteral("the review could not be kept"), failure};
}

// Also the result when this object is gone after a wait, not just when the stop flag was set.
PitchDeckRunFailure scoreStopped()
{
    return {PitchDeckRunFailure::Kind::Stopped, InitialPitchDeckScore::errorDomain, 499, QStringLiteral("The analysis was stopped.")};
}

// An empty flag counts as not stopped.
bool scoreStopRequested(const InitialPitchDeckScore::StopFlag &stop)
{
    return stop && *stop;
}

} // namespace

InitialPitchDeckScore &InitialPitchDeckScore::shared()
{
    // Made on the first call and held by a plain pointer, so its destructor doesn't run during
    // static destruction at exit.
    static InitialPitchDeckScore *instance = new InitialPitchDeckScore;
    return *instance;
}

InitialPitchDeckScore::InitialPitchDeckScore(OpenAIService::Factory serviceFactory, QObject *parent)
    : QObject(parent)
    , m_serviceFactory(OpenAIService::orFromSettings(std::move(serviceFactory)))
{
    // Must come after m_serviceFactory is set, because each expert is made with that factory.
    setupSlideExperts();
}

void InitialPitchDeckScore::setupSlideExperts()
{
    printScoreLine(QStringLiteral("🎯"), QStringLiteral("Initializing slide experts..."));
    for (SlideType type : SlideTypes::all()) {
        std::shared_ptr<BaseSlideExpert> expert = BaseSlideExpert::forSlideType(type, m_serviceFactory);
        if (!expert)
            continue;
        // Filed under the expert's own key, not the display name. getSlideAnalysis looks up the
        // normalised label, so an expert is found only if its slideType() is spelled the way
        // normalizeSlideType writes it. Types without an expert get the general review.
        m_slideExperts.insert(expert->slideType(), expert);
        printScoreLine(QStringLiteral("✅"), QStringLiteral("Created expert for %1 slide").arg(SlideTypes::displayName(type)));
    }
    printScoreLine(QStringLiteral("🎯"), QStringLiteral("Initialized %1 slide experts").arg(m_slideExperts.size()));
}

// Read anew at each call, so no client is kept from one step of a run to the next. The QPointer
// turns null when the client is deleted, which readSlideLabels and storeFeedback test before using
// it.
QPointer<BackendClient> InitialPitchDeckScore::client()
{
    return SessionServices::currentSession().supabase();
}

// An empty array is a valid, empty list; a single item that isn't a text rejects the whole list.
std::optional<QStringList> InitialPitchDeckScore::textList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

QString InitialPitchDeckScore::normalizeSlideType(const QString &label)
{
    // " Revenue " becomes "revenue" and then "business_model", and "GTM" becomes "go_to_market". A
    // label outside the synonyms keeps its inner spaces, so "Our Team" comes out as "our team".
    const QString text = label.toLower().trimmed();
    if (text == QLatin1String("business model") || text == QLatin1String("monetization") || text == QLatin1String("revenue"))
        return QStringLiteral("business_model");
    if (text == QLatin1String("go-to-market") || text == QLatin1String("gtm"))
        return QStringLiteral("go_to_market");
    return text;
}

QJsonObject InitialPitchDeckScore::feedbackFromAnswer(const QString &content)
{
    const QByteArray bytes = content.toUtf8();
    if (auto feedback = scoreFeedbackObject(bytes))
        return *feedback;
    // The object inside a code fence or among words: from the first brace to the last.
    const qsizetype open = bytes.indexOf('{');
    const qsizetype close = bytes.lastIndexOf('}');
    // In "a {b} c" the braces sit at 2 and 4, so mid takes 4 - 2 + 1 = 3 bytes, "{b}". Searching
    // UTF-8 bytes is sound because a brace byte never occurs inside a longer character. A stray
    // brace in the surrounding words makes the slice unparsable and leads to the fallback.
    if (open >= 0 && close > open) {
        if (auto feedback = scoreFeedbackObject(bytes.mid(open, close - open + 1)))
            return *feedback;
    }
    // Keeps the two-list shape even for an answer without usable JSON, so a reviewed slide's
    // feedback always has the same form; the raw answer becomes the only negative.
    return QJsonObject{{QStringLiteral("positives"), QJsonArray{QStringLiteral("Analysis completed")}},
                       {QStringLiteral("negatives"), QJsonArray{content}}};
}

QHash<qint64, QString> InitialPitchDeckScore::labelsFromText(const QString &slideLabels)
{
    const QJsonDocument document = QJsonDocument::fromJson(slideLabels.toUtf8());
    if (!document.isObject())
        return {};
    QHash<qint64, QString> labels;
    const QJsonObject members = document.object();
    for (auto slide = members.begin(); slide != members.end(); ++slide) {
        // One malformed slide discards the labels of the whole deck, not just its own; the run
        // then treats each slide as unlabelled.
        if (!slide->isObject())
            return {};
        const QJsonObject fields = slide->toObject();
        for (const QJsonValue &field : fields) {
            if (!field.isString())
                return {};
        }
        // Unlike a malformed slide, a member with another name or without a label is only passed
        // over.
        if (!slide.key().startsWith(QLatin1String("slide_")) || !fields.contains(QStringLiteral("label")))
            continue;
        bool ok = false;
        // Skips the six characters of "slide_", so "slide_3" gives 3. A rest that isn't a number,
        // as in "slide_x", leaves ok false and adds nothing.
        const qint64 number = slide.key().mid(6).toLongLong(&ok);
        if (ok)
            labels.insert(number, fields.value(QStringLiteral("label")).toString());
    }
    return labels;
}

QString InitialPitchDeckScore::specializedPrompt(const QString &slideTypeKey)
{
    // QString(...) joins all the pieces before replace runs, so both placeholders are filled;
    // called on the last piece alone, it would leave the first one standing.
    return QString(QStringLiteral("Please analyze this {slideType} slide and provide structured feedback in the following JSON format:\n")
            + scoreFeedbackFormat()
            + QStringLiteral("Focus on pitch deck best practices for {slideType} slides. Be specific and actionable in your feedback."))
        .replace(QStringLiteral("{slideType}"), slideTypeKey);
}

QString InitialPitchDeckScore::generalPrompt(const QString &label)
{
    // Takes the label as the founder wrote it, whereas specializedPrompt is given the normalised
    // key.
    return QString(QStringLiteral("Please analyze this pitch deck slide labeled as \"{label}\" and provide structured feedback in the following JSON format:\n")
            + scoreFeedbackFormat()
            + QStringLiteral("Focus on general pitch deck best practices. Consider:\n"
                             "- Visual design and readability\n"
                             "- Content clarity and messaging\n"
                             "- Professional presentation\n"
                             "- Investor appeal\n"
                             "- Information hierarchy\n"
                             "\n"
                             "Be specific and actionable in your feedback for this \"{label}\" slide."))
        .replace(QStringLiteral("{label}"), label);
}

QCoro::Task<PitchDeckRunResult> InitialPitchDeckScore::analyzePitchDeck(QUuid userId, ProgressCallback progressCallback, StopFlag stop)
{
    // No co_await lies between this test and the insert below, so two starts on the same thread
    // can't both pass.
    if (hasUnstoppedRun(userId)) {
        printScoreLine(QStringLiteral("⚠️"), QStringLiteral("An analysis is already running for user: ") + UuidText::upper(userId));
        co_return PitchDeckRunFailure{PitchDeckRunFailure::Kind::AlreadyRunning, errorDomain, 409,
                                      QStringLiteral("An analysis of this pitch deck is already running.")};
    }
    // Every run gets a flag of its own, which also names its entry among the runs under way.
    if (!stop)
        stop = std::make_shared<bool>(false);
    // A multi-hash, because a stopped run that is still winding down may share the founder's id
    // with its successor.
    m_running.insert(userId, stop);
    QPointer<InitialPitchDeckScore> self(this);
    PitchDeckRunResult result = co_await runAnalysis(userId, std::move(progressCallback), stop);
    // Removes by id and flag together, so a stopped run that ends late leaves the newer run's
    // entry alone. That holds only if callers don't pass one flag to two runs.
    if (self)
        m_running.remove(userId, stop);
    co_return result;
}

bool InitialPitchDeckScore::hasUnstoppedRun(const QUuid &userId) const
{
    const QList<StopFlag> flags = m_running.values(userId);
    // The flags can be dereferenced because analyzePitchDeck replaces an empty one before
    // inserting it.
    return std::any_of(flags.cbegin(), flags.cend(), [](const StopFlag &flag) { return !*flag; });
}

QCoro::Task<PitchDeckRunResult> InitialPitchDeckScore::runAnalysis(QUuid userId, ProgressCallback progressCallback, StopFlag stop)
{
    QPointer<InitialPitchDeckScore> self(this);
    // Capturing by reference is fine here: progressCallback is a by-value parameter, so it lives
    // in the coroutine frame as long as this lambda does.
    const auto report = [&progressCallback](qint64 slide, const QString &type, const QString &status) {
        if (progressCallback)
            progressCallback(slide, type, status);
    };
    printScoreLine(QStringLiteral("🎯"), QStringLiteral("Starting pitch deck analysis for user: ") + UuidText::upper(userId));

    QByteArray deck;
    if (auto failure = co_await downloadPitchDeck(userId, &deck))
        co_return *failure;
    if (!self)
        co_return scoreStopped();
    printScoreLine(QStringLiteral("✅"), QStringLiteral("Downloaded pitch deck - %1 bytes").arg(deck.size()));

    printScoreLine(QStringLiteral("🖼️"), QStringLiteral("Converting PDF to images..."));
    const std::optional<QList<QByteArray>> images = co_await PdfPageRenderer::renderPages(deck);
    if (!self)
        co_return scoreStopped();
    if (!images)
        co_return scoreFailure(400, QStringLiteral("Invalid PDF data"));
    printScoreLine(QStringLiteral("✅"), QStringLiteral("Converted PDF to %1 slide images").arg(images->size()));

    SlideLabels labels;
    // A deck without pages isn't a failure: the label request is skipped, the loop below doesn't
    // run and an empty object is stored.
    if (!images->isEmpty()) {
        labels = co_await readSlideLabels(userId);
        if (!self)
            co_return scoreStopped();
    }

    QJsonObject results;
    // Slides count from 1 to match the label keys, while images counts from 0, hence at(n - 1)
    // further down.
    for (qint64 n = 1; n <= images->size(); ++n) {
        // The flag is read between slides, so a request already under way is awaited first and its
        // result is then thrown away with the rest.
        if (scoreStopRequested(stop))
            co_return scoreStopped();
        const QString key = QStringLiteral("slide_%1").arg(n);
        printScoreLine(QStringLiteral("🔍"), QStringLiteral("Analyzing slide %1...").arg(n));
        // Unreadable labels don't end the run. Each slide gets an error entry without an AI
        // request, and those entries are stored: a deck of 12 pages yields 12 of them.
        if (labels.failure) {
            FailureLog::printPrivate(QStringLiteral("❌ InitialPitchDeckScore: Error analyzing slide %1: ").arg(n), *labels.failure);
            report(n, QStringLiteral("unknown"), QStringLiteral("error"));
            results.insert(key, scoreErrorEntry(slideFailureWords(*labels.failure)));
            continue;
        }
        QString type = QStringLiteral("other");
        if (labels.byNumber.contains(n)) {
            type = labels.byNumber.value(n);
            printScoreLine(QStringLiteral("🏷️"), QStringLiteral("Found label for slide %1: %2").arg(n).arg(type));
        } else {
            printScoreLine(QStringLiteral("⚠️"), QStringLiteral("No label found for slide %1, defaulting to 'other'").arg(n));
        }
        printScoreLine(QStringLiteral("✅"), QStringLiteral("Slide %1 labeled as: %2").arg(n).arg(type));
        report(n, type, QStringLiteral("analyzing"));

        const OpenAIResult<AgentResponse> answer = co_await getSlideAnalysis(type, images->at(n - 1), n);
        if (!self)
            co_return scoreStopped();
        // An expert reports its own failure as an ok result whose agentUsed ends in "_error", so
        // ok() alone would let an apology through as a finished review. The order matters too:
        // value() is read only once ok() holds.
        if (!answer.ok() || answer.value().agentUsed.endsWith(QLatin1String("_error"))) {
            // An expert's apology is feedback the expert wrote for the founder, as its other
            // feedback is; a failed request is worded by the translator.
            printScoreLine(QStringLiteral("❌"), QStringLiteral("Error analyzing slide %1").arg(n));
            report(n, QStringLiteral("unknown"), QStringLiteral("error"));
            results.insert(key, scoreErrorEntry(answer.ok() ? answer.value().content
                                                            : slideFailureWords(Failure::because(Failure::Cause::AiServiceTrouble,
                                                                                                 answer.error().description()))));
            continue;
        }
        printScoreLine(QStringLiteral("✅"), QStringLiteral("Got feedback for slide %1").arg(n));
        report(n, type, QStringLiteral("completed"));
        results.insert(key, QJsonObject{{QStringLiteral("slide_type"), type},
                                        {QStringLiteral("feedback"), feedbackFromAnswer(answer.value().content)},
                                        {QStringLiteral("confidence"), answer.value().confidence},
                                        {QStringLiteral("processing_time"), answer.value().processingTime}});
    }
    // Catches a stop set during the last slide, which the loop no longer sees. Past this point a
    // stop doesn't keep the review from being stored.
    if (scoreStopRequested(stop))
        co_return scoreStopped();

    if (auto failure = co_await storeFeedback(userId, results))
        co_return *failure;
    printScoreLine(QStringLiteral("✅"), QStringLiteral("Stored feedback for user: ") + UuidText::upper(userId));
    co_return results;
}

QCoro::Task<std::optional<PitchDeckRunFailure>> InitialPitchDeckScore::downloadPitchDeck(QUuid userId, QByteArray *deck)
{
    printScoreLine(QStringLiteral("📥"), QStringLiteral("Downloading pitch deck for user: ") + UuidText::upper(userId));
    const PitchDeckStorage storage(client());
    const auto lookup = co_await storage.findDeck(userId);
    if (!lookup)
        co_return scoreFailure(lookup.error().httpStatus, lookup.error());
    // An empty lookup above means the request failed; a lookup without a deckName means it worked
    // but found no PDF, so the names it did find go into the message.
    if (!lookup->deckName) {
        QStringList quoted;
        for (const QString &name : lookup->entryNames)
            quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
        printScoreLine(QStringLiteral("📥"), QStringLiteral("Available files: [") + quoted.join(QStringLiteral(", ")) + QLatin1Char(']'));
        co_return scoreFailure(404, QStringLiteral("No PDF pitch deck found for user. Found files: ") + lookup->entryNames.join(QStringLiteral(", ")));
    }
    const QString path = PitchDeckStorage::userFolder(userId) + QLatin1Char('/') + *lookup->deckName;
    printScoreLine(QStringLiteral("📥"), QStringLiteral("Found pitch deck at path: ") + path);
    const auto bytes = co_await storage.download(path);
    if (!bytes)
        co_return scoreFailure(bytes.error().httpStatus, bytes.error());
    *deck = bytes.value();
    co_return std::nullopt;
}

QCoro::Task<InitialPitchDeckScore::SlideLabels> InitialPitchDeckScore::readSlideLabels(QUuid userId)
{
    printScoreLine(QStringLiteral("🏷️"), QStringLiteral("Reading slide labels for user: ") + UuidText::upper(userId));
    const QPointer<BackendClient> backend = client();
    if (!backend)
        co_return SlideLabels{Failure::worded(PitchDeckStorage::connectionEnded), {}};
    const auto response = co_await backend->from(QStringLiteral("onboarding_profiles"))
                              .select(QStringLiteral("slide_labels"))
                              .eq(QStringLiteral("user_id"), UuidText::lower(userId))
                              .execute();
    if (!response)
        co_return SlideLabels{Failure::fromBackend(response.error()), {}};
    const QJsonArray rows = response->rows();
    // A missing row or a column that isn't text is no failure: the labels stay empty and each
    // slide is reviewed as "other". Only a lost client or a failed request sets failure, which
    // turns the slides into errors.
    const QJsonValue text = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(QStringLiteral("slide_labels"));
    co_return SlideLabels{std::nullopt, text.isString() ? labelsFromText(text.toString()) : QHash<qint64, QString>()};
}

QCoro::Task<OpenAIResult<AgentResponse>> InitialPitchDeckScore::getSlideAnalysis(QString slideType, QByteArray png, qint64 slideNumber)
{
    printScoreLine(QStringLiteral("🎯"), QStringLiteral("Getting analysis for %1 slide (slide %2)...").arg(slideType).arg(slideNumber));
    QPointer<InitialPitchDeckScore> self(this);
    const QString key = normalizeSlideType(slideType);
    // Decoding and encoding an image takes time, so it happens on a pool thread while this
    // coroutine waits.
    const QString image = co_await QtConcurrent::run(slideJpegBase64, png);
    if (!self)
        co_return OpenAIError{OpenAIError::Kind::NetworkError, QStringLiteral("The analysis ended."), 0};
    if (image.isEmpty())
        co_return OpenAIError{OpenAIError::Kind::InvalidResponse, QStringLiteral("The slide image could not be prepared."), 0};

    // value() gives a null pointer for an unknown key. The local copy shares ownership, so the
    // expert survives the wait below even if this object and its hash are destroyed.
    if (const std::shared_ptr<BaseSlideExpert> expert = m_slideExperts.value(key)) {
        printScoreLine(QStringLiteral("✅"), QStringLiteral("Using specialized expert for %1 slide (original: %2)").arg(key, slideType));
        const ConversationContext context{image, QString(), std::nullopt, QDateTime::currentDateTime(), QUuid::createUuid().toString(QUuid::WithoutBraces)};
        AgentResponse answer = co_await expert->analyze(specializedPrompt(key), context);
        printScoreLine(QStringLiteral("✅"), QStringLiteral("Received specialized analysis for %1 slide (original: %2)").arg(key, slideType));
        co_return answer;
    }

    printScoreLine(QStringLiteral("🎯"), QStringLiteral("No specialized expert for '%1', providing general pitch deck feedback").arg(slideType));
    QElapsedTimer started;
    started.start();
    // Held in the coroutine frame, so the service outlives the request that is awaited on it.
    const OpenAIService service = m_serviceFactory();
    const OpenAIResult<QString> text = co_await service.sendVisionRequest(generalPrompt(slideType), image);
    if (!text.ok())
        co_return text.error();
    printScoreLine(QStringLiteral("✅"), QStringLiteral("Received general analysis for %1 slide").arg(slideType));
    // 0.7 is a fixed confidence, not a measured one. The time is converted to seconds, so 2500 ms
    // is given as 2.5, and the agent name lacks the "_error" ending that runAnalysis looks for.
    co_return AgentResponse{text.value(), {QStringLiteral("General Pitch Deck Analysis")}, 0.7, QStringLiteral("general_pitch_deck_expert"),
                            started.elapsed() / 1000.0, std::nullopt};
}

QCoro::Task<std::optional<PitchDeckRunFailure>> InitialPitchDeckScore::storeFeedback(QUuid userId, QJsonObject results)
{
    printScoreLine(QStringLiteral("💾"), QStringLiteral("Storing feedback for user: ") + UuidText::upper(userId));
    const QPointer<BackendClient> backend = client();
    if (!backend)
        co_return scoreFailure(500, PitchDeckStorage::connectionEndedText());
    // The review is stored as compact JSON inside a text value, not as a nested object, so whoever
    // reads the column has to parse it again.
    const QJsonObject update{{QStringLiteral("pitch_deck_analysis"), QString::fromUtf8(QJsonDocument(results).toJson(QJsonDocument::Compact))}};
    const BackendResult<bool> response = co_await ProfileRowWriter(backend).update(userId, update);
    if (!response)
        co_return scoreFailure(500, response.error());
    // The request itself succeeded but the writer answered false, which counts as a failure here
    // so that a run isn't reported as stored.
    if (!response.value())
        co_return scoreFailure(500, QStringLiteral("No founder profile found"));
    printScoreLine(QStringLiteral("✅"), QStringLiteral("Successfully stored feedback in onboarding_profiles table"));
    co_return std::nullopt;
}

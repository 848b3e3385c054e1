// The desktop assistant's screens: the command bar alone, asking, loading and answered with its
// sources (a short, a middling and a long answer), and the live-insights panel while it analyses
// the screen. Each is drawn over a stand-in desktop, since the panels themselves are clear around
// their cards.
#include "ScreenGallery.h"

#include "../../support/LocalHttpServer.h"

#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "features/overlay/GlobalHotkeyService.h"
#include "features/overlay/LiveInsightsOverlay.h"
#include "features/overlay/LiveInsightsViewModel.h"
#include "features/overlay/ScreenSharingConsent.h"
#include "platform/DelayScale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>

#include <chrono>

namespace {

// Never resolves within a screen's lifetime: keeps a view in its waiting state.
QCoro::Task<std::optional<QString>> overlayScreensPendingCapture()
{
    // Whoever awaits this stays suspended at the capture step, which is what holds the loading bar
    // and the insights panel still long enough to be drawn. If the wait did end, the result would
    // be no screenshot.
    co_await DelayScale::sleep(std::chrono::minutes(10));
    co_return std::nullopt;
}

// The counterpart of the pending capture: it finishes without suspending and gives the same text
// on each call, without reading the screen, so that a question can go on to its answer.
QCoro::Task<std::optional<QString>> overlayScreensBlankCapture()
{
    co_return QStringLiteral("c2NyZWVu");
}

// Builds a chat completion whose only choice calls the function classify_pitch_deck_question. Its
// "arguments" are JSON text inside a string, as the OpenAI API sends them, so they must stay valid
// JSON on their own when edited.
QByteArray overlayScreensPitchDeckVerdict()
{
    const QJsonObject call{{QStringLiteral("id"), QStringLiteral("call_1")},
                           {QStringLiteral("type"), QStringLiteral("function")},
                           {QStringLiteral("function"),
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("classify_pitch_deck_question")},
                                        {QStringLiteral("arguments"),
                                         QStringLiteral(R"({"isPitchDeckRelated":true,"confidence":0.9,"reasoning":"slides"})")}}}};
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("tool_calls"), QJsonArray{call}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}})
        .toJson(QJsonDocument::Compact);
}

// Makes an engine that opens no panel: both callbacks are replaced by empty ones, whatever the
// caller passed. The capture is only filled in when missing, so an empty environment waits forever
// at the screenshot, while one from overlayScreensAnswering keeps its blank capture.
FrostedCommandBarViewModel *overlayScreensEngine(FrostedCommandBarViewModel::Environment environment)
{
    environment.showPanel = [](bool) {};
    environment.showLiveInsights = [](bool) {};
    if (!environment.captureScreenshot)
        environment.captureScreenshot = overlayScreensPendingCapture;
    return new FrostedCommandBarViewModel(environment);
}

// An engine that classifies every question as one about the deck and answers it with the text.
FrostedCommandBarViewModel::Environment overlayScreensAnswering(LocalHttpServer &service, const QString &answer)
{
    // The server is captured by reference and has to outlive every engine made from this
    // environment. The answer is copied into the closure, so it does not depend on the caller's
    // string.
    FrostedCommandBarViewModel::Environment answering;
    answering.openAIService = [&service] {
        OpenAIService::Configuration configuration;
        // Points the service at the local server, so the classification request gets the prepared
        // verdict instead of leaving the machine.
        configuration.baseUrl = service.url(QString()).toString();
        configuration.apiKey = QStringLiteral("screens-only");
        return OpenAIService(configuration);
    };
    answering.captureScreenshot = overlayScreensBlankCapture;
    answering.routeToAgents = [answer](QString, ConversationContext) -> QCoro::Task<AgentResponse> {
        co_return AgentResponse{answer,
                                {QStringLiteral("Pitch Deck Guide - Traction"), QStringLiteral("Slide Expert Analysis (Responses API)")},
                                0.9,
                                QStringLiteral("slide_expert_traction_responses_api"),
                                2.4,
                                QStringLiteral("resp_screens")};
    };
    // A question now passes through three prepared steps: the blank capture, the verdict from the
    // local server, and the agent reply holding the answer and its two sources.
    return answering;
}

// Expects an engine already in the state to be drawn, since the bar is built from it here and
// saved straight away. Each call gets an engine of its own.
bool saveCommandBar(FrostedCommandBarViewModel *engine, screens::Context &context, const QString &name)
{
    auto *bar = new FrostedCommandBar(engine);
    // As on a desktop where the ask key is held.
    bar->setAskKeyHint(QKeySequence::fromString(GlobalHotkeyService::defaultAskSequence).toString(QKeySequence::NativeText));
    screens::DesktopBackdrop desktop(bar, QSize(600, 500));
    desktop.show();
    return screens::save(&desktop, context.folder, name);
}

bool renderCommandBar(screens::Context &context)
{
    // Consent is a setting shared by the whole program, so it is granted before the first engine
    // is used and withdrawn at the end. There is no return in between; one added later would leave
    // it granted for the groups that follow.
    ScreenSharingConsent::setGranted(true);
    bool saved = saveCommandBar(overlayScreensEngine({}), context, QStringLiteral("overlay-command-bar.png"));

    FrostedCommandBarViewModel *asking = overlayScreensEngine({});
    asking->showAskInput();
    asking->setAskText(QStringLiteral("What should I change on this slide?"));
    saved = saveCommandBar(asking, context, QStringLiteral("overlay-command-bar-asking.png")) && saved;

    // The empty environment gets the pending capture, so submitQuery stops at the screenshot and
    // the engine is still loading when the bar is drawn.
    FrostedCommandBarViewModel *loading = overlayScreensEngine({});
    loading->setAskText(QStringLiteral("How strong is the traction slide?"));
    loading->submitQuery();
    saved = saveCommandBar(loading, context, QStringLiteral("overlay-command-bar-loading.png")) && saved;

    // Every request gets the same verdict, whatever it asks. The server is declared outside the
    // loop because the engines made in it hold a reference to it.
    LocalHttpServer service([](const RecordedRequest &) { return CannedResponse{200, overlayScreensPitchDeckVerdict(), "application/json"}; });
    // Answers of several lengths, each drawn once the card has it: the card is as tall as each.
    const QString traction = QStringLiteral("Your traction slide leads with revenue growth, which is right. Show the monthly growth rate next "
                                            "to the chart, and move the logo wall to the appendix so that the numbers carry the slide.");
    // Each answer is paired with the name of its picture. The long one is the middling text with
    // more paragraphs added, so editing that text changes two pictures.
    const QList<std::pair<QString, QString>> answers = {
        {QStringLiteral("Yes: the chart reads at a glance."), QStringLiteral("overlay-command-bar-answer-short.png")},
        {traction, QStringLiteral("overlay-command-bar-answer.png")},
        {traction + QStringLiteral("\n\nThe retention line says little on its own: add the cohort it describes and the month it was "
                                   "measured in. Investors will ask how the revenue splits between pilots and paying customers, so "
                                   "put that split in a footnote.\n\nKeep the slide to one message: growth that is real and "
                                   "repeatable."),
         QStringLiteral("overlay-command-bar-answer-long.png")},
    };
    for (const auto &[answer, name] : answers) {
        // A new engine for each answer keeps the previous text and state out of the next picture.
        FrostedCommandBarViewModel *answered = overlayScreensEngine(overlayScreensAnswering(service, answer));
        answered->setAskText(QStringLiteral("How strong is the traction slide?"));
        answered->submitQuery();
        // Both conditions are needed: an engine that has not started loading yet also reports that
        // it is not loading, but it has no text.
        const bool arrived = screens::waitUntil([answered] { return !answered->isLoading() && !answered->responseText().isEmpty(); });
        // An answer that never arrived makes the group fail and skips its picture, which would
        // show the wrong state. The loop still goes on to the next answer.
        saved = arrived && saveCommandBar(answered, context, name) && saved;
    }
    ScreenSharingConsent::setGranted(false);
    return saved;
}

bool renderLiveInsights(screens::Context &context)
{
    // The agent gets the pending capture, so the analysis started below cannot finish and the
    // panel keeps its waiting look.
    auto *model = new LiveInsightsViewModel(LiveInsightsAgent({}, overlayScreensPendingCapture));
    auto *overlay = new LiveInsightsOverlay(model);
    // The overlay needs the model in its constructor, so the parent can only be set afterwards.
    // From then on the model is deleted along with the overlay.
    model->setParent(overlay);
    model->analyzeCurrentContext();
    screens::DesktopBackdrop desktop(overlay, QSize(380, 350));
    desktop.show();
    return screens::save(&desktop, context.folder, QStringLiteral("overlay-live-insights-analysing.png"));
}

// As these constants are set up before main, their constructors only hand over a name and a
// function; the drawing happens when the gallery calls it.
const screens::Registration commandBar(170, "overlay-command-bar", renderCommandBar);
const screens::Registration liveInsights(171, "overlay-live-insights", renderLiveInsights);

} // namespace

// The floating panels offscreen: the visibility guard, the placements, our panels' blank area
// in a screen capture, and the command bar's reaction to its notifications.
#include "fakes/FakeAiService.h"
#include "overlay/HideCounter.h"
#include "support/RunTask.h"

#include "features/overlay/ChatOverlayWindow.h"
#include "features/overlay/CommandBarAnswerPanel.h"
#include "features/overlay/FrostedCommandBar.h"
#include "features/overlay/FrostedCommandBarViewModel.h"
#include "features/overlay/LiveInsightsWindow.h"
#include "features/overlay/ScreenSharingConsent.h"
#include "features/overlay/ScreenshotService.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "ui/OverlayButton.h"
#include "ui/OverlayCard.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace {

class OverlayPanelsTest : public ::testing::Test
{
protected:
    // The factor is shared by the whole process. At 0.01 a scaled delay of one second lasts 10 ms,
    // which is why waits of 30 ms are enough in the tests below.
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override
    {
        // Consent outlives a test as well. Taking it back here gives the next test a known start,
        // and gtest runs TearDown even when an ASSERT has ended the test early.
        ScreenSharingConsent::setGranted(false);
        DelayScale::setFactor(1.0);
    }

    // A command bar whose engine raises nothing and sees a blank screen.
    FrostedCommandBar *quietBar()
    {
        // The parts of the environment not set here keep their defaults. The capture yields
        // nullopt, so a submitted question goes on without a picture. The bar comes back as a raw
        // pointer, and the tests hand it straight to a ChatOverlayWindow.
        FrostedCommandBarViewModel::Environment environment;
        environment.showPanel = [](bool) {};
        environment.showLiveInsights = [](bool) {};
        environment.captureScreenshot = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        return new FrostedCommandBar(new FrostedCommandBarViewModel(environment));
    }
};

// The card grows to its answer wrapped to its width, whatever the answer's length and whether it
// came while the panel was on screen or away: at once, before anything is painted, not a few
// turns of the event loop later.
TEST_F(OverlayPanelsTest, TheCardIsAsTallAsItsAnswerTheMomentItShows)
{
    // Without consent the question would bring up the consent box, and the wait for the answer
    // would not end.
    ScreenSharingConsent::setGranted(true);
    FakeAiService service;
    QString answer;
    FrostedCommandBarViewModel::Environment environment;
    environment.showPanel = [](bool) {};
    environment.showLiveInsights = [](bool) {};
    environment.openAIService = service.serviceFactory(std::chrono::seconds(500));
    environment.captureScreenshot = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("c2NyZWVu"); };
    // Holds answer by reference and reads it when the question is routed, so the loop can change
    // the reply between cases without building a new bar.
    environment.routeToAgents = [&answer](QString, ConversationContext) -> QCoro::Task<AgentResponse> {
        co_return AgentResponse{answer, {}, 0.9, QStringLiteral("pitch_deck_expert"), 0.5, std::nullopt};
    };
    auto *bar = new FrostedCommandBar(new FrostedCommandBarViewModel(environment));
    ChatOverlayWindow panel(bar);
    // Looked up once for all cases: the same label and button have to last through every change of
    // answer.
    const auto *text = bar->findChild<QLabel *>(QStringLiteral("answerText"));
    const auto *copy = bar->findChild<QWidget *>(QStringLiteral("copyButton"));
    ASSERT_TRUE(text && copy);

    const QString sentence = QStringLiteral("Lead with the monthly growth rate and move the logo wall to the appendix. ");
    struct Case
    {
        const char *what;
        QString answer;
        bool awayWhileAnswered;
    };
    // The order matters, because one panel goes through all the cases. The text goes from short to
    // long, back to short and to long again, so a height left over from the case before would
    // show.
    const Case cases[] = {
        {"a line, on screen", QStringLiteral("Yes."), false},
        {"a paragraph, on screen", sentence.repeated(4), false},
        {"paragraphs, away", sentence.repeated(3) + QStringLiteral("\n\n") + sentence.repeated(3), true},
        {"a line again, away", QStringLiteral("No."), true},
        {"a paragraph again, away", sentence.repeated(5), true},
    };
    panel.show(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.awayWhileAnswered)
            panel.hide();
        // Must be set before submitQuery, since the routing lambda reads this variable.
        answer = c.answer;
        // One classification is queued per question. It says the question is about the pitch deck,
        // which leads to routeToAgents and so to the answer set above.
        service.enqueue(FakeAiService::chatToolCall(QStringLiteral("classify_pitch_deck_question"),
                                                    QStringLiteral(R"({"isPitchDeckRelated": true, "confidence": 0.9, "reasoning": "r"})")));
        bar->viewModel()->setAskText(QStringLiteral("How strong is the traction slide?"));
        bar->viewModel()->submitQuery();
        // Checks the text as well as the loading flag, because the answer of the case before may
        // still stand there. No answer in the list begins with the one that follows it, so a
        // leftover cannot end the wait.
        ASSERT_TRUE(waitFor([&] { return !bar->viewModel()->isLoading() && bar->viewModel()->responseText().startsWith(c.answer); }));
        if (c.awayWhileAnswered)
            panel.show(false);
        // From here on nothing turns the event loop, so the sizes read are those the panel has at
        // the moment it shows.
        ASSERT_TRUE(text->isVisible());
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // smaller label would cut off lines.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every wrapped line of the answer shows";
        // The widgets may have different parents, so their edges are first mapped into the bar's
        // coordinates. The three checks chain from top to bottom: end of the text, top of Copy,
        // bottom of Copy, bottom of the card.
        EXPECT_GE(copy->mapTo(bar, QPoint(0, 0)).y(), text->mapTo(bar, QPoint(0, text->height())).y()) << "Copy stands below the answer";
        const QWidget *card = bar->answerPanel()->card();
        EXPECT_GE(card->mapTo(bar, QPoint(0, card->height())).y(), copy->mapTo(bar, QPoint(0, copy->height())).y()) << "inside the card";
    }
}

// Whether the guard takes the active window is checked on a real X server (CaptureOnX11Test):
// the offscreen platform activates every window it shows.
TEST_F(OverlayPanelsTest, TheGuardLeavesAnIntendedHideAloneAndReshowsAnAccidentalOne)
{
    // A new window counts as hidden on purpose, so the guard must not bring it up before the first
    // show.
    ChatOverlayWindow panel(quietBar());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.isIntentionallyHidden());
    panel.checkVisibility();
    EXPECT_FALSE(panel.isVisible()) << "hidden on purpose stays hidden";

    panel.show(false);
    ASSERT_TRUE(panel.isVisible());
    // QWidget::hide still goes through the virtual setVisible, so the panel can refuse it on the
    // spot and no guard check is needed before the next line.
    panel.QWidget::hide();
    EXPECT_TRUE(panel.isVisible()) << "a hide the program did not ask for is refused";
    // The qualified call skips the panel's own override and really hides the window. Now the guard
    // has to bring it back, and it is called directly so the test need not wait for its timer.
    panel.QWidget::setVisible(false);
    panel.checkVisibility();
    EXPECT_TRUE(panel.isVisible()) << "the guard brings it back";

    panel.close();
    EXPECT_TRUE(panel.isVisible()) << "never closed";
    // The panel's own hide, unlike the two calls through QWidget above, marks the hide as
    // intended. The wait after it gives the guard's timer time to run.
    panel.hide();
    EXPECT_FALSE(panel.isVisible());
    QTest::qWait(30);
    EXPECT_FALSE(panel.isVisible()) << "guard ticks leave an intended hide alone";
}

TEST(OverlayPlacementTest, PanelsSitAtTheTopCentreAndTheCentreRight)
{
    // With x at 1010, 430 points remain to the right edge. With y at 262.5, the same space above
    // and below leaves 875 - 525 = 350 for the panel.
    EXPECT_EQ(LiveInsightsWindow::centerRightOrigin(QRectF(0, 0, 1440, 875)), QPointF(1010, 262.5));
    // A panel 600 wide is centred at (1440 - 600) / 2 = 420, and y is 10 below the top of the
    // area, 25 + 10 = 35. On the second screen the left edge counts too: 1920 + (1280 - 600) / 2 =
    // 2260.
    EXPECT_EQ(ChatOverlayWindow::topCenterOrigin(QRect(0, 25, 1440, 875)), QPoint(420, 35));
    EXPECT_EQ(ChatOverlayWindow::topCenterOrigin(QRect(1920, 0, 1280, 800)), QPoint(2260, 10));
}

TEST_F(OverlayPanelsTest, OurPanelsStayOnScreenAndTheirAreaIsBlankInThePicture)
{
    ScreenSharingConsent::setGranted(true);
    ChatOverlayWindow panel(quietBar());
    panel.show(false);
    // Never shown: it must neither be counted among the visible panels nor be brought up by the
    // capture.
    LiveInsightsWindow hidden;
    // Installed after the panel is shown, so it counts just the hides that happen from here on.
    const HideCounter blinks(&panel);
    // A screen of two pixels per point, all light.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    int grabs = 0;
    // Stays at -1 if the grab never ran, which a count of 0 could not tell.
    qsizetype visibleAtGrab = -1;
    // Stands in for the real screen grab and looks at the panels at the very moment the picture
    // would be taken.
    const ScreenshotService service([&] {
        ++grabs;
        visibleAtGrab = FloatingPanel::visiblePanels().size();
        QImage image(screen.size() * 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    });
    const auto text = runTask(service.captureScreenshot());
    // Two optionals lie inside each other: the outer one comes from runTask, the inner one from
    // the capture, which may yield no picture.
    ASSERT_TRUE(text && *text);
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(visibleAtGrab, 1) << "our panel stays on screen for the grab";
    EXPECT_EQ(blinks.hides(), 0) << "and never blinks";
    EXPECT_FALSE(hidden.isVisible()) << "a hidden panel stays hidden";
    const QByteArray jpeg = QByteArray::fromBase64(text->value().toLatin1());
    // A JPEG file begins with the bytes FF D8. The check after it holds because padded Base64 has
    // a length divisible by four.
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "a JPEG";
    EXPECT_EQ(text->value().size() % 4, 0);

    QImage picture;
    ASSERT_TRUE(picture.loadFromData(jpeg, "JPG"));
    const auto *inputBar = panel.findChild<QWidget *>(QStringLiteral("inputBar"));
    ASSERT_TRUE(inputBar);
    // Takes the middle of the input bar from global coordinates to the screen's own, still in
    // points. Doubling it below gives pixels: point (300, 40) is pixel (600, 80).
    const QPoint onTheBar = inputBar->mapToGlobal(inputBar->rect().center()) - screen.topLeft();
    // The bounds leave room because JPEG does not keep exact colours: blank means nearly black,
    // and the grabbed white stays nearly white.
    EXPECT_LT(qGray(picture.pixel(onTheBar * 2)), 40) << "the command bar is blank in the picture";
    // Near the bottom left corner, well away from the panel at the top centre.
    const QPoint besideThePanel(screen.width() / 10, screen.height() - 10);
    EXPECT_GT(qGray(picture.pixel(besideThePanel * 2)), 215) << "the rest of the screen is as grabbed";
}

TEST_F(OverlayPanelsTest, NothingIsCapturedWithoutConsent)
{
    int grabs = 0;
    const ScreenshotService service([&] {
        ++grabs;
        return QImage(8, 8, QImage::Format_RGB32);
    });
    const auto text = runTask(service.captureScreenshot());
    ASSERT_TRUE(text);
    // The task finished but holds no picture. The count of grabs shows that the screen was not
    // even read, rather than read and thrown away.
    EXPECT_FALSE(*text);
    EXPECT_EQ(grabs, 0);
}

TEST_F(OverlayPanelsTest, ASuggestionFillsTheFieldAndAQuestionIsSubmittedAfterAPause)
{
    ScreenSharingConsent::setGranted(true);
    FrostedCommandBar *bar = quietBar();
    ChatOverlayWindow panel(bar);
    FrostedCommandBarViewModel *engine = bar->viewModel();

    NotificationCenter::shared().post(QStringLiteral("PopulateChatInput"), {{QStringLiteral("text"), QStringLiteral("Summarize this")}});
    EXPECT_EQ(bar->answerPanel()->questionField()->toPlainText(), QStringLiteral("Summarize this"));
    EXPECT_TRUE(engine->showInputInResponse());
    // Gives a delayed submission time to happen, so that the check below means something.
    QTest::qWait(30);
    EXPECT_FALSE(engine->isLoading()) << "without a question mark nothing is submitted";

    NotificationCenter::shared().post(QStringLiteral("PopulateChatInput"), {{QStringLiteral("text"), 42}});
    EXPECT_EQ(engine->askText(), QStringLiteral("Summarize this")) << "a text that is not a string changes nothing";

    NotificationCenter::shared().post(QStringLiteral("PopulateChatInput"), {{QStringLiteral("text"), QStringLiteral("What is this?")}});
    // The first wait is needed because isLoading is still false during the pause before the
    // submission. Waiting for that flag alone would succeed at once, before the question had gone
    // out.
    ASSERT_TRUE(waitFor([&] { return engine->currentQuestion() == QStringLiteral("What is this?"); }));
    ASSERT_TRUE(waitFor([&] { return !engine->isLoading(); }));

    NotificationCenter::shared().post(QStringLiteral("ClearAIResponse"));
    EXPECT_FALSE(engine->showResponse());
    EXPECT_TRUE(engine->responseText().isEmpty());
}

TEST_F(OverlayPanelsTest, HideKeepsTheAnswerForTheNextShow)
{
    FrostedCommandBar *bar = quietBar();
    ChatOverlayWindow panel(bar);
    panel.show(false);
    bar->viewModel()->showAskInput();
    bar->viewModel()->setAskText(QStringLiteral("Draft question"));
    // The hide is asked of the bar, not the window, so this also covers the way from the bar to
    // the window that holds it.
    bar->hideOverlay();
    EXPECT_FALSE(panel.isVisible());
    panel.show(true);
    EXPECT_TRUE(bar->viewModel()->showInputInResponse());
    EXPECT_EQ(bar->answerPanel()->questionField()->toPlainText(), QStringLiteral("Draft question"));
}

// The texts the founder reads on the bar and its card, from every shown button and label.
QStringList shownTexts(QWidget *root)
{
    // isVisibleTo(root) asks whether a widget would show if root did, so the result does not
    // depend on root itself being on screen. A button adds its text and its hint, and the hint may
    // be empty.
    QStringList texts;
    for (const auto *button : root->findChildren<OverlayButton *>())
        if (button->isVisibleTo(root))
            texts << button->look().text << button->look().hint;
    for (const auto *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

TEST_F(OverlayPanelsTest, TheBarNamesOnlyKeysThatWorkHereAndSaysWhatItIsDoingOnce)
{
    ScreenSharingConsent::setGranted(true);
    // The screenshot is taken when this timer, set far off, is restarted to fire at once.
    QTimer captureDone;
    captureDone.setSingleShot(true);
    // Already running when the capture begins to wait on it. The hour keeps the question in its
    // capturing stage until the test lets it go on.
    captureDone.start(std::chrono::hours(1));
    FrostedCommandBarViewModel::Environment environment;
    environment.showPanel = [](bool) {};
    environment.showLiveInsights = [](bool) {};
    environment.captureScreenshot = [&captureDone]() -> QCoro::Task<std::optional<QString>> {
        co_await qCoro(captureDone).waitForTimeout();
        co_return std::nullopt;
    };
    auto *bar = new FrostedCommandBar(new FrostedCommandBarViewModel(environment));
    ChatOverlayWindow panel(bar);
    panel.show(false);
    for (const QString &text : shownTexts(bar))
        EXPECT_FALSE(text.contains(QChar(0x2318))) << "no Command key on Linux: " << text.toStdString();
    auto *ask = bar->findChild<OverlayButton *>(QStringLiteral("askButton"));
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->look().hint.isEmpty()) << "no key is named while none is held";

    QTest::mouseClick(ask, Qt::LeftButton);
    QTest::keyClicks(bar->answerPanel()->questionField(), QStringLiteral("How strong is the traction slide?"));
    QTest::keyClick(bar->answerPanel()->questionField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return bar->viewModel()->loadingText() == QStringLiteral("Capturing screenshot..."); }));
    // The bar and the card are searched together, so the same progress text shown in both would
    // count as 2.
    EXPECT_EQ(shownTexts(bar).count(QStringLiteral("Capturing screenshot...")), 1);
    EXPECT_FALSE(ask->isEnabled());

    // Restarting the timer at zero lets the capture finish with no picture. Loading has to end
    // before the test returns, since the capture uses the local timer by reference.
    captureDone.start(0);
    ASSERT_TRUE(waitFor([&] { return !bar->viewModel()->isLoading(); }));
}

// The consent box answered as the founder answers it: what was chosen is stored and decides
// whether the assistant sees the screen and answers.
TEST_F(OverlayPanelsTest, TheFoundersAnswerToTheConsentBoxDecidesWhetherTheAssistantAnswers)
{
    // Compares the whole text of a button, so a reworded button is no longer found and the result
    // is nullptr.
    const auto buttonNamed = [](QMessageBox *box, const QString &text) -> QPushButton * {
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    };
    struct AnswerCase
    {
        const char *name;
        std::function<void(QMessageBox *)> answer;
        bool allowed;
    };
    // Both outcomes are reached by mouse and by keyboard. The keys go to the box itself, not to a
    // button, so they also check which choice Return and Escape stand for.
    const QList<AnswerCase> cases = {
        {"a click on Allow", [&](QMessageBox *box) { QTest::mouseClick(buttonNamed(box, QStringLiteral("Allow Screen Sharing")), Qt::LeftButton); }, true},
        {"Return", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }, true},
        {"a click on Not Now", [&](QMessageBox *box) { QTest::mouseClick(buttonNamed(box, QStringLiteral("Not Now")), Qt::LeftButton); }, false},
        {"Escape", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
    };
    for (const AnswerCase &test : cases) {
        SCOPED_TRACE(test.name);
        // The case before may have granted consent, and with consent given the box would not
        // appear.
        ScreenSharingConsent::setGranted(false);
        FakeAiService fake;
        FrostedCommandBarViewModel::Environment environment;
        environment.openAIService = fake.serviceFactory(std::chrono::seconds(500));
        environment.showPanel = [](bool) {};
        environment.showLiveInsights = [](bool) {};
        environment.captureScreenshot = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("c2NyZWVu"); };
        auto *bar = new FrostedCommandBar(new FrostedCommandBarViewModel(environment));
        ChatOverlayWindow panel(bar);
        panel.show(false);
        // Both replies are queued before it is known whether they will be used. The classification
        // says the question is not about the pitch deck, so the second reply is the general
        // answer. When consent is refused both stay unused, and a new fake per case keeps them out
        // of the next one.
        fake.enqueue({FakeAiService::chatToolCall(QStringLiteral("classify_pitch_deck_question"),
                                                  QStringLiteral(R"({"isPitchDeckRelated": false, "confidence": 0.9, "reasoning": "general"})")),
                      FakeAiService::responsesText(QStringLiteral("resp_consent"), {QStringLiteral("Your screen shows a spreadsheet.")})});

        QTest::mouseClick(bar->findChild<OverlayButton *>(QStringLiteral("askButton")), Qt::LeftButton);
        QTest::keyClicks(bar->answerPanel()->questionField(), QStringLiteral("What is on my screen?"));
        QTest::keyClick(bar->answerPanel()->questionField(), Qt::Key_Return);
        QMessageBox *box = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // The box comes up some time after Return, so it is looked up anew on each try. It
            // must also be visible before a click or key is sent to it.
            box = panel.findChild<QMessageBox *>(QStringLiteral("screenSharingConsent"));
            return box && box->isVisible();
        }));
        test.answer(box);
        ASSERT_TRUE(waitFor([&] { return !bar->viewModel()->isLoading(); }));

        EXPECT_EQ(ScreenSharingConsent::isGranted(), test.allowed);
        const auto *answer = bar->findChild<QLabel *>(QStringLiteral("answerText"));
        ASSERT_NE(answer, nullptr);
        if (test.allowed) {
            EXPECT_TRUE(answer->text().startsWith(QStringLiteral("Your screen shows a spreadsheet."))) << answer->text().toStdString();
            EXPECT_EQ(fake.requests().size(), 2) << "the question's classification and its answer";
        } else {
            // The refusal is compared in full, while the granted answer above is checked by its
            // beginning.
            EXPECT_EQ(answer->text(), ScreenSharingConsent::declinedAnswer());
            EXPECT_TRUE(fake.requests().isEmpty()) << "nothing reached the assistant";
        }
    }
}

} // namespace

#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "app/SidebarView.h"
#include "features/onboarding/OnboardingTooltipView.h"
#include "features/onboarding/OnboardingView.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/onboarding/PitchDeckUploaderView.h"
#include "models/SidebarSelection.h"
#include "services/tour/OnboardingTooltipManager.h"

#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/FileDialogs.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TinyPdf.h"
#include "ui/KeptClear.h"
#include "ui/OverlayHost.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using TourStep = OnboardingTooltipManager::OnboardingStep;

class OnboardingShellTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override
    {
        AuthService::shared().setShowOnboarding(false);
        SessionHelpers::signOut();
        OnboardingTooltipManager::shared().resetTooltipOnboarding();
        DelayScale::setFactor(1.0);
    }

    // A 900 by 600 window with a sidebar list holding the long list's row the bubble points at.
    static QWidget *addLonglistRow(QWidget &host)
    {
        host.resize(900, 600);
        auto *list = new QWidget(&host);
        list->setGeometry(0, 100, 300, 400);
        auto *row = new QWidget(list);
        row->setObjectName(OnboardingTooltipView::targetRowName);
        row->setGeometry(10, 100, 220, 36);
        return row;
    }
};

// The bubble's arrow touches the middle of the row's trailing edge and follows it.
TEST_F(OnboardingShellTest, TheBubblePointsAtTheLonglistRowAndFollowsIt)
{
    // A founder whom an earlier run of this test has not shown the long list yet.
    Defaults::standard().remove(OnboardingTooltipManager::tooltipKey(TourStep::viewLonglist));
    OnboardingTooltipManager tour;
    QWidget host;
    QWidget *row = addLonglistRow(host);
    OnboardingTooltipView bubble(&tour, &host);
    host.show();
    tour.startTooltipOnboarding();
    QTest::qWait(10);
    ASSERT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.arrowTipInHost(), QPoint(230, 218));

    row->setGeometry(10, 200, 260, 40);
    EXPECT_TRUE(waitFor([&bubble] { return bubble.arrowTipInHost() == QPoint(270, 320); })) << "tip at " << bubble.arrowTipInHost().y();
    // The list moves, the row keeps its place in it.
    row->parentWidget()->move(0, 150);
    EXPECT_TRUE(waitFor([&bubble] { return bubble.arrowTipInHost() == QPoint(270, 370); })) << "tip at " << bubble.arrowTipInHost().y();
    tour.moveToNextStep();
    EXPECT_FALSE(bubble.isVisible());
}

// A button, or a screen's line of words marked to be read, just above or just below the place of
// a centred bubble: the bubble slides along the row's edge to leave it uncovered, and its arrow
// stays on the row.
TEST_F(OnboardingShellTest, TheBubbleLeavesAButtonOrAMarkedLineBesideTheRowUncovered)
{
    struct Case
    {
        const char *name;
        QRect place;
        bool line;
        bool shownLater; // the line appears once the bubble is up (after the questionnaire)
    };
    // The arrow's tip lands at (230, 218); the bubble's two lines make it about 58 high.
    const Case cases[] = {{"a button above", QRect(240, 150, 160, 45), false, false},
                          {"a button below", QRect(240, 242, 160, 40), false, false},
                          {"a line below", QRect(240, 242, 500, 20), true, false},
                          {"a line that shows later", QRect(240, 242, 500, 20), true, true}};
    for (const Case &c : cases) {
        // Each case is a fresh founder, whom an earlier test or case may have shown the long list.
        Defaults::standard().remove(OnboardingTooltipManager::tooltipKey(TourStep::viewLonglist));
        OnboardingTooltipManager tour;
        QWidget host;
        addLonglistRow(host);
        QWidget *button = nullptr;
        if (c.line) {
            auto *note = new QLabel(QStringLiteral("Your profile is saved. Press \"Find Matches\" to match investors with your company."), &host);
            KeptClear::mark(note);
            button = note;
        } else {
            button = new QPushButton(QStringLiteral("Find Matches"), &host);
        }
        button->setGeometry(c.place);
        button->setVisible(!c.shownLater);
        OnboardingTooltipView bubble(&tour, &host);
        host.show();
        tour.startTooltipOnboarding();
        ASSERT_TRUE(waitFor([&bubble] { return bubble.isVisible() && bubble.arrowTipInHost() == QPoint(230, 218); }))
            << c.name << ": tip at " << bubble.arrowTipInHost().x() << "," << bubble.arrowTipInHost().y();
        if (c.shownLater) {
            button->show();
            EXPECT_TRUE(waitFor([&] { return !bubble.bubbleRectInHost().intersects(button->geometry()); })) << c.name;
        }
        const QRect body = bubble.bubbleRectInHost();
        const QRect centred(body.x(), 218 - body.height() / 2, body.width(), body.height());
        ASSERT_TRUE(centred.intersects(button->geometry())) << c.name << ": a centred bubble would leave it alone";
        EXPECT_FALSE(body.intersects(button->geometry())) << c.name << ": bubble " << body.y() << ".." << body.bottom();
        EXPECT_TRUE(body.contains(QPoint(body.x() + 1, 218))) << c.name << ": the arrow leaves the bubble's side";
    }
}

// A sheet over the screen covers the bubble's place: the bubble lies under it, hidden, and comes
// back when the sheet goes; a sheet elsewhere leaves it alone.
TEST_F(OnboardingShellTest, TheBubbleStaysUnderASheet)
{
    struct Case
    {
        const char *name;
        QRect screen;
        bool covers;
    };
    const Case cases[] = {{"over the screen beside the sidebar", QRect(300, 0, 600, 600), true},
                          {"over the lower part of the screen", QRect(300, 400, 600, 200), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Defaults::standard().remove(OnboardingTooltipManager::tooltipKey(TourStep::viewLonglist));
        OnboardingTooltipManager tour;
        QWidget host;
        addLonglistRow(host);
        auto *screen = new QWidget(&host);
        screen->setGeometry(c.screen);
        OnboardingTooltipView bubble(&tour, &host);
        OverlayHost sheet(screen);
        sheet.setCard(new QLabel(QStringLiteral("Ada Byron, Partner")));
        host.show();
        tour.startTooltipOnboarding();
        ASSERT_TRUE(waitFor([&bubble] { return bubble.isVisible(); }));
        sheet.setPresented(true);
        // The bubble answers the sheet's showing in the next turn of the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(bubble.isVisible(), !c.covers);
        sheet.setPresented(false);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bubble.isVisible());
    }
}

// As on the search screen after the questionnaire: the header's button lies just above the row and
// the line under it just below, so no place beside the row leaves the line clear. The bubble
// stays, its arrow on the row, and the line makes room: its words read below the bubble and what
// follows it moves down with them. When the line goes its room goes too.
TEST_F(OnboardingShellTest, ALineTheBubbleCannotLeaveClearMakesRoomBelowIt)
{
    Defaults::standard().remove(OnboardingTooltipManager::tooltipKey(TourStep::viewLonglist));
    OnboardingTooltipManager tour;
    QWidget host;
    addLonglistRow(host);
    auto *screen = new QWidget(&host);
    screen->setGeometry(240, 150, 600, 400);
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *header = new QPushButton(QStringLiteral("Find Matches"), screen);
    header->setFixedHeight(40);
    auto *note = new QLabel(QStringLiteral("Your profile is saved. Press \"Find Matches\" to match investors with your company."), screen);
    KeptClear::mark(note);
    note->hide();
    auto *below = new QPushButton(QStringLiteral("Add to Shortlist"), screen);
    column->addWidget(header);
    column->addWidget(note);
    column->addWidget(below);
    column->addStretch(1);
    OnboardingTooltipView bubble(&tour, &host);
    host.show();
    tour.startTooltipOnboarding();
    ASSERT_TRUE(waitFor([&bubble] { return bubble.isVisible(); }));
    const QRect headerPlace = header->geometry().translated(screen->pos());
    const auto wordsPlace = [&] { return note->contentsRect().translated(note->pos() + screen->pos()); };
    const auto belowPlace = [&] { return below->geometry().translated(screen->pos()); };
    // Clear of the header, the bubble lies where the line shows under it.
    ASSERT_FALSE(bubble.bubbleRectInHost().intersects(headerPlace)) << "the bubble starts at " << bubble.bubbleRectInHost().y();
    ASSERT_TRUE(bubble.bubbleRectInHost().intersects(QRect(headerPlace.x(), headerPlace.bottom() + 1, headerPlace.width(), 20)));

    note->show();
    EXPECT_TRUE(waitFor([&] {
        const QRect body = bubble.bubbleRectInHost();
        return bubble.isVisible() && !body.intersects(wordsPlace()) && !body.intersects(belowPlace()) && !body.intersects(headerPlace);
    })) << "bubble " << bubble.isVisible() << " at " << bubble.bubbleRectInHost().y() << ".." << bubble.bubbleRectInHost().bottom()
        << ", words at " << wordsPlace().y() << ", the button below at " << belowPlace().y();
    EXPECT_EQ(bubble.arrowTipInHost(), QPoint(230, 218));
    EXPECT_GT(wordsPlace().top(), bubble.bubbleRectInHost().bottom()) << "the words read below the bubble";
    EXPECT_GT(belowPlace().top(), wordsPlace().bottom()) << "what follows the line moves down with it";

    // Hidden, the line gives its room back; shown again, it makes room again.
    note->hide();
    EXPECT_TRUE(waitFor([&] { return note->contentsRect().top() == 0; }));
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.arrowTipInHost(), QPoint(230, 218));
    note->show();
    ASSERT_TRUE(waitFor([&] { return wordsPlace().top() > bubble.bubbleRectInHost().bottom(); }));
    // The tour ends: the words go back under the header.
    tour.moveToNextStep();
    EXPECT_TRUE(waitFor([&] { return !bubble.isVisible() && note->contentsRect().top() == 0; }));
}

TEST_F(OnboardingShellTest, NoRowNoBubble)
{
    OnboardingTooltipManager tour;
    QWidget host;
    OnboardingTooltipView bubble(&tour, &host);
    host.show();
    tour.startTooltipOnboarding();
    QTest::qWait(10);
    EXPECT_EQ(bubble.targetRow(), nullptr);
    EXPECT_FALSE(bubble.isVisible());
}

// Sign up, complete the onboarding in the main window's sheet, see the bubble, open the long list.
TEST_F(OnboardingShellTest, ANewFounderCompletesTheOnboardingAndEndsTheTourAtTheLonglist)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    ContentView view;
    // The sidebar's own row.
    auto *row = view.sidebar()->findChild<QWidget *>(OnboardingTooltipView::targetRowName);
    ASSERT_NE(row, nullptr);
    view.resize(1200, 800);
    view.show();
    auto *sheet = view.findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"));
    ASSERT_TRUE(waitFor([&] { return (sheet = view.window()->findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"))) != nullptr; }));
    auto *onboarding = sheet->findChild<OnboardingView *>();
    ASSERT_NE(onboarding, nullptr);

    QTemporaryDir folder;
    const QString deckPath = writeTinyPdf(folder);
    ASSERT_FALSE(deckPath.isEmpty());
    OnboardingViewModel *model = onboarding->viewModel();
    auto *next = onboarding->findChild<QPushButton *>(QStringLiteral("onboardingNextButton"));
    next->click();
    model->setFirstName(QStringLiteral("Ada"));
    model->setLastName(QStringLiteral("Byron"));
    model->setCompanyName(QStringLiteral("Engines"));
    model->setIndustry(QStringLiteral("Archiving Service"));
    model->setCompanyLocation(QStringLiteral("London"));
    model->setCompanyDescription(QStringLiteral("Computing"));
    // The deck is picked in the file dialog that a click on the upload area opens.
    auto *uploader = onboarding->findChild<PitchDeckUploaderView *>();
    ASSERT_NE(uploader, nullptr);
    FileDialogs::acceptWhenOpened(deckPath);
    QTest::mouseClick(uploader, Qt::LeftButton);
    ASSERT_TRUE(model->pitchDeckUploadState().is(PitchDeckUploadState::Kind::Selected));
    next->click();
    ASSERT_EQ(model->step(), OnboardingViewModel::Step::Terms);
    model->toggleTermsAccepted();
    model->togglePrivacyAccepted();
    // A moment after the sheet has closed the window shows "Investor Database" again.
    bool reselectedAfterClosing = false;
    QObject watcher;
    QObject::connect(view.viewModel()->selection(), &SidebarSelection::changed, &watcher, [&reselectedAfterClosing] {
        reselectedAfterClosing = reselectedAfterClosing || !AuthService::shared().showOnboarding();
    });
    next->click();

    // Generous: the upload, the save and the profile load on a loaded machine.
    ASSERT_TRUE(waitFor([] { return !AuthService::shared().showOnboarding(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(waitFor([&reselectedAfterClosing] { return reselectedAfterClosing; }));
    OnboardingTooltipManager &tour = OnboardingTooltipManager::shared();
    ASSERT_TRUE(waitFor([&tour] { return tour.isTooltipVisible(); }));
    auto *bubble = view.findChild<OnboardingTooltipView *>();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(waitFor([bubble] { return bubble->isVisible(); }));
    EXPECT_EQ(bubble->targetRow(), row);
    // The sidebar's header fills in once the profile has loaded and pushes the rows down; the
    // bubble follows.
    const auto pointsAtRow = [&] { return bubble->arrowTipInHost() == row->mapTo(&view, QPoint(row->width(), row->height() / 2)); };
    EXPECT_TRUE(waitFor(pointsAtRow));
    // It lies beside "Find Matches", the search screen's first control, not over it.
    auto *findMatches = view.findChild<QPushButton *>(QStringLiteral("matchButton"));
    ASSERT_NE(findMatches, nullptr);
    EXPECT_FALSE(bubble->bubbleRectInHost().intersects(QRect(findMatches->mapTo(&view, QPoint(0, 0)), findMatches->size())));

    // The founder clicks the row in the window, past the bubble's layer.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, row->mapTo(view.window(), row->rect().center()));
    EXPECT_EQ(tour.currentStep(), TourStep::none);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_TRUE(Defaults::standard().flag(OnboardingTooltipManager::tooltipKey(TourStep::viewLonglist)));
    EXPECT_EQ(tour.currentView(), QStringLiteral("My Investor Longlist"));
}

} // namespace

#include "SearchFixture.h"

#include "features/search/AddBulkPopover.h"
#include "features/search/AddBulkRun.h"
#include "features/search/AddBulkViewModel.h"
#include "platform/NotificationCenter.h"
#include "support/RunTask.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

QRect sliderPart(QSlider *slider, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
}

// Where the handle's centre stands along the groove, from 0 (left end) to 1 (right end).
double handleShare(QSlider *slider)
{
    const QRect groove = sliderPart(slider, QStyle::SC_SliderGroove);
    const QRect handle = sliderPart(slider, QStyle::SC_SliderHandle);
    const double travel = groove.width() - handle.width();
    return (handle.center().x() - groove.left() - handle.width() / 2.0) / travel;
}

class AddBulkTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        NotificationCenter::shared().observe(QStringLiteral("InvestorAddedToLonglist"), &observer, [this](const QVariantMap &) { ++posted; });
    }

    void TearDown() override
    {
        NotificationCenter::shared().removeObservers(&observer);
        SearchFixture::TearDown();
    }

    QUuid scored(const QString &name, std::optional<double> score, const QJsonValue &linkedin)
    {
        QJsonObject extra;
        if (!linkedin.isUndefined())
            extra.insert(QStringLiteral("linkedin"), linkedin);
        const QUuid id = addInvestor(name, extra);
        if (score)
            addMatch(id, *score);
        return id;
    }

    QStringList queuedLinks() const
    {
        QStringList links;
        for (const InvestorData &entry : queue->entries())
            links.append(entry.linkedinLink);
        return links;
    }

    QObject observer;
    int posted = 0;
};

TEST_F(AddBulkTest, AddsEachQualifyingLinkOnceInOneWriteAndKeepsTheShortlist)
{
    scored(QStringLiteral("A exact"), 0.8, QStringLiteral("linkedin.com/in/exact"));
    scored(QStringLiteral("B below"), 0.79, QStringLiteral("linkedin.com/in/below"));
    scored(QStringLiteral("C unscored"), std::nullopt, QStringLiteral("linkedin.com/in/unscored"));
    scored(QStringLiteral("D null link"), 0.9, QJsonValue::Null);
    scored(QStringLiteral("E empty link"), 0.9, QString());
    scored(QStringLiteral("F shared"), 0.95, QStringLiteral("linkedin.com/in/shared"));
    scored(QStringLiteral("G shared"), 0.85, QStringLiteral("linkedin.com/in/shared"));
    scored(QStringLiteral("H queued"), 1.0, QStringLiteral("linkedin.com/in/queued"));
    scored(QStringLiteral("I queued in other case"), 0.9, QStringLiteral("linkedin.com/in/Other/"));
    queue->append({InvestorData::pending(QStringLiteral("linkedin.com/in/queued")), InvestorData::pending(QStringLiteral("linkedin.com/in/other"))});
    auto model = makeModel();
    int queueWrites = 0;
    QObject::connect(queue.get(), &ResearchQueueStore::changed, &observer, [&] { ++queueWrites; });

    AddBulkViewModel panel(model.get());
    int closes = 0;
    QObject::connect(&panel, &AddBulkViewModel::closeRequested, &observer, [&] { ++closes; });
    ASSERT_TRUE(runVoidTask(panel.calculateMatchingCount(0.8)));
    EXPECT_EQ(panel.matchingScoreCount(), std::optional<qint64>(7));
    ASSERT_TRUE(runVoidTask(panel.addAllMatchingToShortlist()));

    QStringList links = queuedLinks();
    EXPECT_EQ(links.mid(0, 2), (QStringList{QStringLiteral("linkedin.com/in/queued"), QStringLiteral("linkedin.com/in/other")}));
    links = links.mid(2);
    links.sort();
    EXPECT_EQ(links, (QStringList{QStringLiteral("linkedin.com/in/exact"), QStringLiteral("linkedin.com/in/shared")}))
        << "the queue holds a person once, whatever the case of their link";
    EXPECT_EQ(queueWrites, 1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel.isAdding());
    EXPECT_TRUE(model->addedInvestors().contains(QStringLiteral("linkedin.com/in/shared")));
    EXPECT_TRUE(makeModel()->addedInvestors().contains(QStringLiteral("linkedin.com/in/exact")));

    ASSERT_TRUE(runVoidTask(panel.addAllMatchingToShortlist()));
    EXPECT_EQ(queue->entries().size(), 4);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(closes, 2);
}

TEST_F(AddBulkTest, IdsGoInBatchesOfFiveHundredAndAThousandAndOneAreAllAdded)
{
    QList<QUuid> ids;
    for (int index = 0; index < 1001; ++index)
        ids.append(QUuid::createUuid());
    const QList<QList<QUuid>> groups = AddBulkRun::batches(ids);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].size(), 500);
    EXPECT_EQ(groups[1].size(), 500);
    EXPECT_EQ(groups[2], QList<QUuid>{ids.last()});

    QList<QJsonObject> rows;
    for (int index = 0; index < 1001; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/i%1").arg(index)}});
    QJsonArray matches;
    for (const QUuid &id : addInvestors(rows))
        matches.append(QJsonObject{{QStringLiteral("user_id"), userId.toString(QUuid::WithoutBraces)},
                                   {QStringLiteral("investor_id"), id.toString(QUuid::WithoutBraces)},
                                   {QStringLiteral("similarity_score"), 0.9}});
    BackendQuery insertion = client->from(QStringLiteral("matched_investors"));
    insertion.insert(matches).returningNothing();
    const auto inserted = runTask(insertion.execute());
    ASSERT_TRUE(inserted && inserted->ok());
    auto model = makeModel();
    const auto summary = runTask(AddBulkRun::addAtThreshold(model.get(), 80.0), std::chrono::seconds(60));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->added, 1001);
    EXPECT_EQ(queue->entries().size(), 1001);
}

TEST_F(AddBulkTest, AFailedFilterQueryShowsNoCountAndTheLatestCountWins)
{
    scored(QStringLiteral("A"), 0.5, QStringLiteral("linkedin.com/in/a"));
    scored(QStringLiteral("B"), 0.9, QStringLiteral("linkedin.com/in/b"));
    auto model = makeModel();
    AddBulkViewModel panel(model.get());
    panel.calculateMatchingCount(0.4);
    ASSERT_TRUE(runVoidTask(panel.calculateMatchingCount(0.8)));
    EXPECT_TRUE(waitFor([&] { return !panel.isCalculatingCount(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.matchingScoreCount(), std::optional<qint64>(1));

    panel.scheduleCountUpdate(85.0);
    panel.scheduleCountUpdate(0.0);
    EXPECT_TRUE(waitFor([&] { return panel.matchingScoreCount() == std::optional<qint64>(2); }));

    backend.stop();
    ASSERT_TRUE(runVoidTask(panel.calculateMatchingCount(0.8)));
    EXPECT_FALSE(panel.matchingScoreCount());
    EXPECT_FALSE(panel.isCalculatingCount());
    ASSERT_TRUE(runVoidTask(panel.addAllMatchingToShortlist()));
    EXPECT_TRUE(queue->entries().isEmpty());
    EXPECT_EQ(posted, 0);
}

TEST_F(AddBulkTest, TheHandleStandsOnTheThresholdTheLabelReadsAndTheCountFollowsADrag)
{
    scored(QStringLiteral("A"), 0.5, QStringLiteral("linkedin.com/in/a"));
    scored(QStringLiteral("B"), 0.65, QStringLiteral("linkedin.com/in/b"));
    scored(QStringLiteral("C"), 0.9, QStringLiteral("linkedin.com/in/c"));
    auto model = makeModel();
    AddBulkPopover popover(model.get());
    popover.show();
    auto *slider = popover.findChild<QSlider *>(QStringLiteral("thresholdSlider"));
    auto *label = popover.findChild<QLabel *>(QStringLiteral("thresholdLabel"));
    auto *count = popover.findChild<QLabel *>(QStringLiteral("matchingCount"));
    ASSERT_TRUE(slider && label && count);
    ASSERT_TRUE(waitFor([&] { return count->isVisible(); }));
    EXPECT_EQ(label->text(), QStringLiteral("80%"));
    EXPECT_EQ(count->text(), QStringLiteral("(1 matching)"));
    EXPECT_NEAR(handleShare(slider), 0.8, 0.02);

    // The founder drags the handle to 60 % of the groove.
    const QRect groove = sliderPart(slider, QStyle::SC_SliderGroove);
    const QRect handle = sliderPart(slider, QStyle::SC_SliderHandle);
    const int travel = groove.width() - handle.width();
    const QPoint target(groove.left() + handle.width() / 2 + int(0.6 * travel), handle.center().y());
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    QMouseEvent move(QEvent::MouseMove, target, slider->mapToGlobal(target), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, target);
    EXPECT_EQ(label->text(), QStringLiteral("60%"));
    EXPECT_NEAR(handleShare(slider), 0.6, 0.02);
    EXPECT_TRUE(waitFor([&] { return count->isVisible() && count->text() == QStringLiteral("(2 matching)"); }));

    // A threshold set by the panel's state moves the handle with the label.
    popover.viewModel()->scheduleCountUpdate(25.0);
    EXPECT_EQ(label->text(), QStringLiteral("25%"));
    EXPECT_NEAR(handleShare(slider), 0.25, 0.02);
}

// With nothing matching the threshold there is nothing to add: the button waits for a lower one.
TEST_F(AddBulkTest, TheAddButtonIsOffWhileNothingMatches)
{
    scored(QStringLiteral("A"), 0.5, QStringLiteral("linkedin.com/in/a"));
    auto model = makeModel();
    AddBulkPopover popover(model.get());
    popover.show();
    auto *count = popover.findChild<QLabel *>(QStringLiteral("matchingCount"));
    auto *add = popover.findChild<QPushButton *>(QStringLiteral("addButton"));
    ASSERT_TRUE(count && add);
    ASSERT_TRUE(waitFor([&] { return count->isVisible(); }));
    EXPECT_EQ(count->text(), QStringLiteral("(0 matching)"));
    EXPECT_FALSE(add->isEnabled());

    popover.viewModel()->scheduleCountUpdate(40.0);
    EXPECT_TRUE(waitFor([&] { return count->isVisible() && count->text() == QStringLiteral("(1 matching)"); }));
    EXPECT_TRUE(add->isEnabled());
}

// An add that cannot reach the backend keeps the panel open with the reason and queues nobody;
// once the backend is back the same click adds and closes the panel.
TEST_F(AddBulkTest, AnAddThatCannotReachTheBackendSaysSoAndTheNextClickAdds)
{
    scored(QStringLiteral("A"), 0.9, QStringLiteral("linkedin.com/in/a"));
    auto model = makeModel();
    AddBulkPopover popover(model.get());
    popover.show();
    auto *count = popover.findChild<QLabel *>(QStringLiteral("matchingCount"));
    auto *add = popover.findChild<QPushButton *>(QStringLiteral("addButton"));
    auto *failure = popover.findChild<QLabel *>(QStringLiteral("addFailureNotice"));
    ASSERT_TRUE(count && add && failure);
    ASSERT_TRUE(waitFor([&] { return count->isVisible() && count->text() == QStringLiteral("(1 matching)"); }));
    EXPECT_FALSE(failure->isVisible());
    QSignalSpy closes(&popover, &AddBulkPopover::closeRequested);

    const quint16 port = backend.port();
    backend.stop();
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !popover.viewModel()->isAdding(); }));
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Nobody was added: "))) << failure->text().toStdString();
    EXPECT_TRUE(failure->text().contains(QStringLiteral("Try again"))) << failure->text().toStdString();
    EXPECT_GE(failure->height(), failure->heightForWidth(failure->width()));
    EXPECT_EQ(closes.count(), 0);
    EXPECT_TRUE(queue->entries().isEmpty());
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(add->isEnabled());

    QString error;
    ASSERT_TRUE(backend.start(dir.path(), port, &error)) << error.toStdString();
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return closes.count() == 1; }));
    EXPECT_FALSE(failure->isVisible());
    EXPECT_EQ(queuedLinks(), QStringList{QStringLiteral("linkedin.com/in/a")});
}

} // namespace

// The onboarding window as the founder goes through it: the progress bar's fill covers the share
// of the track its label states, every unanswered question's field carries the same red outline,
// and a refused Next scrolls the questions to the first one still missing.
#include "features/onboarding/OnboardingView.h"
#include "features/onboarding/OnboardingViewModel.h"

#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "support/FreshTyping.h"
#include "support/RunTask.h"
#include "support/TinyPdf.h"

#include <QAbstractAnimation>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

const QStringList questionFields = {QStringLiteral("firstNameField"),       QStringLiteral("lastNameField"),        QStringLiteral("companyNameField"),
                                    QStringLiteral("industryField"),        QStringLiteral("companyLocationField"), QStringLiteral("companyDescriptionField")};

bool isOrange(QRgb pixel)
{
    return qRed(pixel) > 190 && qGreen(pixel) < 160 && qBlue(pixel) < 130;
}

bool isRed(QRgb pixel)
{
    const QColor red = Palette::systemRed();
    return std::abs(qRed(pixel) - red.red()) < 24 && std::abs(qGreen(pixel) - red.green()) < 24 && std::abs(qBlue(pixel) - red.blue()) < 24;
}

class OnboardingWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.01);
        m_view = std::make_unique<OnboardingView>();
        // The size the card has over a window large enough for it.
        m_view->resize(OnboardingView::cardSize);
        m_view->show();
    }
    void TearDown() override
    {
        m_view.reset();
        DelayScale::setFactor(1.0);
    }

    template<typename T = QWidget>
    T *part(const QString &name) const
    {
        return m_view->findChild<T *>(name);
    }

    void clickNext() const { QTest::mouseClick(part<QPushButton>(QStringLiteral("onboardingNextButton")), Qt::LeftButton); }

    // The share of the track the painted fill covers, once the fill has stopped moving. The
    // track is centred in the bar and the fill starts at its leading end, so the fill's first
    // orange column gives the track's inset on both sides.
    double paintedFillShare() const
    {
        auto *bar = part(QStringLiteral("onboardingProgressBar"));
        auto *moving = bar->findChild<QVariantAnimation *>();
        EXPECT_TRUE(waitFor([moving] { return moving->state() == QAbstractAnimation::Stopped; }));
        const QImage image = m_view->grab(QRect(bar->mapTo(m_view.get(), QPoint(0, 0)), bar->size())).toImage();
        // The fill's middle row, its longest: the rounded ends are shorter above and below.
        double share = 0;
        for (int y = 0; y < image.height(); ++y) {
            int first = -1;
            int last = -1;
            for (int x = 0; x < image.width(); ++x) {
                if (!isOrange(image.pixel(x, y)))
                    continue;
                first = first < 0 ? x : first;
                last = x;
            }
            if (first >= 0)
                share = std::max(share, double(last - first + 1) / double(image.width() - 2 * first));
        }
        return share;
    }

    int labelledPercent() const
    {
        const QString text = part<QLabel>(QStringLiteral("onboardingProgressLabel"))->text();
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("^(\\d+)% Complete$")).match(text);
        EXPECT_TRUE(number.hasMatch()) << text.toStdString();
        return number.captured(1).toInt();
    }

    // The colour of an input's outline, in the middle of its leading edge.
    static QRgb outlineColour(QWidget *input)
    {
        const QImage image = input->grab().toImage();
        return image.pixel(0, image.height() / 2);
    }

    void answerEverything(const QString &deckPath) const
    {
        OnboardingViewModel *model = m_view->viewModel();
        for (const char *field : {"firstNameField", "lastNameField", "companyNameField", "companyLocationField"}) {
            QTest::keyClicks(part(QString::fromLatin1(field)), QStringLiteral("Nimbus"));
        }
        QTest::keyClicks(part(QStringLiteral("companyDescriptionField")), QStringLiteral("Claims settled in minutes."));
        model->setIndustry(QStringLiteral("Fintech"));
        model->setFileChooser([deckPath] { return std::optional<QString>(deckPath); });
        model->selectPitchDeck();
    }

    FreshTyping m_typing;
    std::unique_ptr<OnboardingView> m_view;
};

TEST_F(OnboardingWindowTest, TheProgressFillCoversTheShareItsLabelStates)
{
    QTemporaryDir folder;
    const QString deckPath = writeTinyPdf(folder);
    ASSERT_FALSE(deckPath.isEmpty());

    EXPECT_EQ(labelledPercent(), 0);
    EXPECT_EQ(paintedFillShare(), 0);

    clickNext();
    EXPECT_EQ(labelledPercent(), 33);
    EXPECT_NEAR(paintedFillShare() * 100, 33.3, 1.0);

    answerEverything(deckPath);
    clickNext();
    ASSERT_EQ(m_view->viewModel()->step(), OnboardingViewModel::Step::Terms);
    EXPECT_EQ(labelledPercent(), 66);
    EXPECT_NEAR(paintedFillShare() * 100, 66.7, 1.0);

    // Back shrinks the fill with the label.
    QTest::mouseClick(part<QPushButton>(QStringLiteral("onboardingBackButton")), Qt::LeftButton);
    EXPECT_EQ(labelledPercent(), 33);
    EXPECT_NEAR(paintedFillShare() * 100, 33.3, 1.0);
}

TEST_F(OnboardingWindowTest, EveryUnansweredQuestionIsOutlinedInTheSameRed)
{
    clickNext();
    for (const QString &name : questionFields)
        EXPECT_FALSE(isRed(outlineColour(part(name)))) << "outlined before Next: " << name.toStdString();

    // Next with nothing answered: every field is outlined in red.
    clickNext();
    ASSERT_EQ(m_view->viewModel()->step(), OnboardingViewModel::Step::Questions);
    for (const QString &name : questionFields)
        EXPECT_TRUE(isRed(outlineColour(part(name)))) << name.toStdString() << " " << QColor(outlineColour(part(name))).name().toStdString();

    // An answered question loses its outline, the others keep theirs.
    m_view->viewModel()->setIndustry(QStringLiteral("Fintech"));
    QTest::keyClicks(part(QStringLiteral("companyDescriptionField")), QStringLiteral("Claims settled in minutes."));
    for (const QString &name : questionFields) {
        const bool answered = name == QStringLiteral("industryField") || name == QStringLiteral("companyDescriptionField");
        EXPECT_EQ(isRed(outlineColour(part(name))), !answered) << name.toStdString();
    }
}

// A hint that goes as its question is answered leaves its room: the founder types the first
// name, and the next field is still where the pointer is heading for it.
TEST_F(OnboardingWindowTest, AnsweringAQuestionMovesNoOtherField)
{
    clickNext();
    auto *company = part(QStringLiteral("companyNameField"));
    auto *description = part(QStringLiteral("companyDescriptionField"));
    const auto top = [this](QWidget *widget) { return widget->mapTo(m_view.get(), QPoint(0, 0)).y(); };
    const int companyBefore = top(company);
    clickNext();
    ASSERT_TRUE(part(QStringLiteral("firstNameFieldHint"))->isVisible()) << "a refused Next shows the hints";
    auto *scroll = part<QScrollArea>(QStringLiteral("ventureFormScroll"));
    scroll->verticalScrollBar()->setValue(0);
    const int companyWithHints = top(company);
    const int descriptionWithHints = top(description);
    EXPECT_EQ(companyWithHints, companyBefore) << "the hints' room was kept from the start";

    QTest::keyClicks(part(QStringLiteral("firstNameField")), QStringLiteral("Ada"));
    QTest::keyClicks(part(QStringLiteral("lastNameField")), QStringLiteral("Byron"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_FALSE(part(QStringLiteral("firstNameFieldHint"))->isVisible());
    EXPECT_EQ(top(company), companyWithHints);
    QTest::keyClicks(company, QStringLiteral("Engines"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(top(description), descriptionWithHints);
}

// With the hints the questions are taller than their card, so they scroll; a refused Next shows
// the founder the first missing answer and its hint whichever end of the card was showing.
TEST_F(OnboardingWindowTest, ARefusedNextScrollsToTheFirstMissingAnswer)
{
    struct Case
    {
        QStringList missing;
        bool startAtBottom;
    };
    const QStringList textFields = {QStringLiteral("firstNameField"), QStringLiteral("lastNameField"), QStringLiteral("companyNameField"),
                                    QStringLiteral("companyLocationField"), QStringLiteral("companyDescriptionField")};
    const Case cases[] = {
        {{QStringLiteral("companyDescriptionField")}, false},
        {{QStringLiteral("firstNameField"), QStringLiteral("companyLocationField"), QStringLiteral("companyDescriptionField")}, true},
        {textFields, true},
    };
    clickNext();
    auto *scroll = part<QScrollArea>(QStringLiteral("ventureFormScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    for (const Case &c : cases) {
        const std::string name = c.missing.join(QLatin1Char(',')).toStdString();
        for (const QString &field : textFields) {
            QWidget *input = part(field);
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(input, Qt::Key_Delete);
            if (!c.missing.contains(field))
                QTest::keyClicks(input, QStringLiteral("Nimbus"));
        }
        m_view->viewModel()->setIndustry(QStringLiteral("Fintech"));
        bar->setValue(c.startAtBottom ? bar->maximum() : bar->minimum());

        clickNext();
        ASSERT_EQ(m_view->viewModel()->step(), OnboardingViewModel::Step::Questions) << name;
        if (c.missing.size() > 1) {
            ASSERT_GT(bar->maximum(), 0) << name << ": the questions with their hints fit the card, nothing to scroll";
        }
        QWidget *input = part(c.missing.first());
        QWidget *hint = part(c.missing.first() + QStringLiteral("Hint"));
        ASSERT_TRUE(hint->isVisible()) << name;
        const QRect shown = scroll->viewport()->rect();
        for (QWidget *widget : {input, hint}) {
            const QRect place(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(shown.contains(place)) << name << ": " << widget->objectName().toStdString() << " at " << place.y() << ".." << place.bottom()
                                               << ", shown 0.." << shown.bottom();
        }
    }
}

} // namespace

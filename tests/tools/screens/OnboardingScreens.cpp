// The first-run onboarding's screens: its three pages (the questions with their hints on, and
// scrolled to a missing description), the industry picker, the pitch-deck uploader in each
// state, and the main window with the guided tour's bubble: alone, above the search screen's line
// after the questionnaire (at the window's smallest size, 1440 by 900 and 1920 by 1200), alone at
// the smallest size, and under an investor's sheet.
#include "ScreenGallery.h"

#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "features/onboarding/IndustryPicker.h"
#include "features/onboarding/IndustryPickerPopover.h"
#include "features/onboarding/OnboardingView.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/onboarding/PitchDeckUploaderView.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/ExploreInvestorsView.h"
#include "services/tour/OnboardingTooltipManager.h"
#include "../../support/TinyPdf.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {

void fillOnboardingForm(OnboardingViewModel &model, const QString &deckPath)
{
    model.setFirstName(QStringLiteral("Ana"));
    model.setLastName(QStringLiteral("Ferreira"));
    model.setCompanyName(QStringLiteral("Nimbus Labs"));
    model.setCompanyLocation(QStringLiteral("Lisbon, Portugal"));
    model.setCompanyDescription(QStringLiteral("Insurance that pays in minutes: claims settled by photo and bank transfer."));
    model.setFileChooser([deckPath] { return std::optional<QString>(deckPath); });
    model.selectPitchDeck();
}

bool renderOnboardingPages(screens::Context &context)
{
    QTemporaryDir folder;
    const QString deckPath = writeTinyPdf(folder, QStringLiteral("Nimbus Seed Deck.pdf"));
    if (deckPath.isEmpty())
        return false;

    // The card at the size it asks for, as a window large enough shows it.
    OnboardingView view;
    view.resize(OnboardingView::cardSize);
    view.show();
    OnboardingViewModel *model = view.viewModel();
    bool saved = screens::save(&view, context.folder, QStringLiteral("onboarding-welcome.png"));
    model->next();
    model->next();
    saved = screens::save(&view, context.folder, QStringLiteral("onboarding-questions-hints.png")) && saved;
    fillOnboardingForm(*model, deckPath);
    IndustryPicker picker(model);
    picker.toggleChild(0, 0);
    picker.toggleChild(1, 0);
    picker.applyFilters();
    saved = screens::save(&view, context.folder, QStringLiteral("onboarding-questions-filled.png")) && saved;
    // Next with the description missing: the questions scroll down to it and its hint.
    const QString description = model->companyDescription();
    model->setCompanyDescription(QString());
    model->next();
    saved = screens::save(&view, context.folder, QStringLiteral("onboarding-questions-missing-description.png")) && saved;
    model->setCompanyDescription(description);
    model->next();
    model->toggleTermsAccepted();
    saved = screens::save(&view, context.folder, QStringLiteral("onboarding-terms.png")) && saved;
    return saved;
}

bool renderIndustryPicker(screens::Context &context)
{
    OnboardingViewModel model;
    IndustryPicker picker(&model);
    IndustryPickerPopover popover(QStringLiteral("Industry"), &picker);
    for (int child : {0, 1, 2})
        picker.toggleChild(2, child);
    picker.toggleChild(5, 0);
    picker.toggleParent(2);
    popover.show();
    return screens::save(&popover, context.folder, QStringLiteral("onboarding-industry-picker.png"));
}

bool renderUploaderStates(screens::Context &context)
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette white = sheet.palette();
    white.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(white);
    auto *column = new QVBoxLayout(&sheet);
    const QList<std::pair<QString, PitchDeckUploadState>> states = {
        {QStringLiteral("idle"), PitchDeckUploadState::idle()},
        {QStringLiteral("idle, deck missing"), PitchDeckUploadState::idle()},
        {QStringLiteral("selected"), PitchDeckUploadState::selected(QStringLiteral("/home/ana/Nimbus Seed Deck - final version for investors.pdf"))},
        {QStringLiteral("uploading"), PitchDeckUploadState::uploading()},
        {QStringLiteral("success"), PitchDeckUploadState::success(QStringLiteral("Nimbus Seed Deck.pdf"))},
        {QStringLiteral("failure"), PitchDeckUploadState::failure(QStringLiteral("Network error. Please check your connection and try again."))},
    };
    for (const auto &[name, state] : states) {
        auto *model = new OnboardingViewModel(&sheet);
        model->setPitchDeckUploadState(state);
        model->setShowValidationErrors(name == QStringLiteral("idle, deck missing"));
        column->addWidget(new QLabel(name, &sheet));
        column->addWidget(new PitchDeckUploaderView(model, &sheet));
    }
    // A refused drop over a chosen deck: the deck stays, the reason shows under it.
    QTemporaryDir files;
    const QString deck = files.filePath(QStringLiteral("Nimbus Seed Deck.pdf"));
    const QString notes = files.filePath(QStringLiteral("meeting notes.txt"));
    for (const auto &[path, bytes] : {std::pair{deck, QByteArrayLiteral("%PDF-1.4\n%%EOF\n")}, std::pair{notes, QByteArrayLiteral("notes")}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    auto *refusing = new OnboardingViewModel(&sheet);
    refusing->dropPitchDeck({QUrl::fromLocalFile(deck)});
    refusing->dropPitchDeck({QUrl::fromLocalFile(notes)});
    column->addWidget(new QLabel(QStringLiteral("selected, a refused drop"), &sheet));
    column->addWidget(new PitchDeckUploaderView(refusing, &sheet));
    sheet.resize(420, 1290);
    sheet.show();
    return screens::save(&sheet, context.folder, QStringLiteral("onboarding-uploader-states.png"));
}

bool renderTourBubble(screens::Context &context)
{
    context.window.setRoot(new ContentView);
    screens::settle();
    auto *search = context.window.findChild<ExploreInvestorsView *>();
    auto *note = search ? search->findChild<QLabel *>(QStringLiteral("matchNote")) : nullptr;
    if (!search || !note)
        return false;
    // The directory as a new founder first sees it, without an earlier group's search.
    search->screenModel()->clearSearch();
    screens::waitUntil([search] { return search->screenModel()->rowCount() > 0; });
    OnboardingTooltipManager &tour = OnboardingTooltipManager::shared();
    tour.resetTooltipOnboarding();
    tour.startTooltipOnboarding();
    screens::settle();
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("main-window-tour-bubble.png"));
    // After the questionnaire the search screen says how to go on under its header: the line
    // makes room and reads below the bubble.
    note->setText(QStringLiteral("Your profile is saved. Press \"Find Matches\" to match investors with your company."));
    note->show();
    // The room the note gives moves the bubble's neighbours, which places the bubble again: on a
    // busy machine that takes more than one settle, so each picture waits for the note to be whole.
    const auto noteWhole = [note] { return note->height() >= note->heightForWidth(note->width()); };
    screens::waitUntil(noteWhole);
    saved = screens::save(&context.window, context.folder, QStringLiteral("main-window-tour-bubble-match-note.png")) && saved;
    // The same at the window's smallest size and on a larger screen, then the bubble alone at the
    // smallest size.
    const QSize drawnSize = context.window.size();
    const auto sized = [](const QString &name, const QSize &size) { return QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()); };
    for (const QSize &size : {MainWindow::minimumWindowSize, QSize(1920, 1200)}) {
        context.window.resize(size);
        screens::settle();
        screens::waitUntil(noteWhole);
        saved = screens::save(&context.window, context.folder, sized(QStringLiteral("main-window-tour-bubble-match-note"), size)) && saved;
    }
    context.window.resize(MainWindow::minimumWindowSize);
    note->hide();
    saved = screens::save(&context.window, context.folder, sized(QStringLiteral("main-window-tour-bubble"), MainWindow::minimumWindowSize)) && saved;
    context.window.resize(drawnSize);
    // An investor's sheet lies over the bubble.
    search->screenModel()->selectRow(0);
    saved = screens::save(&context.window, context.folder, QStringLiteral("main-window-tour-bubble-detail-sheet.png")) && saved;
    search->screenModel()->clearSelectedInvestor();
    tour.resetTooltipOnboarding();
    return saved;
}

const screens::Registration onboardingPages(130, "onboarding-pages", renderOnboardingPages);
const screens::Registration industryPicker(131, "onboarding-industry-picker", renderIndustryPicker);
const screens::Registration uploaderStates(132, "onboarding-uploader-states", renderUploaderStates);
const screens::Registration tourBubble(133, "main-window-tour-bubble", renderTourBubble);

} // namespace

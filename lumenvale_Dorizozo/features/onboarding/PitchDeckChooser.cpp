/*
 * Wraps a PDF file dialog in a callable that holds its parent widget weakly, so that the callable
 * can outlive the widget without a dangling pointer.
 */
#include "features/onboarding/PitchDeckChooser.h"

#include "ui/FileChooser.h"

#include <QPointer>

namespace PitchDeckChooser {

OnboardingViewModel::FileChooser dialog(QWidget *parent)
{
    return [parent = QPointer<QWidget>(parent)]() -> std::optional<QString> {
        return FileChooser::choose(parent, QStringLiteral("Select Your Pitch Deck"), QStringLiteral("PDF (*.pdf *.PDF)"),
                                   QStringLiteral("onboardingPitchDeckChooser"));
    };
}

} // namespace PitchDeckChooser

#include "features/onboarding/PitchDeckChooser.h"

#include <QFileDialog>
#include <QPointer>

namespace PitchDeckChooser {

OnboardingViewModel::FileChooser dialog(QWidget *parent)
{
    return [parent = QPointer<QWidget>(parent)]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(parent, {}, {}, QStringLiteral("PDF (*.pdf *.PDF)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
}

} // namespace PitchDeckChooser

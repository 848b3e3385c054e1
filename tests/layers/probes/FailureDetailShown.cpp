// Compiled only by the layer tests, as a source of the features' library: a failure's technical
// words put on a label. It must not compile.
#include "services/failure/Failure.h"

#include <QLabel>

void plantedDetailOnALabel(QLabel *label, const Failure &failure)
{
    label->setText(failure.m_detail);
}

// The list every dashboard step table scrolls its painted rows in: no frame, no visible scroll
// bars, no selection, pixel scrolling, a transparent background, repainted by the animation
// clock while shown (placeholders, shimmer and spinners move), at most the given height and only
// as tall as whole rows.
#pragma once

#include <QString>

class QListView;
class QWidget;

namespace StepListView {

QListView *make(QWidget *parent, const QString &objectName, int maximumHeight);

} // namespace StepListView

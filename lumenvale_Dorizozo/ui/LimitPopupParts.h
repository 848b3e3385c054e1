// What the research-limit popups share (the CSV screen's two, the shortlist's daily one): the
// dark 450-point card with its accent badge and texts, the filled and muted full-width buttons,
// and closing before the chosen action runs.
#pragma once

#include "ui/OverlayHost.h"

#include <functional>

class CardFrame;
class PillButton;
class QLabel;
class QVBoxLayout;

class LimitPopupView : public OverlayHost
{
    Q_OBJECT
public:
    explicit LimitPopupView(QWidget *host);

protected:
    // Lowers the presented flag, then runs the action.
    void closeThen(const std::function<void()> &action);

    // The card with its badge and its title and message, ready for more rows; the texts are
    // placed in a stack of their own so a countdown can join them.
    QVBoxLayout *buildCard(const QString &badgeSymbol, const QString &title, const QString &message, QVBoxLayout **texts);
    // A row of two buttons sharing the width.
    static void addButtonRow(QVBoxLayout *stack, PillButton *left, PillButton *right);
};

namespace LimitPopupParts {

// A disc of the given diameter in the accent at 15 % with the symbol in the accent.
QWidget *limitPopupIcon(int size, int symbolSize, const QString &systemImageName, QWidget *parent = nullptr);
// White on the accent, the given height and corner radius.
PillButton *filledPopupButton(const QString &title, int height = 48, int cornerRadius = 10);
// Soft white on grey, 48 high.
PillButton *mutedPopupButton(const QString &title);

} // namespace LimitPopupParts

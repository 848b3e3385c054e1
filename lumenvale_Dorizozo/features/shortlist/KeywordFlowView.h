// An investor's keywords as chips, painted: the first nine in at most three rows of three,
// 220 points wide and clipped there, with "+N more" under them when there are ten or more.
// A chip's text wraps onto at most two lines when its row is too narrow for it.
#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QStringList>

class QPainter;

class KeywordFlowView
{
public:
    static constexpr int width = 220;
    static constexpr int maximumShown = 9;
    static constexpr int maximumChipLines = 2;

    // The fonts of the chips and of "+N more". Measuring many rows with the same fonts asks the
    // font database once, not for every chip.
    struct Fonts
    {
        Fonts();
        QFont chip;
        QFont more;
    };

    static QList<QStringList> keywordRows(const QStringList &keywords);
    // The chips' widths in one row: each its text's width when the row fits, otherwise the
    // narrow ones keep theirs and the wide ones share what is left equally.
    static QList<int> chipWidths(const QStringList &row, const Fonts &fonts = Fonts());
    // A row is as tall as its tallest chip.
    static int rowHeight(const QStringList &row, const Fonts &fonts = Fonts());
    static int height(const QStringList &keywords, const Fonts &fonts = Fonts());
    static void paint(QPainter *painter, const QPoint &topLeft, const QStringList &keywords);
};

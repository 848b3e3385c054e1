// An investor's keywords as chips, painted: the first nine in at most three rows of three,
// 280 points wide and clipped there, with "+N more" under them when there are ten or more.
#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>

class QPainter;

class KeywordFlowView
{
public:
    static constexpr int width = 280;
    static constexpr int maximumShown = 9;

    static QList<QStringList> keywordRows(const QStringList &keywords);
    static int height(const QStringList &keywords);
    static void paint(QPainter *painter, const QPoint &topLeft, const QStringList &keywords);
};

// The small fit badge of one investor: a ring filled in proportion to a 0-100 score with the
// number in its centre and, optionally, the band chip and a "Strong Match"/"Weak Match" line.
// Stateless: everything it draws follows from the score (held to 0-100) and whether it labels it.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

class InvestorScoreView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ringWidth = 70;
    static constexpr int ringHeight = 60;

    InvestorScoreView(qint64 score, bool showLabels, QWidget *parent = nullptr);

    // The band colour of a score, shared with the badges of every table.
    static QColor scoreColor(qint64 score);
    // The band's symbol name and rating word, chosen with the colour.
    static QString bandSymbol(qint64 score);
    static QString bandLabel(qint64 score);
    // The drawn share of the ring: score / 100 limited to 0..1.
    static double arcFraction(qint64 score);

    // Draws the same badge into area (the ring at its left, centred vertically), for table
    // delegates that paint rows instead of holding widgets.
    static void paint(QPainter &painter, const QRectF &area, qint64 score, bool showLabels, const QFont &baseFont);

    // The score drawn: the given one held to 0-100.
    qint64 score() const { return m_score; }
    bool showLabels() const { return m_showLabels; }

    QSize sizeHint() const override;

private:
    class Ring;
    void buildLabels();

    const qint64 m_score;
    const bool m_showLabels;
};

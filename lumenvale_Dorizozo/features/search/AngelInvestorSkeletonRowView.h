// A placeholder investor row: grey bars in the cells of the table's columns that pulse softly
// while the table waits for its first rows. The widget is for layouts; paint() draws the same row.
#pragma once

#include <QWidget>

class AngelInvestorSkeletonRowView : public QWidget
{
    Q_OBJECT
public:
    explicit AngelInvestorSkeletonRowView(QWidget *parent = nullptr);

    static constexpr int rowHeight = 12 + 14 + 6 + 12 + 6 + 12 + 12 + 4;

    // The bars' fill opacity: 0.2 until the row is on screen, then swinging to 0.1 and back
    // once a second each way.
    static double fillOpacity(bool isAnimating, qint64 sinceShownMs);
    static void paint(QPainter &painter, const QRectF &row, double fillOpacity);

    bool isAnimating() const { return m_isAnimating; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isAnimating = false;
    qint64 m_shownAtMs = 0;
};

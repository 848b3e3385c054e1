// A row of mutually exclusive segments in a rounded grey track; the chosen one is raised on white.
#pragma once

#include <QStringList>
#include <QWidget>

class SegmentedControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
public:
    explicit SegmentedControl(const QStringList &segments, QWidget *parent = nullptr);

    // -1 while no segment is chosen.
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QStringList segments() const { return m_segments; }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_segments;
    int m_currentIndex = 0;
};

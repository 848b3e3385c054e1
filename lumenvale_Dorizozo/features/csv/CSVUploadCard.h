// The card look of the CSV screen's processing and top-button sections: a soft accent-to-grey
// gradient, rounded corners, a grey outline and an accent shadow below. Children go in stack().
#pragma once

#include "ui/SoftShadow.h"

#include <QWidget>

class QVBoxLayout;

class CSVUploadCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int padding = 24;

    explicit CSVUploadCard(QWidget *parent = nullptr);

    // The card's own rectangle inside the room its shadow takes.
    QRect cardRect() const;
    QVBoxLayout *stack() const { return m_stack; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SoftShadow m_shadow;
    QVBoxLayout *m_stack;
};

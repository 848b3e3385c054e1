// The quick detail sheet of one investor over the search screen: name, title, location and
// profile link, the founder's fit score as a ring with its rating word, the description, the AI
// reasoning as paragraphs and bullets, and the relevant experiences.
#pragma once

#include "features/search/AngelInvestorDetailViewModel.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

class AngelInvestorDetailView : public QWidget
{
    Q_OBJECT
public:
    // onClose runs first when the sheet closes itself (close button, backdrop).
    AngelInvestorDetailView(const AngelInvestor &investor, std::function<void()> onClose, MatchingContext session, QWidget *parent = nullptr);

    AngelInvestorDetailViewModel *viewModel() const { return m_viewModel; }

    static QColor scoreColor(qint64 score);
    static QString ratingWord(qint64 score);
    static QWidget *formatReasoningWithBullets(const QString &text);

Q_SIGNALS:
    // The sheet closed itself; the presenter ends the presentation.
    void dismissRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    void refresh();
    void closeSheet();

    AngelInvestorDetailViewModel *m_viewModel;
    std::function<void()> m_onClose;
    QWidget *m_panel = nullptr;
    QWidget *m_closeButton = nullptr;
    QWidget *m_ring = nullptr;
    QWidget *m_rating = nullptr;
    QVBoxLayout *m_analysis = nullptr;
    QVBoxLayout *m_experiences = nullptr;
};

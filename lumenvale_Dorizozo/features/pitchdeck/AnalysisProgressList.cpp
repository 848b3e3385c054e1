/*
 * Keeps a column of row widgets in step with the view model: each changed signal runs refresh,
 * which rebuilds the rows when the visible ids or their order differ from the last ones, and
 * otherwise only hands the standing rows their new states.
 */
#include "features/pitchdeck/AnalysisProgressList.h"

#include "features/pitchdeck/AnalysisProgressItemView.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"

#include <QVBoxLayout>

AnalysisProgressList::AnalysisProgressList(PitchDeckAnalysisProgressViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("analysisProgressList"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(AnalysisProgressItemView::rowHeight * AnalysisProgressWindow::maxVisibleItems);
    setMaximumWidth(600 + 32);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 0);
    outer->setSpacing(0);
    m_rows->setSpacing(0);
    outer->addLayout(m_rows);
    outer->addStretch(1);
    connect(m_model, &PitchDeckAnalysisProgressViewModel::changed, this, &AnalysisProgressList::refresh);
    refresh();
}

void AnalysisProgressList::refresh()
{
    const QList<PitchDeckAnalysisItem> visible = m_model->visibleItems();
    QStringList ids;
    for (const PitchDeckAnalysisItem &item : visible)
        ids.append(item.id);
    if (ids != m_ids) {
        // takeAt gives up the layout item but leaves its widget a child of this list, so both are
        // deleted here; without the first delete the old row would stay on screen under the new
        // ones.
        while (QLayoutItem *old = m_rows->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        for (const PitchDeckAnalysisItem &item : visible)
            m_rows->addWidget(new AnalysisProgressItemView(item, m_model->stateOf(item.id), this));
        m_ids = ids;
        return;
    }
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *row = static_cast<AnalysisProgressItemView *>(m_rows->itemAt(i)->widget());
        row->setState(m_model->stateOf(row->item().id));
    }
}

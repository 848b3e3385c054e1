// The top band of the investor detail sheet: the photo with its score badge, name, headlines,
// location and links, the score row (investors without enrichment data) and the status control.
#pragma once

#include <QWidget>

class Investor;
class InvestorDetailViewModel;

class InvestorDetailHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bandHeight = 320;

    explicit InvestorDetailHeader(InvestorDetailViewModel *viewModel, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *informationColumn(InvestorDetailViewModel *viewModel);
    QWidget *placeAndLinks(const Investor &investor);
    QWidget *scoreRow(qint64 score);
    QWidget *statusBlock(InvestorDetailViewModel *viewModel);
};

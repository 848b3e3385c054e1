#include "app/FeatureStep.h"

#include "app/GradientSymbol.h"
#include "models/Palette.h"
#include "ui/SystemColors.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FeatureStep::FeatureStep(const QString &icon, const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new GradientSymbol(icon, 32, Palette::accentOrange(), SystemColors::yellow(), this), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(TextStyle::label(title, 16, QFont::DemiBold, Palette::inkBlack(), this));
    texts->addWidget(TextStyle::label(description, 14, QFont::Normal, Palette::steelGray(), this));
    row->addLayout(texts, 1);
}

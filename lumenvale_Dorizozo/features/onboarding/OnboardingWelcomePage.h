// The onboarding's first page: a card with the greeting, its key words in the accent colour,
// beside the "Men_Design" picture.
#pragma once

#include <QWidget>

class OnboardingWelcomePage : public QWidget
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Welcome, let's find\nand contact your\ninvestors. Fast.");

    explicit OnboardingWelcomePage(QWidget *parent = nullptr);

    // The title as rich text: the first "find", "and contact" and "Fast." in the accent colour.
    static QString titleHtml();
};

// The onboarding's last step: the terms of service and the privacy policy side by side, each
// in its own scrolling card with an acceptance box under it, and the reason a completion failed.
#pragma once

#include <QWidget>

class OnboardingViewModel;
class QAbstractButton;
class QLabel;

class TermsPrivacyPage : public QWidget
{
    Q_OBJECT
public:
    explicit TermsPrivacyPage(OnboardingViewModel *model, QWidget *parent = nullptr);

private:
    QWidget *documentColumn(const QString &heading, const QString &text, const QString &acceptance, const QString &name);
    void refresh();

    OnboardingViewModel *m_model;
    QAbstractButton *m_termsBox = nullptr;
    QAbstractButton *m_privacyBox = nullptr;
    QLabel *m_error;
};

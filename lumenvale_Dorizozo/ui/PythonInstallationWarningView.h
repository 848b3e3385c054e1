// "Python Not Found": explains why the automation needs Python 3.11 and offers to download it,
// to check the installation again, or to cancel.
#pragma once

#include "ui/OverlayHost.h"

#include <QCoro/QCoroTask>

#include <functional>

class PillButton;

class PythonInstallationWarningView : public OverlayHost
{
    Q_OBJECT
public:
    // The installation check that "Check Installation" runs before onCheckAgain.
    using InstallationCheck = std::function<QCoro::Task<>()>;

    PythonInstallationWarningView(QWidget *host, std::function<void()> onCancel, std::function<void()> onDownload,
                                  std::function<void()> onCheckAgain);

    void setInstallationCheck(InstallationCheck check) { m_check = std::move(check); }
    static InstallationCheck defaultInstallationCheck();

private:
    QCoro::Task<> checkInstallation();

    std::function<void()> m_onCancel;
    std::function<void()> m_onDownload;
    std::function<void()> m_onCheckAgain;
    InstallationCheck m_check;
    PillButton *m_checkButton = nullptr;
};

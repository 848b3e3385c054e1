// "Add Investors": asks whether the investors come from a CSV file or from LinkedIn links typed
// by hand, and reports the choice; the screen closes it and opens the next step.
#pragma once

#include "ui/OverlayHost.h"

#include <functional>

class QLabel;
class QPushButton;

class AddInvestorsTriagePopupView : public OverlayHost
{
    Q_OBJECT
public:
    static inline const QString uploadDescription = QStringLiteral("Import multiple LinkedIn profiles from a CSV file");
    static inline const QString importUnderWayDescription = QStringLiteral("A file is being imported: wait until it says what it did");

    AddInvestorsTriagePopupView(QWidget *host, std::function<void()> onUploadCSV, std::function<void()> onAddLinkedInLinks);

    // Off while another file is imported: one file at a time.
    void setUploadAvailable(bool available);

private:
    QPushButton *m_upload = nullptr;
    QLabel *m_uploadDescription = nullptr;
};

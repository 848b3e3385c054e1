// The CSV screen's empty state: a large drop area for a CSV file, the "Select CSV File" button
// and what the file needs and what happens next. A drop hands its URLs to the screen.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class QLabel;
class QVariantAnimation;

class UploadInterfaceView : public QWidget
{
    Q_OBJECT
public:
    explicit UploadInterfaceView(QWidget *parent = nullptr);

    // Off while another file is read: the button is disabled and drops are not taken.
    void setAcceptsFiles(bool accepts);
    bool isDragging() const { return m_isDragging; }
    void setDragging(bool dragging);
    QSize sizeHint() const override { return {600, 600}; }

Q_SIGNALS:
    void selectFileRequested();
    void urlsDropped(const QList<QUrl> &urls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *buildPrompt();
    QWidget *buildRequirements();
    void refreshPromptSymbol();

    bool m_isDragging = false;
    // 0: grey border, 1: accent border; eased over 0.2 s.
    double m_dragBlend = 0.0;
    QVariantAnimation *m_dragAnimation;
    QLabel *m_promptSymbol = nullptr;
    QWidget *m_selectButton = nullptr;
};

// The command bar: a dark bar of Listen, Ask and Hide controls at the top of its panel and,
// under it, the answer card whenever there is something to ask, load or read. It answers the
// notifications that clear it, fill its question field and ask about a pitch deck.
#pragma once

#include <QString>
#include <QWidget>

class CommandBarAnswerPanel;
class FrostedCommandBarViewModel;
class OverlayButton;
class OverlayCard;
class QScrollArea;

class FrostedCommandBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int populatedSubmitDelayMs = 500;
    static constexpr int emptyAreaHeight = 200;

    // The bar uses the given view model, or makes its own; it owns one that has no parent.
    explicit FrostedCommandBar(FrostedCommandBarViewModel *viewModel = nullptr, QWidget *parent = nullptr);

    FrostedCommandBarViewModel *viewModel() const { return m_viewModel; }
    OverlayCard *inputBar() const { return m_inputBar; }
    CommandBarAnswerPanel *answerPanel() const { return m_answerPanel; }

    // The key that opens asking, as the desktop writes it, shown after "Ask"; empty shows none.
    void setAskKeyHint(const QString &hint);

    // Hides the bar's panel and the suggestions without resetting anything.
    void hideOverlay();

Q_SIGNALS:
    void hideRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildInputBar();
    void observeNotifications();
    void populateChatInput(const QString &text);
    void refreshAskButton();
    void refreshListenButton();
    void refreshAnswerArea();
    void fitAnswerArea();

    FrostedCommandBarViewModel *m_viewModel;
    OverlayCard *m_inputBar = nullptr;
    OverlayButton *m_listen = nullptr;
    OverlayButton *m_ask = nullptr;
    QScrollArea *m_scroll = nullptr;
    CommandBarAnswerPanel *m_answerPanel = nullptr;
    QWidget *m_emptyArea = nullptr;
    QString m_askKeyHint;
};

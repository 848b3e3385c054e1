#include "app/LoginView.h"

#include "app/AccentButton.h"
#include "app/FeatureStep.h"
#include "app/GradientSymbol.h"
#include "app/LoginTextField.h"
#include "app/LoginViewModel.h"
#include "app/PasswordRecoveryView.h"
#include "models/Palette.h"
#include "services/auth/AuthService.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "ui/CentredOverWindow.h"
#include "ui/LoadingIndicators.h"
#include "ui/NoticeStrip.h"
#include "ui/SoftShadow.h"
#include "ui/SystemColors.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

constexpr int marketingPanelWidth = 600;
constexpr int cardWidth = 400;
constexpr qreal cardCornerRadius = 20;

QLinearGradient diagonal(const QRectF &area)
{
    return QLinearGradient(area.topLeft(), area.bottomRight());
}

// The left panel's wash: the accent at a tenth of its strength fading into white.
class MarketingPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient wash = diagonal(rect());
        wash.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.1));
        wash.setColorAt(1, Palette::pureWhite());
        painter.fillRect(rect(), wash);
    }
};

// The white card with its hairline gradient outline.
class SignInCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::pureWhite());
        painter.drawRoundedRect(shape, cardCornerRadius, cardCornerRadius);
        QLinearGradient outline = diagonal(shape);
        outline.setColorAt(0, Palette::paleGray());
        outline.setColorAt(1, Palette::withOpacity(Palette::coolGray(), 0.3));
        painter.setPen(QPen(QBrush(outline), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, cardCornerRadius, cardCornerRadius);
    }
};

// The right pane: white, with the card's deep shadow painted beneath the card.
class CardPane : public QWidget
{
public:
    explicit CardPane(QWidget *parent)
        : QWidget(parent)
        , m_shadow(QColor(0, 0, 0, 102), 30, QPointF(0, 15), cardCornerRadius)
    {
    }

    void setCard(QWidget *card)
    {
        m_card = card;
        card->installEventFilter(this);
    }

protected:
    // The shadow reaches past the card: a card that moves or changes height (sign-up to sign-in)
    // leaves parts of its old shadow outside what Qt repaints, so the whole pane is drawn again.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_card && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::pureWhite());
        if (m_card)
            m_shadow.paint(painter, m_card->geometry());
    }

private:
    QWidget *m_card = nullptr;
    SoftShadow m_shadow;
};

// A soft glow behind the lock symbol: the blurred accent-to-yellow circle.
class Emblem : public QWidget
{
public:
    explicit Emblem(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(80, 80);
        auto *symbol = new GradientSymbol(QStringLiteral("lock.shield"), 40, Palette::accentOrange(), SystemColors::yellow(), this);
        symbol->move(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QImage glow(size(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter glowPainter(&glow);
            glowPainter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient tint = diagonal(rect());
            tint.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.4));
            tint.setColorAt(1, SystemColors::yellow(0.2));
            glowPainter.fillRect(rect(), tint);
            // The blur leaves the centre at full tint and fades it out towards the rim.
            glowPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QRadialGradient fade(QRectF(rect()).center(), width() / 2.0);
            fade.setColorAt(0, QColor(0, 0, 0, 255));
            fade.setColorAt(0.5, QColor(0, 0, 0, 200));
            fade.setColorAt(1, QColor(0, 0, 0, 0));
            glowPainter.fillRect(rect(), fade);
        }
        painter.drawImage(0, 0, glow);
    }
};

QWidget *trustPill(const QString &name, QWidget *parent)
{
    auto *pill = TextStyle::label(name, 14, QFont::Medium, Palette::inkBlack(), parent);
    pill->setContentsMargins(12, 6, 12, 6);
    pill->setAutoFillBackground(false);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; color: %2; }").arg(Palette::lightGray().name(), Palette::inkBlack().name()));
    return pill;
}

} // namespace

LoginView::LoginView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new LoginViewModel(this))
{
    setObjectName(QStringLiteral("loginView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildMarketingPanel());

    auto *pane = new CardPane(this);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->addStretch(1);
    QWidget *card = buildCard();
    pane->setCard(card);
    paneLayout->addWidget(card, 0, Qt::AlignHCenter);
    paneLayout->addStretch(1);
    row->addWidget(pane, 1);

    m_errorAlert = new QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::NoButton, this);
    m_errorAlert->setObjectName(QStringLiteral("loginErrorAlert"));
    QPushButton *ok = m_errorAlert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("loginErrorOkButton"));
    m_errorAlert->setWindowModality(Qt::WindowModal);
    CentredOverWindow::keep(m_errorAlert);
    connect(m_errorAlert, &QMessageBox::finished, this, &LoginView::errorAlertClosed);

    bindFields();
    connect(m_viewModel, &LoginViewModel::isRegisteringChanged, this, &LoginView::refreshMode);
    connect(m_viewModel, &LoginViewModel::formValidityChanged, this, &LoginView::refreshAction);
    connect(m_viewModel, &LoginViewModel::isLoadingChanged, this, &LoginView::refreshAction);
    connect(m_viewModel, &LoginViewModel::showErrorChanged, this, &LoginView::refreshErrorAlert);
    connect(m_viewModel, &LoginViewModel::backendProblemChanged, this, &LoginView::refreshBackendNotice);
    connect(m_viewModel, &LoginViewModel::fieldErrorsChanged, this, &LoginView::refreshFieldErrors);
    connect(&SessionServices::currentProfileDocument(), &ProfileDocument::keptEditsChanged, this, &LoginView::refreshKeptEditsNotice);
    refreshBackendNotice();
    refreshKeptEditsNotice();
    refreshSessionEndedNotice();
    refreshFieldErrors();
    refreshMode();
    refreshAction();
}

QWidget *LoginView::buildMarketingPanel()
{
    auto *panel = new MarketingPanel(this);
    panel->setObjectName(QStringLiteral("loginMarketingPanel"));
    panel->setFixedWidth(marketingPanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(60, 60, 60, 60);
    column->setSpacing(40);

    auto *headline = new QVBoxLayout;
    headline->setSpacing(16);
    QLabel *title = TextStyle::label(QStringLiteral("Automate your\nfundraising process"), 40, QFont::Bold, Palette::inkBlack(), panel);
    headline->addWidget(title);
    QLabel *subtitle = TextStyle::label(QStringLiteral("Connect with investors and manage your fundraising pipeline effortlessly"), 18, QFont::Normal, Palette::steelGray(), panel);
    subtitle->setWordWrap(true);
    headline->addWidget(subtitle);
    column->addLayout(headline);

    auto *features = new QVBoxLayout;
    features->setSpacing(32);
    features->addWidget(new FeatureStep(QStringLiteral("link.circle.fill"), QStringLiteral("Connect with LinkedIn"), QStringLiteral("Seamlessly integrate with your LinkedIn account"), panel));
    features->addWidget(new FeatureStep(QStringLiteral("magnifyingglass.circle.fill"), QStringLiteral("Find relevant investors"), QStringLiteral("AI-powered search to find the right investors"), panel));
    features->addWidget(new FeatureStep(QStringLiteral("message.circle.fill"), QStringLiteral("Automated outreach"), QStringLiteral("Personalized messages at scale"), panel));
    features->addWidget(new FeatureStep(QStringLiteral("chart.line.uptrend.xyaxis.circle.fill"), QStringLiteral("Track your progress"), QStringLiteral("Monitor and optimize your fundraising pipeline"), panel));
    column->addLayout(features);
    column->addStretch(1);

    auto *trust = new QVBoxLayout;
    trust->setSpacing(16);
    trust->addWidget(TextStyle::label(QStringLiteral("Trusted by founders from"), 14, QFont::Normal, Palette::steelGray(), panel));
    auto *pills = new QHBoxLayout;
    pills->setSpacing(20);
    for (const QString &name : {QStringLiteral("Y Combinator"), QStringLiteral("500 Startups"), QStringLiteral("Techstars")})
        pills->addWidget(trustPill(name, panel), 0, Qt::AlignVCenter);
    pills->addStretch(1);
    trust->addLayout(pills);
    column->addLayout(trust);
    return panel;
}

QWidget *LoginView::buildFieldBlock(const QString &label, LoginTextField *field, QLabel **error)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(TextStyle::label(label, 14, QFont::Medium, Palette::steelGray(), block));
    column->addWidget(field);
    // The line keeps its room while empty, so that a refusal appearing or clearing never moves
    // the fields below under the pointer.
    *error = TextStyle::label(QString(), 12, QFont::Normal, Palette::systemRed(), block);
    (*error)->setWordWrap(true);
    (*error)->setMinimumHeight((*error)->fontMetrics().lineSpacing());
    column->addSpacing(-4);
    column->addWidget(*error);
    return block;
}

QWidget *LoginView::buildCard()
{
    auto *card = new SignInCard(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(cardWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(32);

    column->addWidget(new Emblem(card), 0, Qt::AlignHCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    m_title = TextStyle::label(QString(), 24, QFont::Bold, Palette::inkBlack(), card);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_subtitle = TextStyle::label(QString(), 16, QFont::Normal, Palette::steelGray(), card);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    titles->addWidget(m_title, 0, Qt::AlignHCenter);
    titles->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addLayout(titles);

    m_backendNotice = new NoticeStrip(card);
    m_backendNotice->setObjectName(QStringLiteral("backendProblemNotice"));
    column->addWidget(m_backendNotice);
    m_keptEditsNotice = new NoticeStrip(card);
    m_keptEditsNotice->setObjectName(QStringLiteral("keptEditsNotice"));
    column->addWidget(m_keptEditsNotice);
    column->addWidget(buildSessionEndedNotice(card));

    m_email = new LoginTextField(QStringLiteral("Enter your email"), false, card);
    m_email->lineEdit()->setObjectName(QStringLiteral("emailField"));
    m_password = new LoginTextField(QStringLiteral("Enter your password"), true, card);
    m_password->lineEdit()->setObjectName(QStringLiteral("passwordField"));
    m_confirmPassword = new LoginTextField(QStringLiteral("Confirm your password"), true, card);
    m_confirmPassword->lineEdit()->setObjectName(QStringLiteral("confirmPasswordField"));

    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(0, 20, 0, 0);
    fields->setSpacing(8);
    fields->addWidget(buildFieldBlock(QStringLiteral("Email"), m_email, &m_emailError));
    m_emailError->setObjectName(QStringLiteral("emailError"));
    fields->addWidget(buildFieldBlock(QStringLiteral("Password"), m_password, &m_passwordError));
    m_passwordError->setObjectName(QStringLiteral("passwordError"));
    fields->addWidget(new PasswordRecoveryView(m_viewModel, cardWidth - 2 * 40, card));
    m_confirmBlock = buildFieldBlock(QStringLiteral("Confirm Password"), m_confirmPassword, &m_confirmPasswordError);
    m_confirmPasswordError->setObjectName(QStringLiteral("confirmPasswordError"));
    fields->addWidget(m_confirmBlock);
    column->addLayout(fields);

    m_submit = new AccentButton(card);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &QAbstractButton::clicked, m_viewModel, &LoginViewModel::submit);
    m_spinner = new Spinner(card, 26, Palette::steelGray());
    m_spinner->setObjectName(QStringLiteral("loginProgress"));
    auto *action = new QWidget(card);
    action->setFixedHeight(m_submit->sizeHint().height());
    auto *actionLayout = new QHBoxLayout(action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->addWidget(m_submit);
    actionLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(action);

    m_modeSwitch = new QPushButton(card);
    m_modeSwitch->setObjectName(QStringLiteral("modeSwitchButton"));
    m_modeSwitch->setFlat(true);
    m_modeSwitch->setCursor(Qt::PointingHandCursor);
    m_modeSwitch->setFont(TextStyle::font(14));
    m_modeSwitch->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }").arg(Palette::accentOrange().name()));
    connect(m_modeSwitch, &QPushButton::clicked, m_viewModel, &LoginViewModel::toggleMode);
    auto *switchRow = new QVBoxLayout;
    switchRow->setContentsMargins(0, 8, 0, 0);
    switchRow->addWidget(m_modeSwitch, 0, Qt::AlignHCenter);
    column->addLayout(switchRow);
    return card;
}

void LoginView::bindFields()
{
    const auto bind = [this](LoginTextField *field, auto setter) {
        connect(field->lineEdit(), &QLineEdit::textEdited, m_viewModel, setter);
        connect(field->lineEdit(), &QLineEdit::returnPressed, m_viewModel, &LoginViewModel::submitFromField);
    };
    bind(m_email, &LoginViewModel::setEmail);
    bind(m_password, &LoginViewModel::setPassword);
    bind(m_confirmPassword, &LoginViewModel::setConfirmPassword);
}

void LoginView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->prepareForDisplay();
}

void LoginView::refreshMode()
{
    const bool registering = m_viewModel->isRegistering();
    m_title->setText(registering ? QStringLiteral("Create your account") : QStringLiteral("Welcome back"));
    m_subtitle->setText(registering ? QStringLiteral("Start your fundraising journey") : QStringLiteral("Sign in to your account"));
    m_confirmBlock->setVisible(registering);
    m_submit->setLabel(registering ? QStringLiteral("Sign Up") : QStringLiteral("Sign In"), QStringLiteral("arrow.right"));
    m_modeSwitch->setText(registering ? QStringLiteral("Already have an account? Sign in") : QStringLiteral("Don't have an account? Sign up"));
    refreshAction();
}

void LoginView::refreshAction()
{
    const bool loading = m_viewModel->isLoading();
    m_submit->setVisible(!loading);
    m_submit->setEnabled(m_viewModel->isFormValid());
    m_spinner->setVisible(loading);
}

void LoginView::refreshErrorAlert()
{
    if (m_viewModel->showError()) {
        m_errorAlert->setWindowTitle(m_viewModel->isRegistering() ? QStringLiteral("Sign-Up Failed") : QStringLiteral("Sign-In Failed"));
        m_errorAlert->setText(m_viewModel->errorMessage());
        m_errorAlert->open();
    } else if (m_errorAlert->isVisible()) {
        m_errorAlert->close();
    }
}

void LoginView::errorAlertClosed()
{
    m_viewModel->setShowError(false);
    // Typing goes on where a refused sign-in is mended: the password, selected so that the next
    // letters replace it; the e-mail stays as typed.
    window()->activateWindow();
    QLineEdit *password = m_password->lineEdit();
    password->setFocus(Qt::OtherFocusReason);
    password->selectAll();
}

void LoginView::refreshFieldErrors()
{
    m_emailError->setText(m_viewModel->emailError());
    m_passwordError->setText(m_viewModel->passwordError());
    m_confirmPasswordError->setText(m_viewModel->confirmPasswordError());
}

void LoginView::refreshBackendNotice()
{
    m_backendNotice->setMessage(m_viewModel->backendProblem());
    m_backendNotice->setVisible(!m_viewModel->backendProblem().isEmpty());
    // The card is centred and so laid out from size hints: the notice's wrapped lines claim their
    // height here, or the fields below would give it theirs.
    if (m_backendNotice->hasHeightForWidth())
        m_backendNotice->setMinimumHeight(m_backendNotice->heightForWidth(cardWidth - 2 * 40));
}

void LoginView::refreshKeptEditsNotice()
{
    const ProfileDocument::KeptEditsNotice notice = SessionServices::currentProfileDocument().keptEditsNotice();
    m_keptEditsNotice->setTone(notice.unreadable ? NoticeStrip::Tone::Warning : NoticeStrip::Tone::Information);
    m_keptEditsNotice->setMessage(notice.words);
    // After a session the server ended, the notice of that says the edits are kept; an unreadable
    // kept file is still told.
    const bool toldBySessionEnd = SessionServices::currentSession().sessionEndedByServer() && !notice.unreadable;
    m_keptEditsNotice->setVisible(!notice.words.isEmpty() && !toldBySessionEnd);
    if (m_keptEditsNotice->hasHeightForWidth())
        m_keptEditsNotice->setMinimumHeight(m_keptEditsNotice->heightForWidth(cardWidth - 2 * 40));
}

QWidget *LoginView::buildSessionEndedNotice(QWidget *card)
{
    m_sessionEndedNotice = new NoticeStrip(card);
    m_sessionEndedNotice->setObjectName(QStringLiteral("sessionEndedNotice"));
    m_sessionEndedNotice->setTone(NoticeStrip::Tone::Information);
    connect(&SessionServices::currentSession(), &AuthService::sessionEndedByServerChanged, this, &LoginView::refreshSessionEndedNotice);
    connect(&SessionServices::currentProfileDocument(), &ProfileDocument::keptEditsChanged, this, &LoginView::refreshSessionEndedNotice);
    connect(&SessionServices::currentUnsavedWork(), &UnsavedWork::changed, this, &LoginView::refreshSessionEndedNotice);
    return m_sessionEndedNotice;
}

void LoginView::refreshSessionEndedNotice()
{
    const bool kept = SessionServices::currentProfileDocument().keepsEditsOfSignedOutAccount()
                      || SessionServices::currentUnsavedWork().keepsTypingOfSignedOutAccount();
    m_sessionEndedNotice->setMessage(kept ? QStringLiteral("Your session ended, so you were signed out. Your unsaved changes are kept: sign in again to get them back.")
                                          : QStringLiteral("Your session ended, so you were signed out. Sign in again to go on."));
    m_sessionEndedNotice->setVisible(SessionServices::currentSession().sessionEndedByServer());
    if (m_sessionEndedNotice->hasHeightForWidth())
        m_sessionEndedNotice->setMinimumHeight(m_sessionEndedNotice->heightForWidth(cardWidth - 2 * 40));
    refreshKeptEditsNotice();
}

void LoginView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pureWhite());
    QLinearGradient tint = diagonal(rect());
    tint.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.03));
    tint.setColorAt(0.5, Qt::transparent);
    tint.setColorAt(1, Palette::withOpacity(Palette::accentOrangeDark(), 0.02));
    painter.fillRect(rect(), tint);
}

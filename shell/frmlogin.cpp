#include "shell/frmlogin.h"

#include "app/core/besidework.h"
#include "app/core/boxtext.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/modcommon.h"
#include "app/db/datafilecheck.h"
#include "app/db/datafilekeys.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "app/ui/bannerlayout.h"
#include "app/ui/okcancelrow.h"
#include "shell/handover.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct StartedCheck {
    QString file;
    std::unique_ptr<db::DataFileCheck> check;
};

StartedCheck& startedCheck() {
    static StartedCheck started;
    return started;
}

} // namespace

void frmLogin::startDataFileCheck(const QString& file) {
    StartedCheck& started = startedCheck();
    started.check.reset();
    started.file = file;
    started.check = std::make_unique<db::DataFileCheck>(file, db::currentFormatPassword());
    // Its worker is stopped and joined with the application object, not among the statics.
    static const bool dropAtEnd = [] {
        qAddPostRoutine([] { startedCheck().check.reset(); });
        return true;
    }();
    (void)dropAtEnd;
}

std::unique_ptr<db::DataFileCheck> frmLogin::takeStartedCheck(const QString& file) {
    StartedCheck& started = startedCheck();
    std::unique_ptr<db::DataFileCheck> check = std::move(started.check);
    const bool same = started.file == file;
    started.file.clear();
    // A check of another file says nothing of this one.
    return same ? std::move(check) : nullptr;
}

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/quorvel.png")));

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("picBanner"));
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral("#picBanner { background: white; }"));
    lblWelcome = new QLabel(banner);
    lblWelcome->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    auto* picIcon = new QLabel(banner);
    picIcon->setPixmap(
        QPixmap(QStringLiteral(":/images/quorvel.png")).scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->addWidget(lblWelcome);
    bannerLayout->addStretch();
    bannerLayout->addWidget(picIcon);
    banner->setFixedHeight(60);

    lblUserId = new QLabel(this);
    lblPassword = new QLabel(this);
    cboUser = new QComboBox(this);
    cboUser->setEditable(true);
    cboUser->setInsertPolicy(QComboBox::NoInsert);
    cboUser->setMaxVisibleItems(5);
    cboUser->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // An editable combo box takes its keys itself before its line edit sees them.
    cboUser->installEventFilter(this);
    cboUser->lineEdit()->installEventFilter(this);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(lblUserId, cboUser);
    form->addRow(lblPassword, txtPassword);

    C1Elastic2 = new QLabel(QStringLiteral("默认用户：Quorvel  初始密码：539"), this);
    C1Elastic2->setStyleSheet(QStringLiteral("color: #555;"));
    // Their texts come with the others in Form_Load.
    const OkCancelRow buttons = okCancelRow(this, QString(), QString());
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    QVBoxLayout* body = layOutUnderBanner(this, banner, QMargins(16, 8, 16, 0));
    body->addLayout(form);
    body->addWidget(C1Elastic2);
    body->addLayout(buttons.layout);
    setFixedSize(340, 240);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::reject);
    Form_Load();
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load() {
    const QString ctx = QStringLiteral("frmLogin.Form_Load()");
    try {
        setWindowTitle(gLang().LOGIN);
        lblWelcome->setText(gLang().WELCOME_TO_USE);
        lblUserId->setText(modCommon::addColon(gLang().USER_ID));
        lblPassword->setText(modCommon::addColon(gLang().PASSWORD));
        cmdOK->setText(gLang().CMD_OK);
        cmdCancel->setText(gLang().CMD_CANCEL);

        db::Connection& conn = modCommonDB::gConn();
        const QString file = gAppInfo().MainDataFile;
        // The check of every page takes seconds on a large file: it runs on its own connection
        // from the program's start (or the window's opening) on, and nothing is written before its verdict
        // (awaitDataFileCheck).
        const bool wasOpen = conn.isOpen();
        if (!wasOpen && QFileInfo::exists(file) && !modCommonDB::isRegularFile(file)) {
            refuseLogin(modCommon::kNotARegularFileText + QStringLiteral("：") + file + QStringLiteral("\r\n\r\n") +
                        modCommon::failureAdvice(modCommon::FailureKind::NotARegularFile));
            return;
        }
        if (!modCommonDB::ConnectionOpenUnchecked(conn, file, db::currentFormatPassword())) {
            if (QFileInfo::exists(file))
                refuseLogin(QStringLiteral("数据文件无法打开：它可能已损坏，或不是本程序的数据文件。\r\n") + file);
            else
                refuseLogin(modCommonDB::missingDataFileText());
            return;
        }
        // Every login writes its time, and every window its records: a file the engine could
        // open for reading only is refused here with what to do, not at the first write.
        if (conn.isReadOnly()) {
            modCommonDB::ConnectionClose(conn);
            refuseLogin(modCommon::kDataFileReadOnlyText + QStringLiteral("：") + file + QStringLiteral("\r\n\r\n") +
                        modCommon::failureAdvice(modCommon::FailureKind::ReadOnly));
            return;
        }
        if (!wasOpen) {
            m_check = takeStartedCheck(file);
            if (!m_check) m_check = std::make_unique<db::DataFileCheck>(file, db::currentFormatPassword());
        }
        cboUser->addItems(Login::listUsers(conn));
        if (cboUser->count() > 0) cboUser->setCurrentIndex(0);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
        refuseLogin(QString());
    }
}

void frmLogin::refuseLogin(const QString& why) {
    if (!why.isEmpty()) modCommon::msgWarning(why);
    cmdOK->setEnabled(false);
    cmdOK->setDefault(false);
    cboUser->setEnabled(false);
    txtPassword->setEnabled(false);
    cmdCancel->setDefault(true);
}

void frmLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (txtPassword->isEnabled()) txtPassword->setFocus();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* e) {
    // Enter in the user box moves on to the password instead of confirming the window.
    if ((watched == cboUser || watched == cboUser->lineEdit()) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            txtPassword->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

bool frmLogin::awaitDataFileCheck() {
    if (!m_check) return true;
    if (!m_check->isFinished()) {
        // Usually finished while the password was typed; otherwise the window keeps painting.
        const QList<QWidget*> held{cmdOK, cmdCancel, cboUser, txtPassword};
        for (QWidget* w : held)
            w->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QPointer<frmLogin> self(this);
        bool closed = false;
        QEventLoop loop;
        const QMetaObject::Connection onClose = connect(this, &QDialog::finished, &loop, [&] {
            closed = true;
            loop.quit();
        });
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!self || self->m_check->isFinished()) loop.quit();
        });
        poll.start(15);
        loop.exec();
        QApplication::restoreOverrideCursor();
        // Closed meanwhile: the window, and with it the check, may be gone already.
        if (!self) return false;
        disconnect(onClose);
        if (closed) return false;
        for (QWidget* w : held)
            w->setEnabled(true);
    }
    const db::DataFileCheck::Verdict verdict = m_check->verdict();
    m_check.reset();
    db::Connection& conn = modCommonDB::gConn();
    QString damage;
    if (modCommonDB::ConnectionTakeVerdict(conn, verdict.checked ? verdict.problems : conn.quickCheck(), &damage))
        return true;
    refuseLogin(modCommonDB::damagedDataFileText(gAppInfo().MainDataFile, damage));
    return false;
}

bool frmLogin::checkPassword(const QList<Login::StoredUser>& users, QString* userId) {
    // The hash takes up to a second: it runs beside the window, which says it is checking and
    // takes no second 确定 and no other id or password meanwhile; 取消 is taken at once.
    const QString password = txtPassword->text();
    const QString hint = C1Elastic2->text();
    const QList<QWidget*> held{cmdOK, cboUser, txtPassword};
    for (QWidget* w : held)
        w->setEnabled(false);
    C1Elastic2->setText(QStringLiteral("正在验证…"));
    m_checking = true;
    m_cancelled = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<frmLogin> self(this);
    QString matched;
    try {
        besideWork::run([&users, &password, &matched] { matched = Login::matchPassword(users, password); });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        if (self) restoreAfterCheck(hint);
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!self) return false;
    restoreAfterCheck(hint);
    if (m_cancelled) return false;
    *userId = matched;
    return true;
}

void frmLogin::restoreAfterCheck(const QString& hint) {
    m_checking = false;
    for (QWidget* w :
         {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cboUser), static_cast<QWidget*>(txtPassword)})
        w->setEnabled(true);
    C1Elastic2->setText(hint);
}

void frmLogin::reject() {
    if (m_checking) {
        // The check's loop still runs inside 确定: the window goes from the screen at once and is
        // closed when the check is over, rather than deleted beneath it.
        m_cancelled = true;
        hide();
        return;
    }
    QDialog::reject();
}

void frmLogin::closeEvent(QCloseEvent* e) {
    if (m_checking) {
        // As 取消: closed, and so deleted, once the check is over.
        reject();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool frmLogin::cmdOK_Click() {
    const QString ctx = QStringLiteral("frmLogin.cmdOk_Click()");
    // A second 确定 (a key or a click) while the password is checked is not taken.
    if (m_checking) return false;
    try {
        db::Connection& conn = modCommonDB::gConn();
        if (!conn.isOpen() || !awaitDataFileCheck()) return false;
        // The name as names are stored: blanks around it and invisible characters (a pasted line
        // end) are no part of it.
        const QString typedId = boxText::storedName(cboUser->currentText());
        if (modCommon::isBlank(typedId)) {
            modCommon::msgWarning(gLang().ERR_USER_ID_MUST_NOT_BLANK);
            cboUser->setFocus();
            return false;
        }
        if (modCommon::isBlank(txtPassword->text())) {
            modCommon::msgWarning(gLang().ERR_PASSWORD_MUST_NOT_BLANK);
            txtPassword->setFocus();
            return false;
        }
        if (!Login::catalogMatches(conn)) {
            modCommon::msgWarning(QStringLiteral("您要打开的数据库和程序版本不一致!"));
            return false;
        }
        QPointer<frmLogin> self(this);
        QString userId;
        if (!checkPassword(Login::usersNamed(conn, typedId), &userId)) {
            // 取消 during the check: the window closes now that nothing of it is in use.
            if (self) QDialog::reject();
            return false;
        }
        if (userId.isEmpty()) {
            modCommon::msgWarning(gLang().ERR_USER_ID_OR_PASSWORD_IS_WRONG);
            txtPassword->setFocus();
            txtPassword->selectAll();
            return false;
        }
        gAppInfo().UserId = userId;
        // No clear copy outlives the login; the password change checks against the stored hash.
        txtPassword->clear();
        Login::recordLoginTime(conn, userId, QDateTime::currentDateTime());
        HandOver::run(HandOver::Step::AfterLogin);
        accept();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
        return false;
    }
}

/*
 * A dialog in which the logged-in user changes the password: the old one is checked against the
 * stored hash, and the new one, typed twice, is hashed and stored for gAppInfo().UserId. Both hash
 * steps run through hashBeside, which hands the work to besideWork::run while the fields and 确定
 * are disabled and a busy text and cursor are shown. Meanwhile m_hashing makes 取消 or the close
 * button only hide the dialog and mark it cancelled. After the work returns, hashBeside puts
 * everything back, finishes that rejection, and cmdOK_Click stops.
 */
#include "shell/frmchgpwd.h"

#include "app/core/besidework.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "app/db/passwordhash.h"
#include "app/ui/gridlooks.h"
#include "app/ui/okcancelrow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmChgPwd::frmChgPwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChgPwd"));
    setWindowTitle(QStringLiteral("修改密码"));
    // CustomizeWindowHint with only the title and close hints leaves no minimize or maximize
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Picture1"));
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral("#Picture1 { background: white; }"));
    auto* picIcon = new QLabel(banner);
    picIcon->setPixmap(
        QPixmap(QStringLiteral(":/images/quorvel.png")).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* lblWelcome = new QLabel(QStringLiteral("不要忘了修改后的新密码！"), banner);
    // The welcome label is kept so that hashBeside can swap its text for the busy text and put it
    // back.
    m_banner = lblWelcome;
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->addWidget(picIcon);
    bannerLayout->addWidget(lblWelcome, 1);

    auto* frame = new QGroupBox(this);
    txtOldPwd = new QLineEdit(frame);
    txtNewPwd = new QLineEdit(frame);
    txtNewPwd1 = new QLineEdit(frame);
    const QColor need = modCommon::toQColor(gAppStyle().NeedBackColor);
    for (QLineEdit* t : {txtOldPwd, txtNewPwd, txtNewPwd1}) {
        t->setEchoMode(QLineEdit::Password);
        // When the style's NeedBackColor gives no valid colour, the fields keep their default
        // background.
        if (need.isValid()) {
            QPalette p = t->palette();
            p.setColor(QPalette::Base, need);
            t->setPalette(p);
        }
    }
    const OkCancelRow buttons = okCancelRow(frame, gLang().CMD_OK, gLang().CMD_CANCEL);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前密码:"), txtOldPwd);
    form->addRow(QStringLiteral("新密码:"), txtNewPwd);
    form->addRow(QStringLiteral("新密码确认:"), txtNewPwd1);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(form);
    frameLayout->addLayout(buttons.layout);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(banner);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(frame);
    layout->addLayout(body);
    setFixedSize(320, 240);

    // The lambda drops cmdOK_Click's bool, which the clicked signal has no use for.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmChgPwd::reject);
}

void frmChgPwd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to the old password each time the dialog is shown, not only the first time.
    txtOldPwd->setFocus();
}

void frmChgPwd::reject() {
    // During a hash the dialog is only hidden and marked cancelled; hashBeside does the real
    // QDialog::reject once the work has returned.
    if (m_hashing) {
        m_cancelled = true;
        hide();
        return;
    }
    QDialog::reject();
}

void frmChgPwd::closeEvent(QCloseEvent* e) {
    if (m_hashing) {
        reject();
        // The close is ignored and sent through reject, so during a hash the close button acts
        // like 取消.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool frmChgPwd::hashBeside(const std::function<void()>& work) {
    // A hash takes up to a second: the dialog answers meanwhile and 取消 is taken at once.
    const QString banner = m_banner->text();
    const QList<QWidget*> held{cmdOK, txtOldPwd, txtNewPwd, txtNewPwd1};
    for (QWidget* w : held)
        w->setEnabled(false);
    m_banner->setText(QStringLiteral("正在验证…"));
    m_hashing = true;
    m_cancelled = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // restore runs on the normal path and on the exception path, so a hash that throws never
    // leaves the fields disabled, the busy cursor set or m_hashing true.
    const auto restore = [&] {
        QApplication::restoreOverrideCursor();
        m_hashing = false;
        for (QWidget* w : held)
            w->setEnabled(true);
        m_banner->setText(banner);
    };
    try {
        besideWork::run(work);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // A cancel asked during the hash closes the dialog only now. The false answer makes
    // cmdOK_Click return at once, with no message.
    if (m_cancelled) QDialog::reject();
    return !m_cancelled;
}

bool frmChgPwd::cmdOK_Click() {
    const QString ctx = QStringLiteral("frmChgPwd.cmdOk_Click()");
    // A second 确定 while a password is hashed is not taken.
    if (m_hashing) return false;
    try {
        if (txtOldPwd->text().isEmpty()) {
            modCommon::msgWarning(QStringLiteral("请输入旧密码！"));
            txtOldPwd->setFocus();
            return false;
        }
        // The stored hash and the old password are read into locals on this thread; the work only
        // reads those copies.
        const QString stored = Login::storedHash(modCommonDB::gConn(), gAppInfo().UserId);
        const QString oldPwd = txtOldPwd->text();
        bool matches = false;
        // matches is written by the work and read only after hashBeside has returned.
        if (!hashBeside([&] { matches = db::verifyPassword(oldPwd, stored); })) return false;
        if (!matches) {
            modCommon::msgWarning(QStringLiteral("旧密码错误！请重新输入。"));
            txtOldPwd->setFocus();
            txtOldPwd->selectAll();
            return false;
        }
        // A password of blanks would be refused as missing at the next login, locking the user
        // out, so it is refused here as well.
        if (modCommon::isBlank(txtNewPwd->text())) {
            modCommon::msgWarning(QStringLiteral("请输入新密码！"));
            txtNewPwd->setFocus();
            return false;
        }
        // Only emptiness is checked here: a blank confirmation that differs is caught by the
        // comparison below, and one that matches was already refused as blank above.
        if (txtNewPwd1->text().isEmpty()) {
            modCommon::msgWarning(QStringLiteral("请输入新密码确认！"));
            txtNewPwd1->setFocus();
            return false;
        }
        if (txtNewPwd1->text() != txtNewPwd->text()) {
            modCommon::msgWarning(QStringLiteral("新密码不一致！"));
            txtNewPwd->setFocus();
            return false;
        }
        const QString newPwd = txtNewPwd->text();
        QString hash;
        if (!hashBeside([&] { hash = db::hashPassword(newPwd); })) return false;
        // An answer of 0 from storePasswordHash is treated as the user's row being gone, and the
        // dialog stays open.
        if (Login::storePasswordHash(modCommonDB::gConn(), gAppInfo().UserId, hash) == 0) {
            modCommon::msgWarning(QStringLiteral("密码修改失败：当前用户在数据文件中已不存在。"));
            return false;
        }
        modCommon::msgInfo(QStringLiteral("密码修改成功！"));
        accept();
        return true;
    } catch (const std::exception& e) {
        // Any std::exception from reading, hashing or storing is reported under ctx; the dialog is
        // not accepted and stays open.
        modCommon::reportError(ctx, e);
        return false;
    }
}

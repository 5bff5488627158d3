/*
 * Shows one tip from the tips file in a fixed-size dialog and moves the stored tip number on each
 * time a tip is shown. The constructor builds the window, fills its texts and calls LoadTip, which
 * goes through advanceTip; the Next button calls LoadTip again. OK, Esc and the close box all end
 * in cmdOK_Click, which stores the auto-start choice, marks the window done, runs the AfterTip
 * hand-over while the main window is not loaded, and closes. m_done lets that path finish only
 * once.
 */
#include "shell/frmtip.h"

#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/globals.h"
#include "app/core/messageservice.h"
#include "app/core/settingsfile.h"
#include "app/core/toolslib.h"
#include "shell/handover.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// The tips file's own section; the settings file's keys are the settings layer's.
const QString kTips = QStringLiteral("Tips");

// The leading number of a text, 0 when there is none.
qlonglong leadingNumber(const QString& text) {
    // Blanks are skipped and an optional sign is read with the digits, so "12abc" gives 12 and "
    // -3" gives -3; text without leading digits gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)"));
    auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}
} // namespace

// An empty stored number shows no tip but still moves on: its leading number is 0, so 1 is stored.
QString frmTip::advanceTip(const QString& configFile, const QString& tipsFile) {
    QString n = SettingsFile::currentTip(configFile);
    const QString tip = n.isEmpty() ? QString() : iniGet(tipsFile, kTips, n);
    // With tips 1 to 3 and "3" stored: tip 3 is answered, key 4 is looked up, found blank, and 1
    // is stored.
    n = QString::number(leadingNumber(n) + 1);
    // A key holding only blanks counts as missing, so the rotation wraps at the first gap in the
    // numbering, not only after the last tip.
    if (iniGet(tipsFile, kTips, n).trimmed().isEmpty()) n = QStringLiteral("1");
    SettingsFile::setCurrentTip(configFile, n);
    return tip;
}

frmTip::frmTip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTip"));
    // The window frees itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("background: white;"));
    lblTip = new QLabel(panel);
    lblTip->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    lblTipText = new QLabel(panel);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(lblTip);
    panelLayout->addWidget(lblTipText, 1);

    chkAutoStart = new QCheckBox(this);
    cmdOK = new QPushButton(this);
    cmdNextTip = new QPushButton(this);
    // Enter presses OK.
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAutoStart);
    buttons->addStretch();
    buttons->addWidget(cmdNextTip);
    buttons->addWidget(cmdOK);
    // Tab follows the row of controls from left to right.
    setTabOrder(chkAutoStart, cmdNextTip);
    setTabOrder(cmdNextTip, cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 240);

    connect(cmdOK, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
    connect(cmdNextTip, &QPushButton::clicked, this, [this] {
        try {
            LoadTip();
        } catch (const std::exception& e) {
            modCommon::reportError(QStringLiteral("frmTip.cmdNextTip_Click()"), e);
        }
    });

    // A failure while filling the texts or reading the settings is reported; the window is still
    // built, possibly with blank texts.
    try {
        setWindowTitle(Msg::appTitle() + gLang().TIPS);
        cmdOK->setText(gLang().CMD_OK);
        cmdNextTip->setText(gLang().CMD_NEXT);
        lblTip->setText(gLang().DO_YOU_KNOW);
        chkAutoStart->setText(gLang().AUTO_START_WHEN_START);
        chkAutoStart->setChecked(SettingsFile::tipsAutoStart(gAppInfo().ConfigFileName));
        LoadTip();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmTip.Form_Load()"), e);
    }
}

void frmTip::LoadTip() {
    try {
        lblTipText->setText(advanceTip(gAppInfo().ConfigFileName, gAppInfo().TipsFileName));
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmTip.LoadTip()"), e);
    }
}

void frmTip::cmdOK_Click() {
    // closeEvent and reject both lead here, and close() below raises closeEvent again; the flag
    // keeps the hand-over from running twice.
    if (m_done) return;
    try {
        SettingsFile::setTipsAutoStart(gAppInfo().ConfigFileName, chkAutoStart->isChecked());
        // Set only after the choice is saved: if saving throws, the window stays not done and
        // closeEvent keeps it open.
        m_done = true;
        // When gMainWindowLoaded is set, OK only closes the window and no hand-over runs.
        if (!gMainWindowLoaded) HandOver::run(HandOver::Step::AfterTip);
        close();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmTip.cmdOk_Click()"), e);
    }
}

// Esc and the close box act as OK: closing the tip window must lead on to the login, or the
// program would end with nothing on the screen.
void frmTip::reject() {
    cmdOK_Click();
}

void frmTip::closeEvent(QCloseEvent* e) {
    // The close is refused while the OK path has not succeeded, so the window never disappears
    // without its hand-over.
    if (!m_done) cmdOK_Click();
    if (m_done)
        e->accept();
    else
        e->ignore();
}

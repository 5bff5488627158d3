#include "maintenance/datafilewindow.h"

#include "app/core/boxtext.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/ui/bannerlayout.h"
#include "app/ui/gridlooks.h"
#include "app/ui/okcancelrow.h"
#include "app/ui/onelinebox.h"
#include "app/ui/themeicons.h"
#include "app/ui/widgethelpers.h"
#include "maintenance/core/databackup.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

DataFileWindow::FilePicker& picker() {
    static DataFileWindow::FilePicker p;
    return p;
}

QString systemPicker(QWidget* parent, const QString& title, const QString& preset, const QString& filter, bool saving) {
    // The window asks before it replaces a file itself.
    return saving
               ? QFileDialog::getSaveFileName(parent, title, preset, filter, nullptr, QFileDialog::DontConfirmOverwrite)
               : QFileDialog::getOpenFileName(parent, title, preset, filter);
}

} // namespace

void DataFileWindow::setFilePicker(FilePicker p) {
    picker() = std::move(p);
}

DataFileWindow::DataFileWindow(const QString& objectName, const QString& caption, const QString& header,
                               const QString& pathLabel, const QString& okCaption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(caption);

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("picHeader"));
    // A plain widget paints a style sheet's background only when asked to.
    banner->setAttribute(Qt::WA_StyledBackground, true);
    banner->setStyleSheet(QStringLiteral("#picHeader { background: white; }"));
    lblHeader = new QLabel(header, banner);
    lblHeader->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* icon = new QLabel(banner);
    icon->setPixmap(
        QPixmap(QStringLiteral(":/images/quorvel.png")).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->addWidget(lblHeader, 1);
    bannerLayout->addWidget(icon);

    auto* frame = new QGroupBox(this);
    lblPath = new QLabel(pathLabel, frame);
    txtPath = new QLineEdit(frame);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    oneLineBox::keepPath(txtPath);
    // A button of its own beside the box, not an icon inside it: the keys reach it by Tab, so the
    // Tab after the path lands on 浏览 rather than on OK, which Space would press at once.
    cmdBrowse = new QToolButton(frame);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setIcon(themeIcons::icon("folder-open"));
    cmdBrowse->setToolTip(QStringLiteral("浏览..."));
    cmdBrowse->setFocusPolicy(Qt::StrongFocus);
    connect(cmdBrowse, &QToolButton::clicked, this, &DataFileWindow::DropOpen);
    modCommon::setReadOnly(txtPath, false, modCommon::toQColor(gAppStyle().NeedBackColor));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lblPath);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(cmdBrowse);
    frameLayout->addLayout(pathRow);

    const OkCancelRow buttons = okCancelRow(this, okCaption, gLang().CMD_CANCEL);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    QVBoxLayout* body = layOutUnderBanner(this, banner, QMargins(12, 4, 12, 0));
    body->addWidget(frame);
    body->addLayout(buttons.layout);
    setFixedSize(460, 210);

    setTabOrder(txtPath, cmdBrowse);
    setTabOrder(cmdBrowse, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DataFileWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtPath->setFocus();
}

QString DataFileWindow::takenPath() {
    const QString shown = txtPath->text();
    // The picker's choice, or the preset name, names a file that exists or is to be written under
    // that very name: a zero-width character or a blank in it is part of the name.
    if (oneLineBox::isSetByProgram(txtPath)) return shown;
    QString path = boxText::storedPath(shown);
    QString said = boxText::pathTakenText(shown);
    // A name without its folder names a file of the program's working folder, which nothing on
    // screen shows: the whole path is used, and said.
    if (!path.isEmpty() && QDir::isRelativePath(path)) {
        const QString whole = QFileInfo(path).absoluteFilePath();
        said = QStringLiteral("“%1”不是完整的路径，将使用“%2”。").arg(path, whole);
        path = whole;
    }
    if (path == shown) return path;
    setPath(path);
    modCommon::msgInfo(said);
    return path;
}

void DataFileWindow::setPath(const QString& path) {
    txtPath->setText(path);
    txtPath->setToolTip(path);
    txtPath->setCursorPosition(int(path.size()));
}

QString DataFileWindow::pickerFilter() const {
    return maintenance::backupFileFilter();
}

void DataFileWindow::DropOpen() {
    try {
        const FilePicker& p = picker();
        const QString preset = pickerPreset();
        const QString chosen =
            (p ? p : FilePicker(systemPicker))(this, pickerTitle(), pickerStart(), pickerFilter(), pickerSaves());
        if (!chosen.isEmpty()) {
            setPath(chosen);
            // With the file chosen, Enter goes on to the window's own task, not to the picker again.
            if (cmdBrowse->hasFocus()) cmdOK->setFocus();
        } else if (!pickerCancelKeepsPath())
            setPath(preset);
    } catch (const std::exception&) {
    }
}

#include "maintenance/datafilewindow.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/ui/bannerlayout.h"
#include "app/ui/gridlooks.h"
#include "app/ui/okcancelrow.h"
#include "app/ui/themeicons.h"
#include "app/ui/widgethelpers.h"
#include "maintenance/core/databackup.h"

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    QAction* drop = txtPath->addAction(themeIcons::icon("folder-open"), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("浏览..."));
    connect(drop, &QAction::triggered, this, &DataFileWindow::DropOpen);
    modCommon::setReadOnly(txtPath, false, modCommon::toQColor(gAppStyle().NeedBackColor));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lblPath);
    frameLayout->addWidget(txtPath);

    const OkCancelRow buttons = okCancelRow(this, okCaption, gLang().CMD_CANCEL);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    QVBoxLayout* body = layOutUnderBanner(this, banner, QMargins(12, 4, 12, 0));
    body->addWidget(frame);
    body->addLayout(buttons.layout);
    setFixedSize(460, 210);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DataFileWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtPath->setFocus();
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
        if (!chosen.isEmpty())
            setPath(chosen);
        else if (!pickerCancelKeepsPath())
            setPath(preset);
    } catch (const std::exception&) {
    }
}

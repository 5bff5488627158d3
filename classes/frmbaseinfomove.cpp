/*
 * Moves the list dialog's current row before or after a target row, which the user picks in a
 * second reading of the same list. Init stores the source row's code and important value and loads
 * the target grid. updateOk runs modBaseInfo::moveAllowed again each time the position or the
 * target row changes. cmdOk_Click writes only while OK is enabled, then makes the list reload
 * while standing on the moved row.
 */
#include "classes/frmbaseinfomove.h"

#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/okcancelrow.h"
#include "classes/core/modbaseinfo.h"
#include "classes/frmbaseinfo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmBaseInfoMove::frmBaseInfoMove(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBaseInfoMove"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    lblAction = new QLabel(QStringLiteral("移动至:"), this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    cboPosition = new QComboBox(this);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    tdgList = new ListGrid(this);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    const OkCancelRow buttons = okCancelRow(this);
    cmdOk = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* top = new QHBoxLayout;
    top->addWidget(lblAction);
    top->addWidget(cboPosition, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tdgList, 1);
    layout->addLayout(buttons.layout);
    resize(420, 380);

    // A change to either the position or the target row triggers a new OK check.
    connect(cboPosition, &QComboBox::currentIndexChanged, this, [this](int) { updateOk(); });
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int) { updateOk(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmBaseInfoMove::Init(frmBaseInfo* frm) {
    const QString ctx = QStringLiteral("frmBaseInfoMove.Init()");
    try {
        m_frm = frm;
        m_table = frm->tableName();
        // The move itself is keyed on the source row's code, while the permission test uses its
        // important value.
        m_sourceCode = frm->classCode().toInt();
        m_sourceImportant = frm->ClassImportant();
        setWindowTitle(QStringLiteral("移动 ") + frm->ClassName());
        cboPosition->clear();
        cboPosition->addItems({QStringLiteral("所选项目的前面"), QStringLiteral("所选项目的后面")});
        cboPosition->setCurrentIndex(0);
        // The target grid takes the list dialog's column layout.
        modCommon::setGridStyle(tdgList, -1);
        modTrueDBGrid::setColumns(tdgList, *frm->mxListCols);
        // A fresh query gives the target grid a current row of its own, so browsing targets leaves
        // the list dialog's position where it was.
        m_target = std::make_shared<db::Recordset>(modCommonDB::gConn().query(modBaseInfo::listSql(m_table)));
        tdgList->setRecordset(m_target);
        updateOk();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

// Reads a field of the target grid's current row; with no current row the value is invalid and -1
// comes back, which updateOk treats as no target.
qint32 frmBaseInfoMove::targetValue(const QString& field) const {
    const QVariant v = tdgList->currentValue(field);
    return v.isValid() ? qint32(v.toLongLong()) : -1;
}

void frmBaseInfoMove::updateOk() {
    const qint32 t = targetValue(QStringLiteral("important"));
    const auto position =
        cboPosition->currentIndex() == 1 ? modBaseInfo::MovePosition::After : modBaseInfo::MovePosition::Before;
    // For example, index 1 selects After, so moving a row with important 3 after a target with
    // important 5 asks moveAllowed(3, 5, After).
    cmdOk->setEnabled(t >= 0 && m_frm && modBaseInfo::moveAllowed(m_sourceImportant, t, position));
}

bool frmBaseInfoMove::cmdOk_Click() {
    const QString ctx = QStringLiteral("frmBaseInfoMove.cmdOk_Click()");
    // The method is public, so it checks OK's state itself and does not rely on the button alone.
    if (!cmdOk->isEnabled() || !m_frm) return false;
    try {
        const auto position =
            cboPosition->currentIndex() == 1 ? modBaseInfo::MovePosition::After : modBaseInfo::MovePosition::Before;
        modBaseInfo::moveRow(modCommonDB::gConn(), m_table, m_sourceCode, targetValue(QStringLiteral("class_code")),
                             position);
    } catch (const std::exception& e) {
        // After an exception the list dialog is left untouched and the mover stays open.
        modCommon::reportError(ctx, e);
        return false;
    }
    // The moved row stays the current row of the list, and the array is reloaded on closing.
    m_frm->DataChanged = true;
    m_frm->CurrCode = m_sourceCode;
    m_frm->ActionMode = ActionMode::Saved;
    m_frm->RefreshList(false);
    accept();
    return true;
}

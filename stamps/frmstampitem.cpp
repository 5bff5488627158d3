#include "stamps/frmstampitem.h"

#include "app/ui/actionbar.h"
#include "app/ui/tooltable.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/db/moduser.h"
#include "stamps/frmpictureimport.h"
#include "stamps/stampitemtab.h"
#include "stamps/stamplisttab.h"
#include "stamps/stampnavigator.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QVBoxLayout>

namespace {

const QString kCloseQuestion = QStringLiteral("您还未保存当前记录。确认保存吗？");

const ToolEntry kBarTools[] = {
    {"miItemSave", "保存", ""},      {"miItemSaveNew", "保存并新建", ""}, {"-", nullptr, nullptr},
    {"miPicImport", "导入图片", ""}, {"miPicDelete", "删除图片", ""},     {"miPicView", "欣赏原图", ""},
    {"-", nullptr, nullptr},         {"miItemCancel", "取消", ""},
};

const ToolEntry kPicMenu[] = {
    {"miPicImport", "导入图片", ""}, {"miPicExport", "导出图片", ""}, {"miPicDelete", "删除图片", ""},
    {"-", nullptr, nullptr},         {"miPicView", "查看原图", ""},
};

} // namespace

frmStampItem::frmStampItem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStampItem"));
    setWindowTitle(QStringLiteral("邮品"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* ceMain = new QWidget(this);
    ceMain->setObjectName(QStringLiteral("ceMain"));
    auto* layout = new QVBoxLayout(ceMain);
    layout->setContentsMargins(6, 6, 6, 6);
    mixItem = new StampItemTab(ceMain);
    mixItem->setObjectName(QStringLiteral("mixItem"));
    chkHoldData = new QCheckBox(QStringLiteral("新建时沿用当前数据"), ceMain);
    chkHoldData->setObjectName(QStringLiteral("chkHoldData"));
    layout->addWidget(mixItem, 1);
    layout->addWidget(chkHoldData);

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kBarTools);
    m_abMain->addPopup(QStringLiteral("mnuPic"));
    addToolTable(m_abMain, QStringLiteral("mnuPic"), kPicMenu);
    m_abMain->installInto(this, ceMain);
    connect(m_abMain, &ActionBar::toolClick, this, &frmStampItem::abMain_ToolClick);

    connect(mixItem, &StampItemTab::PictureChange, this,
            [this](const QString& status) { modStamp::setPicToolStatus(this, status); });
    connect(mixItem, &StampItemTab::MouseUp, this, [this](int button, int, float, float) {
        if (button == 2) m_abMain->popup(QStringLiteral("mnuPic"), QCursor::pos());
    });
    resize(780, 580);
}

frmStampItem::~frmStampItem() = default;

void frmStampItem::Init(StampBrowseHost* host, ActionMode actionMode) {
    m_host = host;
    m_mode = actionMode;
    mixItem->Init(false);
    mixItem->SetStyle();
    const QString hostStamp = host && host->browseItem() ? host->browseItem()->IDCurr : QString();
    switch (actionMode) {
    case kModeNew:
        setWindowTitle(QStringLiteral("邮品 - 新建"));
        chkHoldData->setChecked(false);
        chkHoldData->setEnabled(true);
        mixItem->ActionMode = stampEdit::kModeNew;
        mixItem->setClassCode(host && host->browseNav() ? host->browseNav()->classCode() : QString(), true);
        mixItem->setItem(QString());
        break;
    case kModeNewCopy:
        setWindowTitle(QStringLiteral("邮品 - 新建"));
        chkHoldData->setChecked(true);
        chkHoldData->setEnabled(true);
        mixItem->ItemNewCopy(hostStamp);
        break;
    case kModeModify:
        setWindowTitle(QStringLiteral("邮品 - 修改"));
        m_abMain->setToolEnabled(QStringLiteral("miItemSaveNew"), false);
        chkHoldData->setEnabled(false);
        mixItem->ItemModify(hostStamp);
        break;
    default:
        break;
    }
    m_abMain->setToolVisible(QStringLiteral("miPicExport"), modUser::isAdminUser());
}

void frmStampItem::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miItemSave")) {
            ItemSave();
        } else if (key == QLatin1String("miItemSaveNew")) {
            ItemSaveNew();
        } else if (key == QLatin1String("miItemCancel")) {
            m_closing = true;
            QDialog::reject();
        } else if (key == QLatin1String("miPicImport")) {
            importPicture();
        } else if (key == QLatin1String("miPicDelete")) {
            mixItem->setImage(QStringLiteral("delete"), QString());
        } else if (key == QLatin1String("miPicView")) {
            mixItem->setCurrTab(1);
        } else if (key == QLatin1String("miPicExport")) {
            mixItem->ImageExport();
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmStampItem.abMain_ToolClick()"), e);
    }
}

void frmStampItem::importPicture() {
    frmPictureImport dialog(this);
    dialog.Init([this](const QString& action, const QString& file) { mixItem->setImage(action, file); });
    dialog.exec();
}

bool frmStampItem::ItemSave() {
    try {
        if (!mixItem->ItemSave()) return false;
        if (m_host) {
            if (StampItemTab* hostItem = m_host->browseItem()) hostItem->IDCurr = mixItem->IDCurr;
            if (ListPane* list = m_host->navigatorList()) list->RefreshList(false, ActionMode::Saved);
        }
        if (m_mode != kModeSaveNew) {
            m_closing = true;
            QDialog::accept();
        }
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStampItem.ItemSave()"), e);
        return false;
    }
}

void frmStampItem::ItemSaveNew() {
    try {
        m_mode = kModeSaveNew;
        if (ItemSave()) mixItem->ItemNew(chkHoldData->isChecked());
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStampItem.ItemSaveNew()"), e);
    }
    m_mode = kModeNew;
}

bool frmStampItem::confirmClose() {
    if (m_closing) return true;
    try {
        switch (Msg::question(kCloseQuestion, Msg::Buttons::YesNoCancel)) {
        case Msg::Answer::Yes:
            // A successful save has closed the dialog already.
            ItemSave();
            return false;
        case Msg::Answer::No:
            m_closing = true;
            return true;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStampItem.Form_QueryUnload()"), e);
        return false;
    }
}

void frmStampItem::reject() {
    if (confirmClose()) QDialog::reject();
}

void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    try {
        frmStampItem dialog(parent);
        dialog.Init(host, actionMode);
        dialog.exec();
    } catch (const std::exception& e) {
        modCommon::reportError(context, e);
    }
}

void frmStampItem::closeEvent(QCloseEvent* e) {
    if (confirmClose() || m_closing)
        e->accept();
    else
        e->ignore();
}

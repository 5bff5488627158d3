// The quotation set editor: a new set (zero prices, or a copy of the set highlighted in the list
// window) or a new date and remark for the highlighted set. It works for the quotation sets
// window, which it tells about the stored set through CurrCode and RefreshList.
#pragma once

#include "app/core/domainfacts.h"

#include <QDialog>

class ActionBar;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class frmQuotation;

class frmQuotationItem : public QDialog {
    Q_OBJECT
public:
    explicit frmQuotationItem(QWidget* parent = nullptr);
    ~frmQuotationItem() override;

    // New: a new set; Modify: the highlighted set's date and remark.
    void Init(frmQuotation* frm, ::ActionMode mode);

    ::ActionMode ActionMode() const { return m_mode; }
    // True when the set was stored (and, in modes New and Modify, the editor closed).
    bool ItemSave();
    void ItemSaveNew();
    void ItemNew();
    bool ItemChanged() const;
    bool checkItem();
    void toolClick(const QString& key);

    ActionBar* abMain = nullptr;
    QLineEdit* txtQuotationDate = nullptr;
    QPlainTextEdit* txtRemark = nullptr;
    QCheckBox* chkHoldData = nullptr;

public slots:
    void done(int result) override;

private:
    void setItem(const QString& text);
    void setBox(QWidget* box, const QString& text, const QString& tag);
    void closeQuietly();

    frmQuotation* m_caller = nullptr;
    ::ActionMode m_mode = ::ActionMode::New;
    bool m_checked = false;
    bool m_closing = false;
};

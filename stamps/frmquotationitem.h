// The quotation set editor: a new set (zero prices, or a copy of the set highlighted in the list
// window) or a new date and remark for the highlighted set. It works for the quotation sets
// window, which it tells about the stored set through CurrCode and RefreshList.
#pragma once

#include "app/browse/itemdialog.h"

class QLineEdit;
class MemoBox;
class frmQuotation;

class frmQuotationItem : public ItemDialog {
    Q_OBJECT
public:
    explicit frmQuotationItem(QWidget* parent = nullptr);
    ~frmQuotationItem() override;

    // New: a new set; Modify: the highlighted set's date and remark.
    void Init(frmQuotation* frm, ::ActionMode mode);

    void ItemNew();
    bool ItemChanged() const;
    bool checkItem();

    QLineEdit* txtQuotationDate = nullptr;
    MemoBox* txtRemark = nullptr;

protected:
    bool savePane() override;
    void reportSaved() override;
    void newInPane(bool hold) override;
    bool hasChanges() const override { return ItemChanged(); }

private:
    void setItem(const QString& text);
    void setBox(QWidget* box, const QString& text, const QString& tag);

    frmQuotation* m_caller = nullptr;
};

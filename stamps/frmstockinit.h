// The opening-stock window "邮品期初库存设置": the opening counts of the stamps, typed into a grid;
// each change of an opening count moves the holding beside it by the same amount, in the same
// row write.
#pragma once

#include "stamps/batchgridwindow.h"

class frmStockInit : public BatchGridWindow {
    Q_OBJECT
public:
    explicit frmStockInit(QWidget* parent = nullptr);
};

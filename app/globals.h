// Application-wide flags: one for each kind of child window of the main window, set while that
// window is open, and whether the main window has finished loading.
#pragma once

extern bool gMainWindowLoaded;
extern bool gStampWindowOpen;
extern bool gQuotationBatchUpdateWindowOpen;
extern bool gStockInitWindowOpen;
extern bool gContactWindowOpen;
extern bool gPurchaseOrderWindowOpen;
extern bool gSaleOrderWindowOpen;

/*
 * Defines the application-wide flags declared in the header, each starting false.
 */
#include "globals.h"

bool gMainWindowLoaded = false;
bool gStampWindowOpen = false;
bool gQuotationBatchUpdateWindowOpen = false;
bool gStockInitWindowOpen = false;
bool gContactWindowOpen = false;
bool gPurchaseOrderWindowOpen = false;
bool gSaleOrderWindowOpen = false;

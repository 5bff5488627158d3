#include "stampitemtab.h"

StampItemTab::StampItemTab(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("mixItem")); }

void StampItemTab::Init(bool) {}

void StampItemTab::SetStyle() {}

void StampItemTab::setItem(const QString& id) { IDCurr = id; }

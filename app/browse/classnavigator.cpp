#include "app/browse/classnavigator.h"

#include "app/core/apperror.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

ClassNavigator::ClassNavigator(QWidget* parent) : QWidget(parent) {
    treClass = makeTree(this);
    cboOrderByField = new QComboBox(this);
    cboOrderBySort = new QComboBox(this);
    cmdSearch = new QPushButton(QStringLiteral("搜索(&R)"), this);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
}

QTreeWidget* ClassNavigator::makeTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

void ClassNavigator::ClassNew() {
    openClassDialog(ActionMode::New, "ClassNew()");
}

void ClassNavigator::ClassModify() {
    openClassDialog(ActionMode::Modify, "ClassModify()");
}

void ClassNavigator::ClassMove() {
    openClassDialog(ActionMode::Move, "ClassMove()");
}

int ClassNavigator::CboOrderByFieldListIndex() const {
    return std::max(cboOrderByField->currentIndex(), 0);
}

void ClassNavigator::setCboOrderByFieldListIndex(int index) {
    cboOrderByField->setCurrentIndex(index);
}

int ClassNavigator::CboOrderBySortListIndex() const {
    return std::max(cboOrderBySort->currentIndex(), 0);
}

void ClassNavigator::setCboOrderBySortListIndex(int index) {
    cboOrderBySort->setCurrentIndex(index);
}

void ClassNavigator::refreshHostList() {
    ListPane* list = m_host ? m_host->navigatorList() : nullptr;
    if (!list) throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    list->RefreshList(true, ActionMode::View);
}

// The list grid's model: answers every cell from the grid's bound rows when the view asks for it.
// Internal to the list grid.
#pragma once

#include "app/ui/listgrid.h"

#include <QAbstractTableModel>

class ListGridModel : public QAbstractTableModel {
public:
    explicit ListGridModel(ListGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_grid->rowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_grid->gridColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        QModelRoleData roleData(role);
        multiData(index, roleData);
        return roleData.data();
    }

    // The delegate asks for all roles of a cell at once; the row and cell stylers run once per
    // cell however many roles want their answer.
    void multiData(const QModelIndex& index, QModelRoleDataSpan span) const override;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void startReset() { beginResetModel(); }
    void finishReset() { endResetModel(); }
    void startInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void finishInsert() { endInsertRows(); }
    void startRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void finishRemove() { endRemoveRows(); }
    void rowChanged(int row) {
        if (columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    bool takesInput(int column) const {
        return m_grid->m_editable && column < m_grid->gridColumnCount() && !m_grid->m_columns[size_t(column)].locked &&
               m_grid->sourceColumn(column) >= 0;
    }

    ListGrid* m_grid;
};

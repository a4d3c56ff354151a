#pragma once
// The survey's rows for the window's table view: the rows needing repair first and in red.
#include "survey/survey_table.h"

#include <QAbstractTableModel>

namespace famenu {

class SurveyTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void add(SurveyRow row);
    const SurveyTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SurveyTable table_;
};

}  // namespace famenu

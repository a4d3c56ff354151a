#include "survey/ui/survey_table_model.h"

#include "shared/ui/text_conversion.h"

#include <QBrush>
#include <QColor>

namespace famenu {

void SurveyTableModel::add(SurveyRow row)
{
    const int at = static_cast<int>(table_.positionFor(row.verdict));
    beginInsertRows({}, at, at);
    table_.add(std::move(row));
    endInsertRows();
}

int SurveyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(table_.size());
}

int SurveyTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(surveyColumnTitles().size());
}

QVariant SurveyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const SurveyRow& row = table_.row(static_cast<std::size_t>(index.row()));
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:  // the findings are often wider than their column
            return toQString(surveyCell(row, static_cast<std::size_t>(index.column())));
        case Qt::ForegroundRole:
            if (row.verdict == SurveyVerdict::NeedsRepair)
                return QBrush(Qt::red);
            return {};
        default:
            return {};
    }
}

QVariant SurveyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return toQString(surveyColumnTitles()[static_cast<std::size_t>(section)]);
}

}  // namespace famenu

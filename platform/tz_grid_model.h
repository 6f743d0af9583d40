// The grid's table model: a copy of the visible records of the grid's table
// (record numbers and display texts), read by walking the table when the
// data link reports a change. Qt's calls for data only read the copy.
#ifndef SV_PLATFORM_TZ_GRID_MODEL_H_
#define SV_PLATFORM_TZ_GRID_MODEL_H_

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data_source.h"
#include "platform/tz_grid.h"

namespace sv {

class TTzGridModel;

class TTzGridLink : public TTzDataLink {
 public:
  explicit TTzGridLink(TTzGridModel* model) : model_(model) {}
  void ActiveChanged() override;
  void DataSetChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TTzField* field) override;

 private:
  TTzGridModel* model_;
};

class TTzGridModel : public QAbstractTableModel {
 public:
  explicit TTzGridModel(TTzGrid* grid);
  ~TTzGridModel() override;

  void SetDataSource(TTzDataSource* source);
  TTzDataSource* DataSource() const { return link_.DataSource(); }
  void SetColumns(std::vector<TTzColumn> columns);
  const std::vector<TTzColumn>& Columns() const { return columns_; }

  // Qt's side: reads the copy only.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The engine's side.
  void MarkDirty();
  void RefreshIfDirty();
  // Reads every visible record now; the table's cursor, current work area,
  // switches, current values and last error code are as they were after it.
  void Refresh();
  // The current record's texts from the record window (edits in progress).
  void UpdateCurrentRow();
  void Clear();

  int32_t RecordAt(int row) const;
  int RowOfRecord(int32_t record) const;
  int CurrentRow() const { return current_row_; }
  void SetCurrentRow(int row);
  const std::string& Cell(int row, int column) const;
  bool IsLogical(int column) const;
  int RefreshCount() const { return refresh_count_; }
  bool Dirty() const { return dirty_; }
  void SetDirty(bool on) { dirty_ = on; }

 private:
  struct Column {
    TTzColumn def;
    int field = -1;  // index into the window's fields, -1 when unknown
    char type = 'C';
  };
  void ResolveColumns();
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  TTzGrid* grid_;
  TTzGridLink link_;
  std::vector<TTzColumn> defined_;
  std::vector<TTzColumn> columns_;
  std::vector<Column> resolved_;
  std::vector<int32_t> records_;
  std::vector<std::string> cells_;  // row-major, one text per column
  int current_row_ = -1;
  bool dirty_ = false;
  bool queued_ = false;
  int refresh_count_ = 0;
};

}  // namespace sv

#endif  // SV_PLATFORM_TZ_GRID_MODEL_H_

// The data-aware grid: a table view over the visible records of one table,
// in the table's active order, with the table's current record selected.
//
// The rows are a copy: the model walks the table when its data link reports a
// change and never touches the engine while Qt paints or asks for data. A
// change reported inside one engine operation, or by the EnableControls that
// closes a DisableControls bracket, gives one walk, done as soon as control is
// back in the event loop (before any repaint) or at once through SyncNow().
#ifndef SV_PLATFORM_TZ_GRID_H_
#define SV_PLATFORM_TZ_GRID_H_

#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv {

class TTzDataSource;
class TTzGridModel;

struct TTzColumn {
  std::string field;  // window field name, letter case ignored
  std::string title;  // caption of the column title (Windows-1252)
  int width = -1;     // pixels; -1 for the grid's default width
};

enum TTzGridOption : unsigned {
  dgEditing = 1u << 0,
  dgTitles = 1u << 1,
  dgIndicator = 1u << 2,
  dgColumnResize = 1u << 3,
  dgColLines = 1u << 4,
  dgRowLines = 1u << 5,
  dgTabs = 1u << 6,
  dgRowSelect = 1u << 7,
  dgAlwaysShowSelection = 1u << 8,
  dgConfirmDelete = 1u << 9,
};
using TTzGridOptions = unsigned;
constexpr TTzGridOptions kDefaultGridOptions = dgEditing | dgTitles | dgIndicator |
                                               dgColumnResize | dgColLines | dgRowLines |
                                               dgTabs | dgConfirmDelete;

// How logical fields are drawn.
enum class BooleanBox { bbCheckBox, bbDotRed };
using enum BooleanBox;

class TTzGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TTzGrid(QWidget* parent = nullptr);
  ~TTzGrid() override;

  void SetDataSource(TTzDataSource* source);
  TTzDataSource* DataSource() const;

  // An empty definition shows every field of the table under its name.
  void SetColumns(std::vector<TTzColumn> columns);
  const std::vector<TTzColumn>& Columns() const;

  void SetOptions(TTzGridOptions options);
  TTzGridOptions Options() const { return options_; }
  void SetBooleanBox(BooleanBox style);
  BooleanBox GetBooleanBox() const { return boolean_box_; }

  // Events; run inside a guard that shows an engine error in a box.
  std::function<void(TTzGrid* sender)> OnDblClick;
  std::function<void(TTzGrid* sender, const TTzColumn& column, int index)> OnTitleClick;

  // Brings the rows up to date now when a change is waiting.
  void SyncNow();
  // The record number shown in a row, and the row of a record (-1 if none).
  int32_t RecordAt(int row) const;
  int RowOfRecord(int32_t record) const;
  // The text a cell shows (logical cells: the field's display text).
  QString CellText(int row, int column) const;
  // How many times the rows were read from the table.
  int RefreshCount() const;

  TTzGridModel* GridModel() const { return model_.get(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  friend class TTzGridModel;
  void ApplyOptions();
  void ApplyColumnWidths();
  void SelectCurrentRecord();
  void DeleteCurrentRecord();

  std::unique_ptr<TTzGridModel> model_;
  TTzGridOptions options_ = kDefaultGridOptions;
  BooleanBox boolean_box_ = BooleanBox::bbCheckBox;
  static constexpr int kDefaultColumnWidth = 64;
  bool selecting_ = false;
};

}  // namespace sv

#endif  // SV_PLATFORM_TZ_GRID_H_

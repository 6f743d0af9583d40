/*
 * Keeps a Qt table view in step with one table by holding a copy of its visible records, and walks
 * the table again only when the data link reports a change. Link events mark the copy dirty, and
 * that queues one refresh for the event loop. The refresh walks the table from first to last,
 * collecting record numbers and cell texts, then puts back the cursor, work area, switches, value
 * buffer and error code. Qt's calls for data, flags and headers read only the copy. Edits, row
 * moves, Escape and Ctrl+Delete reach the table through guarded calls and then mark the copy
 * dirty.
 */
#include "platform/tz_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/table_component.h"
#include "engine/work_area.h"
#include "platform/engine_boxes.h"
#include "platform/field_text.h"
#include "platform/qt_guard.h"
#include "platform/tz_grid_model.h"

namespace sv {

// ---------------------------------------------------------------------------
// The link: events only mark the copy stale or copy the window's active row.

void TTzGridLink::ActiveChanged() {
  // Opening schedules a walk rather than reading at once, so all the events of one opening give a
  // single walk.
  if (Active()) {
    model_->MarkDirty();
  } else {
    model_->Clear();  // the table is closing: nothing of it may be read later
  }
}

// Rows may have been added, removed or reordered, so the whole copy is marked stale.
void TTzGridLink::DataSetChanged() { model_->MarkDirty(); }

// Touches only the current row's texts; UpdateCurrentRow falls back to a full walk when the active
// record is no longer the copy's current one.
void TTzGridLink::LayoutChanged() { model_->UpdateCurrentRow(); }

void TTzGridLink::RecordChanged(TTzField* /*field*/) { model_->UpdateCurrentRow(); }

// ---------------------------------------------------------------------------
// The model

TTzGridModel::TTzGridModel(TTzGrid* grid) : grid_(grid), link_(this) {}

// Detaches the link from its source before the model's members are destroyed.
TTzGridModel::~TTzGridModel() { link_.SetDataSource(nullptr); }

// A null source empties the copy at once; the queued refresh then finds no source and clears
// again.
void TTzGridModel::SetDataSource(TTzDataSource* source) {
  link_.SetDataSource(source);
  if (source == nullptr) Clear();
  MarkDirty();
}

// The definition is kept in defined_ and shown as columns_ straight away, with every row and
// resolved column dropped in one reset. The next walk resolves the names against the table and
// reads the cells.
void TTzGridModel::SetColumns(std::vector<TTzColumn> columns) {
  defined_ = std::move(columns);
  beginResetModel();
  columns_ = defined_;
  resolved_.clear();
  records_.clear();
  cells_.clear();
  current_row_ = -1;
  endResetModel();
  MarkDirty();
}

// queued_ lets only one queued call be pending. Three DataSetChanged events in one operation post
// one lambda and give one Refresh.
void TTzGridModel::MarkDirty() {
  dirty_ = true;
  if (queued_) return;
  queued_ = true;
  // Walked once when control is back in the event loop: one walk for all the
  // events of an operation, and never in the middle of one.
  QMetaObject::invokeMethod(
      this, [this] {
        // Cleared before the refresh, so a change reported during or after it posts a new call.
        queued_ = false;
        RefreshIfDirty();
      },
      Qt::QueuedConnection);
}

// When controls are disabled or stopping, it returns with dirty_ still set, so a later report or
// SyncNow can do the walk.
void TTzGridModel::RefreshIfDirty() {
  if (!dirty_) return;
  TTzDataSource* source = DataSource();
  // Inside a DisableControls bracket the matching EnableControls reports again.
  if (source != nullptr && source->DataSet().ControlsDisabled()) return;
  // The halt box's event loop reads nothing more from the tables.
  if (Stopping()) return;
  Guarded([this] { Refresh(); });
}

// Clears dirty_ so a pending queued call does nothing. It skips the model reset when nothing is
// held, so repeated clears do not reset the view.
void TTzGridModel::Clear() {
  dirty_ = false;
  if (records_.empty() && current_row_ < 0) return;
  beginResetModel();
  records_.clear();
  cells_.clear();
  current_row_ = -1;
  endResetModel();
}

// Requires a non-null source, since it dereferences it; Refresh calls it only after that check.
// With no defined columns there is one column per field, titled by the field's name. A name the
// table lacks keeps field -1 and type 'C', and its cells show empty text.
void TTzGridModel::ResolveColumns() {
  TTzDataSource* source = DataSource();
  TTzDataSet& window = source->DataSet();
  const std::vector<TTzField>& fields = window.Fields();
  if (defined_.empty()) {
    columns_.clear();
    for (const TTzField& f : fields) columns_.push_back({f.name(), f.name(), -1});
  } else {
    columns_ = defined_;
  }
  resolved_.clear();
  for (const TTzColumn& c : columns_) {
    Column col{c, -1, 'C'};
    if (const TTzField* f = window.FindField(c.field)) {
      // The index is the pointer's offset into Fields(), which requires FindField to return an
      // element of that vector.
      col.field = static_cast<int>(f - fields.data());
      col.type = f->type();
    }
    resolved_.push_back(col);
  }
}

void TTzGridModel::Refresh() {
  dirty_ = false;
  TTzDataSource* source = DataSource();
  if (source == nullptr || !source->DataSet().Active()) {
    Clear();
    return;
  }
  // Counts walks; reported by RefreshCount.
  ++refresh_count_;
  // Taken before ResolveColumns replaces columns_, to choose between a data change and a reset
  // below.
  const int old_columns = ColumnCount();
  ResolveColumns();
  const TTzDataSet& window = source->DataSet();
  const std::vector<TTzField>& fields = window.Fields();
  const size_t ncols = resolved_.size();

  std::vector<int32_t> records;
  std::vector<std::string> cells;
  // The row count is known only after the walk, so the reserve is the previous size plus some
  // slack.
  records.reserve(records_.size() + 16);
  cells.reserve(cells_.size() + 16 * ncols);
  int current_row = -1;
  {
    // Everything the walk changes in the engine is put back.
    const int area = CurrentAreaNumber();
    const EngineSwitches switches = Switches();
    const int error = LastErrorCode();
    int32_t current = 0;
    // Only a kBookmarkRecord position can mark the current row, and only a position other than
    // kBookmarkEof is gone back to after the walk.
    const int flag = source->GetBookmark(current);
    const uint8_t* values = source->ValueBuffer();
    const size_t values_size = source->ValueBufferSize();
    // The record values the caller had are copied so they can be put back after the walk moves
    // through other records.
    std::vector<uint8_t> saved(values, values + values_size);

    // DoFirst and DoNext report whether the cursor is on a record; an empty table gives no rows.
    bool on_record = source->DoFirst();
    while (on_record) {
      int32_t record = 0;
      source->GetBookmark(record);
      // If the saved record is not among the visible ones, current_row stays -1 and no row is
      // marked.
      if (flag == kBookmarkRecord && record == current) {
        current_row = static_cast<int>(records.size());
      }
      records.push_back(record);
      values = source->ValueBuffer();
      for (const Column& c : resolved_) {
        // A column without a field still gets one empty text, keeping exactly ncols texts per
        // record. With 3 columns, row 2 column 1 is text 7.
        cells.push_back(c.field < 0 ? std::string()
                                    : FieldTextAt(fields[static_cast<size_t>(c.field)], values,
                                                  values_size));
      }
      on_record = source->DoNext();
    }
    if (flag != kBookmarkEof) source->GoToBookmark(current);
    // The saved values go back only when the buffer exists and has the same size; otherwise it is
    // left as the walk left it.
    if (uint8_t* now = source->ValueBuffer(); now != nullptr && source->ValueBufferSize() == saved.size()) {
      std::memcpy(now, saved.data(), saved.size());
    }
    Switches() = switches;
    if (CurrentAreaNumber() != area) Select(area);
    // The walk's own errors are not left behind as the caller's last error.
    SetLastErrorCode(error);
  }

  // Same column count and the same record numbers in the same order mean only texts can differ.
  // Then one dataChanged keeps the view's selection, while a reset clears it and its column
  // widths, which are applied again.
  const bool same_shape = old_columns == static_cast<int>(ncols) && records == records_;
  if (same_shape) {
    if (cells != cells_) {
      cells_.swap(cells);
      emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount() - 1));
    }
  } else {
    beginResetModel();
    records_.swap(records);
    cells_.swap(cells);
    // Set to -1 so SetCurrentRow below always announces the new row's indicator.
    current_row_ = -1;
    endResetModel();
    grid_->ApplyColumnWidths();
  }
  SetCurrentRow(current_row);
  // Edits in progress show in the current row.
  if (window.State() == DataSetState::kEdit) UpdateCurrentRow();
  // Brings the view's selection to the current row; SelectCurrentRecord's selecting_ flag keeps
  // currentChanged from taking this for a user move.
  grid_->SelectCurrentRecord();
}

// Reads the current row's texts from the fields' display texts, so edits in progress show without
// a walk. It does nothing without a current row, without columns, or when the window has no filled
// rows.
void TTzGridModel::UpdateCurrentRow() {
  TTzDataSource* source = DataSource();
  if (source == nullptr || current_row_ < 0 || resolved_.empty()) return;
  const TTzDataSet& window = source->DataSet();
  if (window.FilledRows() == 0) return;
  // The active row holds another record than the copy's current row, so the copy is stale and a
  // walk is queued instead.
  if (window.RowBookmark(window.ActiveRow()) != records_[static_cast<size_t>(current_row_)]) {
    MarkDirty();
    return;
  }
  const std::vector<TTzField>& fields = window.Fields();
  // Row-major base: row 4 with 3 columns starts at text 12.
  const size_t base = static_cast<size_t>(current_row_) * resolved_.size();
  for (size_t c = 0; c < resolved_.size(); ++c) {
    if (resolved_[c].field < 0) continue;
    cells_[base + c] = fields[static_cast<size_t>(resolved_[c].field)].DisplayText();
  }
  emit dataChanged(index(current_row_, 0), index(current_row_, ColumnCount() - 1));
}

// Both the old and the new row's headers are announced so the indicator moves. The old row is
// skipped when it lies beyond the rows now held.
void TTzGridModel::SetCurrentRow(int row) {
  if (row == current_row_) return;
  int old = current_row_;
  current_row_ = row;
  if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
}

// Rows out of range give 0.
int32_t TTzGridModel::RecordAt(int row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return records_[static_cast<size_t>(row)];
}

// Linear search; with duplicate numbers the first row wins.
int TTzGridModel::RowOfRecord(int32_t record) const {
  auto it = std::find(records_.begin(), records_.end(), record);
  return it == records_.end() ? -1 : static_cast<int>(it - records_.begin());
}

// Out of range returns a static empty string, so the reference is always valid.
const std::string& TTzGridModel::Cell(int row, int column) const {
  static const std::string empty;
  if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount()) return empty;
  return cells_[static_cast<size_t>(row) * resolved_.size() + static_cast<size_t>(column)];
}

// Type 'L' marks logical columns; unresolved columns have type 'C'.
bool TTzGridModel::IsLogical(int column) const {
  return column >= 0 && column < static_cast<int>(resolved_.size()) &&
         resolved_[static_cast<size_t>(column)].type == 'L';
}

// A flat table: an item with a valid parent has no children.
int TTzGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int TTzGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QVariant TTzGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::string& text = Cell(index.row(), index.column());
  const bool logical = IsLogical(index.column());
  switch (role) {
    case Qt::DisplayRole:
      // Logical cells show no text, since a check box or a red dot draws them; edit, accessible
      // and tooltip roles still carry the text.
      return logical ? QVariant() : QVariant(FromAnsi(text));
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return FromAnsi(text);
    case Qt::CheckStateRole:
      if (logical && grid_->GetBooleanBox() == BooleanBox::bbCheckBox) {
        // Checked only when the text equals the logical true text; any other text is unchecked.
        return text == LogicalTexts().true_text ? Qt::Checked : Qt::Unchecked;
      }
      return {};
    case Qt::TextAlignmentRole: {
      char type = resolved_[static_cast<size_t>(index.column())].type;
      // Types 'N' and 'F' align right; all other types align left.
      if (type == 'N' || type == 'F') return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant TTzGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= ColumnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      return FromAnsi(columns_[static_cast<size_t>(section)].title);
    }
    return {};
  }
  if (role == Qt::DisplayRole) {
    // The row indicator: a pointer at the current record.
    return section == current_row_ ? QStringLiteral("\u25B6") : QString();
  }
  // Screen readers get the 1-based row number, so section 0 reads "1".
  if (role == Qt::AccessibleTextRole) return QString::number(section + 1);
  return {};
}

Qt::ItemFlags TTzGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // These are the same conditions under which ApplyOptions enables edit triggers. Logical cells
  // are never text-editable, and in red-dot style they cannot be changed from the grid.
  if ((grid_->Options() & dgEditing) && !(grid_->Options() & dgRowSelect) &&
      resolved_[static_cast<size_t>(index.column())].field >= 0) {
    if (IsLogical(index.column())) {
      if (grid_->GetBooleanBox() == BooleanBox::bbCheckBox) f |= Qt::ItemIsUserCheckable;
    } else {
      f |= Qt::ItemIsEditable;
    }
  }
  return f;
}

bool TTzGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
    return false;
  }
  TTzDataSource* source = DataSource();
  if (source == nullptr) return false;
  const Column& col = resolved_[static_cast<size_t>(index.column())];
  std::string text;
  if (role == Qt::CheckStateRole) {
    // A check state is written to the field as the text "true" or "false".
    text = value.toInt() == Qt::Checked ? "true" : "false";
  } else if (role == Qt::EditRole) {
    text = ToAnsi(value.toString());
  } else {
    return false;
  }
  // Only the copy's current row is written, so the table's cursor must already be on that record
  // through currentChanged.
  if (index.row() != current_row_) return false;
  TTzDataSet& window = source->DataSet();
  bool done = Guarded([&] {
    window.Edit();
    // The field is found again by the column's defined name, not by the resolved index.
    window.FieldByName(col.def.field).SetText(text);
  });
  if (!done) {
    // The edit is given up; the program goes on.
    Guarded([&] { window.Cancel(); });
    MarkDirty();
  }
  return done;
}

// ---------------------------------------------------------------------------
// The grid

namespace {

// Logical cells in the red-dot style: a red dot for true, nothing for false.
class RedDotDelegate : public QStyledItemDelegate {
 public:
  // The base paints the cell first, and the dot goes over it only for logical cells holding the
  // true text in red-dot style.
  RedDotDelegate(TTzGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const TTzGridModel* model = grid_->GridModel();
    if (grid_->GetBooleanBox() != BooleanBox::bbDotRed || !model->IsLogical(index.column())) {
      return;
    }
    if (model->Cell(index.row(), index.column()) != LogicalTexts().true_text) return;
    // Diameter is the cell's smaller side minus 8, at least 4: a 64 by 20 cell gives 12, and a
    // 10-pixel-high cell gives 4.
    int d = std::max(4, std::min(option.rect.width(), option.rect.height()) - 8);
    QRect dot(0, 0, d, d);
    dot.moveCenter(option.rect.center());
    // Save and restore keep the hint, pen and brush from reaching later paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 0, 0));
    painter->drawEllipse(dot);
    painter->restore();
  }

 private:
  TTzGrid* grid_;
};

}  // namespace

// The grid owns the model and is its grid_. Rows have a fixed height of the font height plus 4,
// and the indicator header is 16 pixels wide.
TTzGrid::TTzGrid(QWidget* parent) : QTableView(parent), model_(new TTzGridModel(this)) {
  setObjectName("TzGrid");
  setModel(model_.get());
  setItemDelegate(new RedDotDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setFixedWidth(16);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    const std::vector<TTzColumn>& cols = model_->Columns();
    if (!OnTitleClick || section < 0 || section >= static_cast<int>(cols.size())) return;
    // Copied, because the handler may call SetColumns, which replaces the vector a reference would
    // point into.
    TTzColumn column = cols[static_cast<size_t>(section)];
    Guarded([&] { OnTitleClick(this, column, section); });
  });
  ApplyOptions();
}

TTzGrid::~TTzGrid() {
  // model_ is destroyed after this body and before the view base, so the view is detached first
  // rather than keep a pointer to a deleted model.
  setModel(nullptr);
}

void TTzGrid::SetDataSource(TTzDataSource* source) { model_->SetDataSource(source); }

TTzDataSource* TTzGrid::DataSource() const { return model_->DataSource(); }

void TTzGrid::SetColumns(std::vector<TTzColumn> columns) {
  model_->SetColumns(std::move(columns));
  // The model's reset dropped the view's column widths.
  ApplyColumnWidths();
}

const std::vector<TTzColumn>& TTzGrid::Columns() const { return model_->Columns(); }

void TTzGrid::SetOptions(TTzGridOptions options) {
  options_ = options;
  ApplyOptions();
}

void TTzGrid::SetBooleanBox(BooleanBox style) {
  boolean_box_ = style;
  // Only a repaint, so cells draw in the new style.
  viewport()->update();
}

void TTzGrid::ApplyOptions() {
  horizontalHeader()->setVisible(options_ & dgTitles);
  verticalHeader()->setVisible(options_ & dgIndicator);
  horizontalHeader()->setSectionResizeMode((options_ & dgColumnResize) ? QHeaderView::Interactive
                                                                       : QHeaderView::Fixed);
  // QTableView draws all grid lines or none, so either flag shows them.
  setShowGrid((options_ & (dgColLines | dgRowLines)) != 0);
  setTabKeyNavigation(options_ & dgTabs);
  setSelectionBehavior((options_ & dgRowSelect) ? SelectRows : SelectItems);
  // Matches flags(): editing needs dgEditing without dgRowSelect.
  if ((options_ & dgEditing) && !(options_ & dgRowSelect)) {
    setEditTriggers(AnyKeyPressed | EditKeyPressed | SelectedClicked);
  } else {
    setEditTriggers(NoEditTriggers);
  }
  QPalette pal = palette();
  if (options_ & dgAlwaysShowSelection) {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
  } else {
    // Without focus the selection is not shown.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Inactive, QPalette::Text));
  }
  setPalette(pal);
}

// A width of 0 or less gives kDefaultColumnWidth, 64 pixels.
void TTzGrid::ApplyColumnWidths() {
  const std::vector<TTzColumn>& cols = model_->Columns();
  for (size_t i = 0; i < cols.size(); ++i) {
    setColumnWidth(static_cast<int>(i), cols[i].width > 0 ? cols[i].width : kDefaultColumnWidth);
  }
}

// The queued call that follows finds nothing dirty and does not walk again.
void TTzGrid::SyncNow() { model_->RefreshIfDirty(); }

int32_t TTzGrid::RecordAt(int row) const { return model_->RecordAt(row); }

int TTzGrid::RowOfRecord(int32_t record) const { return model_->RowOfRecord(record); }

QString TTzGrid::CellText(int row, int column) const {
  return FromAnsi(model_->Cell(row, column));
}

int TTzGrid::RefreshCount() const { return model_->RefreshCount(); }

// Keeps the view's current column, or 0 when there is none, and clamps it to the last column. In
// row-select mode the whole row is selected.
void TTzGrid::SelectCurrentRecord() {
  int row = model_->CurrentRow();
  selecting_ = true;
  if (row < 0) {
    selectionModel()->clearSelection();
  } else {
    int column = std::max(0, currentIndex().column());
    QModelIndex index = model_->index(row, std::min(column, model_->columnCount() - 1));
    const QItemSelectionModel::SelectionFlags flags =
        QItemSelectionModel::ClearAndSelect |
        ((options_ & dgRowSelect) ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
    // setCurrentIndex and select run only when something differs, avoiding redundant signals.
    if (index != currentIndex()) selectionModel()->setCurrentIndex(index, flags);
    if (!selectionModel()->isSelected(index)) selectionModel()->select(index, flags);
  }
  selecting_ = false;
}

// A user move to another row moves the table's cursor: Go on a TTzODbf table, otherwise MoveBy by
// the row difference. Moving from row 2 to row 5 moves by 3.
void TTzGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The base commits an open cell editor into the row being left.
  QTableView::currentChanged(current, previous);
  // Selections made by SelectCurrentRecord, invalid indexes and moves within the same row change
  // nothing in the table.
  if (selecting_ || !current.isValid() || current.row() == model_->CurrentRow()) return;
  TTzDataSource* source = DataSource();
  if (source == nullptr) return;
  const int row = current.row();
  const int32_t record = model_->RecordAt(row);
  TTzDataSet& window = source->DataSet();
  // Read before CheckBrowseMode posts, since posting can change texts or rows and must lead to a
  // walk.
  const bool editing = window.State() == DataSetState::kEdit ||
                       window.State() == DataSetState::kInsert;
  bool moved = Guarded([&] {
    // Leaving the row posts its edits.
    window.CheckBrowseMode();
    if (auto* table = dynamic_cast<TTzODbf*>(source)) {
      table->Go(record);
    } else {
      window.MoveBy(row - model_->CurrentRow());
    }
  });
  if (moved && !editing) {
    // A plain move: the rows are as they were.
    model_->SetDirty(false);
    model_->SetCurrentRow(row);
    return;
  }
  // A failed move or post gives up the row's edits, then a walk shows the table as it is.
  if (!moved) Guarded([&] { window.Cancel(); });
  model_->MarkDirty();
}

void TTzGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // The base handles the click first, so any editor action precedes the handler.
  if (OnDblClick) Guarded([&] { OnDblClick(this); });
}

void TTzGrid::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Delete deletes only when editing is allowed and no cell editor is open.
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) &&
      (options_ & dgEditing) && state() != EditingState) {
    DeleteCurrentRecord();
    return;
  }
  if (event->key() == Qt::Key_Escape && state() != EditingState && DataSource() != nullptr &&
      DataSource()->DataSet().State() == DataSetState::kEdit) {
    // Escape outside a cell editor gives up the row's edits.
    Guarded([this] { DataSource()->DataSet().Cancel(); });
    model_->MarkDirty();
    return;
  }
  QTableView::keyPressEvent(event);
}

// Does nothing without a source or a current row; with dgConfirmDelete the user must agree first.
void TTzGrid::DeleteCurrentRecord() {
  TTzDataSource* source = DataSource();
  if (source == nullptr || model_->CurrentRow() < 0) return;
  if ((options_ & dgConfirmDelete) && !ConfirmBox("Delete Record ?")) return;
  Guarded([&] { source->DataSet().Delete(); });
  model_->MarkDirty();
}

}  // namespace sv

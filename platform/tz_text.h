// A read-only label showing one field of the table's current record.
#ifndef SV_PLATFORM_TZ_TEXT_H_
#define SV_PLATFORM_TZ_TEXT_H_

#include <QLabel>
#include <memory>
#include <string>

namespace sv {

class TTzDataSource;
class TTzTextLink;

class TTzText : public QLabel {
  Q_OBJECT

 public:
  explicit TTzText(QWidget* parent = nullptr);
  ~TTzText() override;

  void SetDataSource(TTzDataSource* source);
  TTzDataSource* DataSource() const;
  void SetDataField(const std::string& field);
  const std::string& DataField() const { return field_; }

 private:
  friend class TTzTextLink;
  // Reads the record window's active row, never the table.
  void ShowValue();

  std::unique_ptr<TTzTextLink> link_;
  std::string field_;
};

}  // namespace sv

#endif  // SV_PLATFORM_TZ_TEXT_H_

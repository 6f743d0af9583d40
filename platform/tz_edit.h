// Edit boxes: TTzEdit is bound to one field of the current record, TTzMaskEdit
// is an unbound entry box. Both type upper case where asked and keep Enter
// from moving the focus; the mask edit's Enter presses the window's default
// button.
#ifndef SV_PLATFORM_TZ_EDIT_H_
#define SV_PLATFORM_TZ_EDIT_H_

#include <QLineEdit>
#include <memory>
#include <string>

namespace sv {

class TTzDataSource;
class TTzEditLink;

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
using enum TEditCharCase;

// Text typed into an edit box in its character case; in and out as UTF-16.
class CaseLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CaseLineEdit(QWidget* parent = nullptr);
  void SetCharCase(TEditCharCase c);
  TEditCharCase CharCase() const { return char_case_; }
  // The text as the program sees it (Windows-1252).
  std::string AnsiText() const;

 protected:
  TEditCharCase char_case_ = ecNormal;
};

class TTzEdit : public CaseLineEdit {
  Q_OBJECT

 public:
  explicit TTzEdit(QWidget* parent = nullptr);
  ~TTzEdit() override;

  void SetDataSource(TTzDataSource* source);
  TTzDataSource* DataSource() const;
  void SetDataField(const std::string& field);
  const std::string& DataField() const { return field_; }
  // 0 for no limit.
  void SetMaxLength(int n) { setMaxLength(n > 0 ? n : 32767); }

  // Puts the typed text into the record window's field (and so into the
  // table's current values); the window posts it. Called when the user leaves
  // the box and when the window asks its views for pending input.
  void UpdateRecord();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class TTzEditLink;
  void ShowValue();

  std::unique_ptr<TTzEditLink> link_;
  std::string field_;
  bool modified_ = false;
};

class TTzMaskEdit : public CaseLineEdit {
  Q_OBJECT

 public:
  explicit TTzMaskEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace sv

#endif  // SV_PLATFORM_TZ_EDIT_H_

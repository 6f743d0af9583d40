// The navigator: First, Prior, Next and Last buttons that move the table's
// current record through the record window.
#ifndef SV_PLATFORM_TZ_NAVIGATOR_H_
#define SV_PLATFORM_TZ_NAVIGATOR_H_

#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;

namespace sv {

class TTzDataSource;
class TTzNavigatorLink;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };
using enum TNavigateBtn;

class TTzNavigator : public QWidget {
  Q_OBJECT

 public:
  explicit TTzNavigator(QWidget* parent = nullptr);
  ~TTzNavigator() override;

  void SetDataSource(TTzDataSource* source);
  TTzDataSource* DataSource() const;

  // After the move; runs inside the engine-error guard.
  std::function<void(TTzNavigator* sender, TNavigateBtn button)> OnClick;

  // Presses a button as the user would.
  void BtnClick(TNavigateBtn button);
  // Object names "first", "prior", "next", "last".
  QPushButton* Button(TNavigateBtn button) const;

 private:
  friend class TTzNavigatorLink;
  void UpdateButtons();

  std::unique_ptr<TTzNavigatorLink> link_;
  QPushButton* buttons_[4] = {};
};

}  // namespace sv

#endif  // SV_PLATFORM_TZ_NAVIGATOR_H_

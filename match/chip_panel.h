// A colour chip: a panel painted in a packed colour (red + 256 green + 65536
// blue), with its caption drawn in a colour that stays readable on it.
#ifndef SV_MATCH_CHIP_PANEL_H_
#define SV_MATCH_CHIP_PANEL_H_

#include <QFrame>
#include <QString>
#include <cstdint>

namespace sv {

class ChipPanel : public QFrame {
  Q_OBJECT

 public:
  explicit ChipPanel(const QString& caption = QString(), QWidget* parent = nullptr);
  // Sets the colour and repaints at once.
  void SetColour(int32_t packed);
  int32_t Colour() const { return packed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  int32_t packed_ = 0;
};

}  // namespace sv

#endif  // SV_MATCH_CHIP_PANEL_H_

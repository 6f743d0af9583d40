/*
 * Shows modal message and input dialogs with Qt, sizing and placing every part through
 * ComputeDialogLayout with measurements taken in the dialog font. MessageDialog and InputDialog
 * each build a TDialogForm for the one call, record the request on MessageDialogTestSeam and run
 * it under an arrow cursor. They then turn the window's result, the 1-based number of the pressed
 * button, into that button's letter. A test answer taken from the seam is pressed from inside the
 * modal loop by a zero-delay timer.
 */
#include "support/message_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <memory>

#include "platform/arrow_cursor.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "support/text.h"

namespace sv {
namespace {

// The dialog window, built for one call.
class TDialogForm : public QDialog {
 public:
  TDialogForm(const std::string& caption, DialogIcon icon, const std::string& message,
              const std::vector<std::string>& buttons, const std::string& button_list,
              const std::string* input_text)
      : QDialog(QApplication::activeWindow(), WindowFlags(caption)), captions_(buttons) {
    setObjectName("TDialogForm");
    setModal(true);
    // The callers own the form through a unique_ptr, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font = DialogFont();
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowTitle(FromAnsi(caption));

    QFontMetrics fm(font);
    // Height ignores the text and gives the font's line height. Both lambdas capture fm by
    // reference, so they are only valid during this constructor's ComputeDialogLayout call.
    TextMeasure measure{
        [&fm](const std::string& s) { return fm.horizontalAdvance(FromAnsi(s)); },
        [&fm](const std::string&) { return fm.height(); }};
    DialogRequest request;
    request.caption = caption;
    request.icon = icon;
    request.message = message;
    request.buttons = buttons;
    request.button_list = button_list;
    request.input_box = input_text != nullptr;
    // The box is made wide enough for as many 'W' characters as the starting text has.
    if (input_text != nullptr) request.input_chars = static_cast<int>(input_text->size());
    QSize screen = ScreenSize();
    request.screen_width = screen.width();
    request.screen_height = screen.height();
    layout_ = ComputeDialogLayout(request, measure);

    // The fixed size is the client size, while the move uses the outer window's position from the
    // layout.
    setFixedSize(layout_.client_width, layout_.client_height);
    move(layout_.window.left, layout_.window.top);

    if (icon != DialogIcon::kNone) {
      auto* picture = new QLabel(this);
      picture->setObjectName("Image");
      picture->setPixmap(IconOf(icon).pixmap(32, 32));
      Place(picture, layout_.icon);
    }
    auto* label = new QLabel(this);
    label->setObjectName("Message");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QString text = FromAnsi(message);
    // PrepareMessage turned line breaks into ';', so here every ';', including one written in the
    // message itself, starts a new line.
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    label->setText(text);
    Place(label, layout_.message);

    if (input_text != nullptr) {
      edit_ = new QLineEdit(this);
      edit_->setObjectName("Edit");
      // Trailing blanks in the starting text are not shown.
      edit_->setText(FromAnsi(TrimRightText(*input_text)));
      edit_->setAccessibleName(label->text());
      Place(edit_, layout_.edit);
      // Enter in the edit box presses the first button.
      connect(edit_, &QLineEdit::returnPressed, this, [this] { HandleEnterKey(); });
    }
    for (size_t k = 0; k < buttons.size(); ++k) {
      auto* button = new QPushButton(FromAnsi(buttons[k]), this);
      button->setObjectName(QStringLiteral("button%1").arg(k + 1));
      button->setAccessibleName(FromAnsi(WithoutAccelerators(buttons[k])));
      button->setAutoDefault(true);
      Place(button, layout_.buttons[k]);
      int number = static_cast<int>(k) + 1;
      // done(number) makes exec return the button's 1-based number, which Letter turns into its
      // letter.
      connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
      buttons_.push_back(button);
    }
    if (edit_ != nullptr) {
      edit_->setFocus();
    } else if (!buttons_.empty()) {
      buttons_.front()->setFocus();
    }
  }

  void HandleEnterKey() {
    if (!buttons_.empty()) buttons_.front()->click();
  }

  // The letter of the window's result; closing counts as the second button.
  char Letter(int result) const {
    // Closing or Escape gives Rejected, which counts as button 2. So "&Yes &No" answers 'N', while
    // a lone "&OK" answers ' '.
    if (result == QDialog::Rejected) result = 2;
    return ResultLetter(captions_, result);
  }

  QLineEdit* Edit() const { return edit_; }

  // Presses the button of `letter` as a person would, from inside the modal loop.
  void AnswerLater(const MessageDialogTestSeam::Answer& answer) {
    // The timer may fire after the form is gone, and the QPointer then turns the callback into a
    // no-op.
    QPointer<TDialogForm> self(this);
    QTimer::singleShot(0, this, [self, answer] {
      if (!self) return;
      if (answer.typed && self->edit_ != nullptr) self->edit_->setText(FromAnsi(*answer.typed));
      for (size_t k = 0; k < self->captions_.size(); ++k) {
        // If the letter is kClose or matches no caption, the dialog is rejected, as closing it
        // would be.
        if (answer.letter != MessageDialogTestSeam::kClose &&
            ButtonLetter(self->captions_[k]) == answer.letter) {
          self->buttons_[k]->click();
          return;
        }
      }
      self->reject();
    });
  }

 private:
  static Qt::WindowFlags WindowFlags(const std::string& caption) {
    // A dialog frame without the close box; no title bar for an empty caption.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (caption.empty()) return flags | Qt::FramelessWindowHint;
    return flags | Qt::WindowTitleHint;
  }

  QIcon IconOf(DialogIcon icon) const {
    switch (icon) {
      case DialogIcon::kExclamation:
        return style()->standardIcon(QStyle::SP_MessageBoxWarning);
      case DialogIcon::kQuestion:
        return style()->standardIcon(QStyle::SP_MessageBoxQuestion);
      case DialogIcon::kInformation:
        return style()->standardIcon(QStyle::SP_MessageBoxInformation);
      case DialogIcon::kStop:
        return style()->standardIcon(QStyle::SP_MessageBoxCritical);
      case DialogIcon::kApplication: {
        QIcon app = QApplication::windowIcon();
        return app.isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon) : app;
      }
      case DialogIcon::kNone:
        break;
    }
    return {};
  }

  static void Place(QWidget* w, const Rect& r) { w->setGeometry(r.left, r.top, r.width, r.height); }

  std::vector<std::string> captions_;
  std::vector<QPushButton*> buttons_;
  QLineEdit* edit_ = nullptr;
  DialogLayout layout_;
};

// A pending test answer is queued before exec so that it fires inside the modal loop.
int Run(TDialogForm& form) {
  if (auto answer = MessageDialogTestSeam::TakeAnswer()) form.AnswerLater(*answer);
  return form.exec();
}

}  // namespace

QFont DialogFont() {
  QFont font(QStringLiteral("System"));
  font.setStyleHint(QFont::SansSerif, QFont::PreferMatch);
  // The family list gives fallbacks when "System" is not installed.
  font.setFamilies({QStringLiteral("System"), QStringLiteral("DejaVu Sans"),
                    QStringLiteral("Sans Serif")});
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

char MessageDialog(const std::string& caption, const std::string& kind,
                   const std::string& message, const std::string& buttons) {
  const std::string shown_caption = TrimLeftText(caption);
  const DialogIcon icon = IconOfKind(kind);
  const std::vector<std::string> captions = SplitButtonList(buttons);
  MessageDialogTestSeam::Record({shown_caption, kind, message, buttons});
  auto form = std::make_unique<TDialogForm>(shown_caption, icon, PrepareMessage(message),
                                            captions, buttons, nullptr);
  ArrowCursor arrow;
  // Only the message dialog beeps; InputDialog does not.
  QApplication::beep();
  const char letter = form->Letter(Run(*form));
  form.reset();  // the window goes before the cursor comes back
  return letter;
}

bool InputDialog(const std::string& caption, const std::string& kind, const std::string& prompt,
                 std::string& text) {
  if (text.empty()) text = Blanks(20);
  const std::string shown_caption = TrimLeftText(caption);
  const std::vector<std::string> captions = {"&OK", "&Cancel"};
  MessageDialogTestSeam::Record({shown_caption, kind, prompt, "&OK &Cancel"});
  auto form = std::make_unique<TDialogForm>(shown_caption, IconOfKind(kind),
                                            PrepareMessage(prompt), captions, "&OK &Cancel", &text);
  ArrowCursor arrow;
  const char letter = form->Letter(Run(*form));
  // The typed text must be read before reset, since deleting the form also deletes the edit box.
  const QString typed = form->Edit()->text();
  form.reset();
  // Only the OK button commits the typed text; Cancel or closing returns false without copying it.
  if (letter != 'O') return false;
  text = ToAnsi(typed);
  return true;
}

}  // namespace sv

/*
 * Each builder creates a control under `parent`, which owns it as a Qt child, and gives it its
 * object name and design rectangle. MakeFieldText also binds the control to a table field, and
 * OnClick runs a click handler inside Guarded.
 */
#include "match/form_parts.h"

#include <QLabel>
#include <QPushButton>

#include "engine/table_component.h"
#include "platform/qt_guard.h"
#include "platform/tz_text.h"

namespace sv {

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect at) {
  // The text bytes are read as Latin-1.
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setObjectName(name);
  l->setGeometry(at);
  return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect at) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(name);
  b->setGeometry(at);
  // With auto-default off, only a button given setDefault(true) reacts to Enter.
  b->setAutoDefault(false);
  return b;
}

TTzText* MakeFieldText(QWidget* parent, const char* name, TTzDbf& table, const char* field,
                       QRect at) {
  auto* t = new TTzText(parent);
  t->setObjectName(name);
  t->SetDataSource(&table);
  t->SetDataField(field);
  t->setGeometry(at);
  return t;
}

void OnClick(QPushButton* button, std::function<void()> handler) {
  // The button is also the context object, so the connection goes away with the button; the
  // handler is moved into the lambda rather than copied.
  QObject::connect(button, &QPushButton::clicked, button, [handler = std::move(handler)] { Guarded(handler); });
}

void PaintWhite(QWidget* window) {
  window->setAutoFillBackground(true);
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, Qt::white);
  window->setPalette(pal);
}

}  // namespace sv

// The look the stash windows share: blue bold grid cells and titles on white,
// and the silver window colour.
#ifndef SV_STASH_WINDOW_STYLE_H_
#define SV_STASH_WINDOW_STYLE_H_

#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QWidget>

#include "platform/tz_grid.h"

namespace sv {

inline QFont PixelFont(const char* family, int pixels, bool bold) {
  QFont f(family);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

inline void SetSilver(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColor(192, 192, 192));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Editing, titles, indicator, resizing, lines, tabs, selection always shown,
// confirmation before a delete.
inline void StyleStashGrid(TTzGrid* grid) {
  grid->SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                   dgRowLines | dgTabs | dgAlwaysShowSelection | dgConfirmDelete);
  grid->setFont(PixelFont("MS Sans Serif", 11, true));
  grid->horizontalHeader()->setFont(PixelFont("MS Sans Serif", 13, true));
  QPalette p = grid->palette();
  p.setColor(QPalette::Text, Qt::blue);
  p.setColor(QPalette::Base, Qt::white);
  grid->setPalette(p);
  QPalette h = grid->horizontalHeader()->palette();
  h.setColor(QPalette::ButtonText, Qt::blue);
  grid->horizontalHeader()->setPalette(h);
}

}  // namespace sv

#endif  // SV_STASH_WINDOW_STYLE_H_

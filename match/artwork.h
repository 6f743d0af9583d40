// SpoolVault's pictures, drawn in code: the edition's logo, the spool
// (the program's icon and the splash window's second picture).
#ifndef SV_MATCH_ARTWORK_H_
#define SV_MATCH_ARTWORK_H_

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace sv {

// The OSTRA wordmark over bands of thread colours.
QPixmap EditionLogo(QSize size);
// A spool wound in bands of colour on a dark tile (as data/spoolvault.svg).
QPixmap SpoolPicture(QSize size);
QIcon ProgramIcon();

}  // namespace sv

#endif  // SV_MATCH_ARTWORK_H_

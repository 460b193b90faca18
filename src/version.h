// The program's version, set here and nowhere else. The version resource
// (src/app/quorvane.rc), the release archive's name (scripts/package.sh reads
// the three numbers below) and the release tests take it from this file.
// Plain preprocessor lines only: the resource compiler reads this file too.
#ifndef QV_VERSION_H
#define QV_VERSION_H

#define QV_VERSION_MAJOR 1
#define QV_VERSION_MINOR 0
#define QV_VERSION_PATCH 0

#define QV_VERSION_STR2(x) #x
#define QV_VERSION_STR(x) QV_VERSION_STR2(x)
// "1.0.0"
#define QV_VERSION_TEXT              \
    QV_VERSION_STR(QV_VERSION_MAJOR) \
    "." QV_VERSION_STR(QV_VERSION_MINOR) "." QV_VERSION_STR(QV_VERSION_PATCH)

#endif

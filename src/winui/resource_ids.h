// Numbers of the program's own resources (src/app/quorvane.rc). Plain
// preprocessor lines only: the resource compiler reads this file too.
#ifndef QV_MAIN_RESOURCE_IDS_H
#define QV_MAIN_RESOURCE_IDS_H

// The program's icon: the first icon group, the one Explorer shows.
#define QV_IDI_PROGRAM 1

#endif

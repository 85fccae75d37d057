/* Version of the library, shared by the banners and the version resource. */
#ifndef QEL_VERSION_H
#define QEL_VERSION_H
#define QEL_PRODUCT_VERSION 4, 2, 0, 0
#define QEL_FILE_VERSION    4, 2, 0, 377
#define QEL_PRODUCT_VERSION_TEXT "4.2.0.0"
#define QEL_FILE_VERSION_TEXT    "4.2.0.377"
#endif

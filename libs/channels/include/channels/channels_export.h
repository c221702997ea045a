#pragma once

#include <QtCore/qglobal.h>

#if defined(LUMIVAST_CHANNELS_BUILD)
#define CHANNELS_EXPORT Q_DECL_EXPORT
#else
#define CHANNELS_EXPORT Q_DECL_IMPORT
#endif

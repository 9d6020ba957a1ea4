#pragma once
// <windows.h> without min/max macros and without the rarely used parts (among them commdlg.h,
// whose ReplaceText macro would rename the helper of that name).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

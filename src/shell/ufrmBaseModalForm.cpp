// ufrmBaseModalForm: everything is inline in the header; this file keeps the
// unit a .h/.cpp pair like the other windows.
#include "shell/ufrmBaseModalForm.h"

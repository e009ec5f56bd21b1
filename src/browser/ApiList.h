// ApiList: the explicit list of every operation the views may call.
#pragma once

#include "browser/clsApi.h"

/// Registers every operation of the program. A new window adds one line
/// here: its own Register...Operations function.
void RegisterAllOperations(TApiRegistry& Registry);

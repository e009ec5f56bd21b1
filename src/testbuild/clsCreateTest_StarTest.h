// clsCreateTest_StarTest: the page of chosen starred questions (the list
// page of clsCreateTest_FavTest under its own name).
#pragma once

#include "testbuild/clsCreateTest_FavTest.h"

// clsCreateTest_FindTest: the page of chosen search results (the list page
// of clsCreateTest_FavTest under its own name).
#pragma once

#include "testbuild/clsCreateTest_FavTest.h"

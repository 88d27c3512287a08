#pragma once

// A seam header that reaches up into a Part: the floor check must refuse it.
#include "table/line_reader.h"

#pragma once

// A seam header that reaches up into the table floor: the floor check must refuse it.
#include "table/document_rows.h"

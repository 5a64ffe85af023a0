// Tests of choosing the rows and columns to keep.
#include <gtest/gtest.h>

#include "fit.h"

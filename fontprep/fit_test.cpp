// Tests of choosing the rows and columns to keep.
#include "fit.h"

#include <gtest/gtest.h>

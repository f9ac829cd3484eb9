#include <gtest/gtest.h>

#include "runner/Support_Stream.h"

TEST(Placeholder, Builds) { SUCCEED(); }
